#pragma once

// The fields every pane's "App Setup" popup shares: named check boxes, the "Hints" box and the
// "Menu Visibility" group of the popups and items a pane's menu offers (two to a row, editable
// only in service mode, the ticks kept when the popup goes).

#include "widgets/popup.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;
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
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return menuFlags->Group(); }

protected:
    TfrmPopupAppSetup(QWidget* Owner, QObject* Data, const QString& Name);

    QVBoxLayout* column = nullptr;
    QCheckBox* chkHints = nullptr;
    std::optional<TMenuFlagBoxes> menuFlags;
};
