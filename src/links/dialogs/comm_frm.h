#pragma once

// TCommFrm: the modal "Communication Settings" dialog of a serial port. It shows the port's
// settings; OK takes them all (closing and reopening a connected port once), Cancel changes
// nothing.

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TDcComPort;

class TCommFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TCommFrm(TDcComPort* Port, QWidget* parent = nullptr);

    // Shows the dialog; true when the settings were taken.
    bool Execute();

    QSpinBox* udComPort;
    QComboBox* cbBaudRate;
    QLineEdit* meUserBaud;
    QComboBox* cbStopBits;
    QComboBox* cbDataBits;
    QComboBox* cbParity;
    QCheckBox* cbCtsFlow;
    QCheckBox* cbDsrFlow;
    QCheckBox* cbXonXoffOut;
    QCheckBox* cbXonXoffIn;
    QButtonGroup* rgRts;
    QButtonGroup* rgDtr;

    // The quick buttons.
    void HardwareRtsCts();
    void HardwareDtrDsr();
    void SoftwareXonXoff();
    void ClearAll();

    // Writes what the dialog shows into the port (what OK does).
    void Apply();

private:
    QPointer<TDcComPort> port;
};
