#pragma once

// The colour scheme editor: colour patches for the editable palette entries, red, green and
// blue scroll bars (top = 255), New, Delete, Apply, OK and Cancel. Edits change the colour
// table live; Apply saves the current scheme (a protected one offers a new scheme instead);
// closing always reselects a stored scheme, so the table never keeps colours that are not
// stored. Kinds add their patches (sonar_colour_setup.h). Questions go through the shell's
// prompts (shell_prompts.h), which tests answer.

#include "widgets/basic_colours.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QRgb>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollBar;

// A patch shows one palette entry (Tag, -1 for none); a click selects it.
class TColourPatch : public QFrame
{
    Q_OBJECT

public:
    TColourPatch(int Tag, QWidget* parent);
    const int Tag;
    void SetColour(QRgb Colour);
    QRgb Colour() const { return colour; }
    void SetSelected(bool On);
    std::function<void(TColourPatch*)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QRgb colour = 0;
};

class TBasicColourSetupForm : public QDialog
{
    Q_OBJECT

public:
    TBasicColourSetupForm(QWidget* owner, int ShowIndex, TBasicColours* Colours);
    ~TBasicColourSetupForm() override;

    QComboBox* CurColour;
    QPushButton *btnNew, *btnDelete, *btnOK, *btnCancel, *btnApply;
    QScrollBar *ScrollR, *ScrollG, *ScrollB;
    QLabel *ColR, *ColG, *ColB;

    QList<TColourPatch*> Patches() const;
    TColourPatch* SelectedPatch() const { return selected; }
    void SelectPatch(TColourPatch* Patch);
    void ChooseScheme(int Index);   // what choosing in CurColour does
    void Apply();
    void New();
    void Delete();

    void done(int r) override;   // reselects a stored scheme, then closes

protected:
    void showEvent(QShowEvent* e) override;
    // A patch for palette index Tag at (Row, Column) of the patch grid, with an optional label.
    TColourPatch* AddPatch(const QString& Name, int Tag, int Row, int Column, const QString& Label = {});
    virtual void FirstShown() {}

private:
    void recolourPatches();
    void scrolled();
    void showNumbers(QRgb c);
    void updateDelete();
    void fillNames();

    QPointer<TBasicColours> colours;
    QGridLayout* patchGrid;
    TColourPatch* selected = nullptr;
    QRgb colourAtSelection = 0;
    QString schemeAtOpening;
    int showIndex;
    bool updating = false;
    bool shown = false;
};
