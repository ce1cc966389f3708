#pragma once

// What the ROV pane's setup popup needs of the pane's form. The form implements it and hands
// itself to the popup as the popup's data object (PaneForm::ToggleAppSetup), so the popup never
// includes the form's header.

#include <QString>

class TRegistryCtrl;

struct TRovSetupHost
{
    virtual ~TRovSetupHost() = default;

    // The store that keeps the control maps (its hive and root); nullptr: nothing loads or saves.
    virtual TRegistryCtrl* SettingsStore() = 0;
    // The pane's control map key: the store's RegPath + "\" + the pane's RegPath + "\ControlMap".
    virtual QString ControlMapKey() const = 0;
    // The pane's hints: read as the popup opens, set as its box changes.
    virtual bool ShowHint() const = 0;
    virtual void SetShowHint(bool On) = 0;
};
