#pragma once

// TfrmSystemBinFiles: the "Bin Files" dialog: the firmware folder and the firmware file name
// of each node kind, all under the settings key "System". A folder equal to the default one
// is stored empty, so the default follows the data folder.

#include "shell/setup/settings_dialog.h"

#include <vector>

class QLineEdit;

class TfrmSystemBinFiles : public TSettingsDialog
{
    Q_OBJECT
public:
    // OK is enabled only with a settings store.
    explicit TfrmSystemBinFiles(TRegistryCtrl* Reg, QWidget* parent = nullptr);

    struct TEntry {
        const char* Label;
        const char* ValueName;
    };
    static const std::vector<TEntry>& Entries();   // the file names, in the dialog's order

    void Store();

    QLineEdit* beBinFilePath;
    QLineEdit* Edit(const QString& ValueName) const;

protected:
    void Load() override;

private:
    std::vector<QLineEdit*> edits;
};
