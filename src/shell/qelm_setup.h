#pragma once

// TfrmQelmSetup: the "Qelm Setup" dialog: I/O base (hexadecimal), interrupt and enable flag of
// the ISA card, under the settings key "System". An I/O base that is no hexadecimal number is
// refused on OK and nothing is stored.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TRegistryCtrl;

class TfrmQelmSetup : public QDialog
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
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;

private:
    bool ioBase(int& Value) const;

    QPointer<TRegistryCtrl> reg;
};
