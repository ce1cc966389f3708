#pragma once

// TfrmSystemBinFiles: the "Bin Files" dialog: the firmware folder and the firmware file name
// of each node kind, all under the settings key "System". A folder equal to the default one
// is stored empty, so the default follows the data folder.

#include <QDialog>
#include <QPointer>

#include <vector>

class QLineEdit;
class QPushButton;
class TRegistryCtrl;

class TfrmSystemBinFiles : public QDialog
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
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<TRegistryCtrl> reg;
    std::vector<QLineEdit*> edits;
};
