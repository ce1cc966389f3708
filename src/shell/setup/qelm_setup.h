#pragma once

// TfrmQelmSetup: the "Qelm Setup" dialog: I/O base (hexadecimal), interrupt and enable flag of
// the ISA card, under the settings key "System". An I/O base that is no hexadecimal number is
// refused on OK and nothing is stored.

#include "shell/setup/settings_dialog.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TfrmQelmSetup : public TSettingsDialog
{
    Q_OBJECT
public:
    static constexpr int DefaultIoBase = 0x330;
    static constexpr int DefaultIrq = 10;

    explicit TfrmQelmSetup(TRegistryCtrl* Reg, QWidget* parent = nullptr);

    void Store();

    QLineEdit* meQelmBase;
    QSpinBox* seQelmIrq;
    QCheckBox* cbQelmEnabled;

protected:
    void Load() override;
    void accept() override;

private:
    bool ioBase(int& Value) const;
};
