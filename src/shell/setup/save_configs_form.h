#pragma once

// TfrmSaveConfigs ("Save Configuration"): the eight saved-configuration slots, each a settings
// file of its own with a name the user chooses; save into a slot, delete a slot's file. The
// names go back to the settings store when the dialog closes.

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QPushButton;
class QTableWidget;
class TRegistryCtrlV4;

class TfrmSaveConfigs : public QDialog
{
    Q_OBJECT
public:
    TfrmSaveConfigs(QWidget* Parent, TRegistryCtrlV4* Store);

    QTableWidget* grConfigs = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnExit = nullptr;

    // The slot whose row is current (1..8).
    int CurrentSlot() const;
    void SelectSlot(int Slot);
    QString WorkingName(int Slot) const { return names.value(Slot); }

    void SaveClick();
    void DeleteClick();

    void done(int r) override;

private:
    void fillRow(int Slot);
    void rowChanged();

    QPointer<TRegistryCtrlV4> store;
    QStringList names;   // index 1..8 (0 unused)
};
