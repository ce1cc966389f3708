#pragma once

// The fields every pane's "App Setup" popup shares: named check boxes, the "Hints" box and the
// "Menu Visibility" group of the popups and items a pane's menu offers (two to a row, editable
// only in service mode, the ticks kept when the popup goes).

#include "widgets/popup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QGridLayout;
class QWidget;

// A box named Name (its object name) showing Caption, ticked as Value says.
QCheckBox* NewSetupBox(QWidget* Parent, const QString& Name, const QString& Caption, bool Value);

// "chkHints": its tick goes to Apply as soon as it changes.
QCheckBox* NewHintsBox(QWidget* Parent, bool Value, std::function<void(bool On)> Apply);

class TMenuFlagBoxes
{
public:
    // A menu flag of a pane's store: the box's object name, its caption, the flag's name.
    struct TDef
    {
        const char* Name;
        const char* Caption;
        const char* Flag;
    };

    // The group, named GroupName, on Parent.
    TMenuFlagBoxes(QWidget* Parent, const QString& GroupName);

    // A box whose tick goes to Store when the popup writes back.
    QCheckBox* Add(const QString& Name, const QString& Caption, bool Value, std::function<void(bool On)> Store);
    // A box per store flag, ticked as Enabled says; Set takes each flag back.
    void AddFlags(std::span<const TDef> Defs, const std::function<bool(const QString& Flag)>& Enabled,
                  const std::function<void(const QString& Flag, bool On)>& Set);

    QGroupBox* Group() const { return group; }
    void WriteBack() const;

private:
    struct TBox
    {
        QCheckBox* Box;
        std::function<void(bool On)> Store;
    };
    QGroupBox* group;
    QGridLayout* grid;
    std::vector<TBox> boxes;
};

// The frame the panes' "App Setup" popups share: titled and named, a column below the caption
// band that each fills with its hints box, its menu flags and its own boxes.
class TfrmPopupAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    // The hints and menu flags go back to the pane as the popup goes, while its form lives.
    ~TfrmPopupAppSetup() override;

    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return menuFlags->Group(); }

protected:
    TfrmPopupAppSetup(QWidget* Owner, QObject* Data, const QString& Name);

    // The "Hints" box over the pane of Form (none: ticked, and nothing to apply), applied as it
    // changes.
    template <class Form>
    void AddHintsBox(const QPointer<Form>& F)
    {
        const QPointer<Form> form = F;
        paneForm = F.data();
        storeHints = [form](bool On) {
            if (form)
                form->Pane().ShowHints = On;
        };
        chkHints = NewHintsBox(this, form ? form->Pane().ShowHints : true, storeHints);
        column->addWidget(chkHints);
    }
    // The "Menu Visibility" group, named GroupName, under the hints: editable only while the
    // pane of Form is in service mode. Its boxes follow.
    template <class Form>
    void AddMenuGroup(const QPointer<Form>& F, const QString& GroupName)
    {
        paneForm = F.data();
        menuFlags.emplace(this, GroupName);
        menuFlags->Group()->setEnabled(F && F->Pane().ServiceMode());
        column->addWidget(menuFlags->Group());
    }
    // Both, the group holding a box per store flag of the pane.
    template <class Form>
    void AddPaneBoxes(const QPointer<Form>& F, const QString& GroupName, std::span<const TMenuFlagBoxes::TDef> Flags)
    {
        AddHintsBox(F);
        AddMenuGroup(F, GroupName);
        const QPointer<Form> form = F;
        menuFlags->AddFlags(
            Flags, [form](const QString& Flag) { return form && form->Pane().FormEnabled(Flag); },
            [form](const QString& Flag, bool On) {
                if (form)
                    form->Pane().SetFormEnabled(Flag, On);
            });
    }

    QVBoxLayout* column = nullptr;
    QCheckBox* chkHints = nullptr;
    std::optional<TMenuFlagBoxes> menuFlags;

private:
    QPointer<QObject> paneForm;
    std::function<void(bool On)> storeHints;
};
