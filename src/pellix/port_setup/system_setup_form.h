#pragma once

// TfrmSystemSetup: the modal "Port Setup" dialog over TPortSetup.

#include "pellix/port_setup/port_setup.h"
#include "pellix/port_setup/port_setup_view.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace Pellix {

class TfrmSystemSetup : public QDialog, private TPortSetupView
{
    Q_OBJECT
public:
    TfrmSystemSetup(TChannelManager* Channels, TRegistryCtrl* Store, QWidget* Parent = nullptr);

    TPortSetup& Logic() { return logic; }

    QSpinBox* sePort;
    QComboBox* cmbComBaud;
    QCheckBox* cbGpsPortEnabled;
    QComboBox* cmbGpsBaud;
    QSpinBox* seGpsPort;
    QCheckBox* cbNavPortEnabled;
    QComboBox* cmbNavBaud;
    QSpinBox* seNavPort;
    QGroupBox* gbAux;
    QCheckBox* cbAuxPortEnabled;
    QLineEdit* edAuxPort;
    QPushButton* btnSetupChan1;
    QComboBox* cmbAuxType;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;   // OK and Cancel ask the logic first

private:
    void SetOkEnabled(bool Enabled) override;
    void ShowPorts(const TPortSetupValues& Values) override;
    void ReadPorts(TPortSetupValues& Values) const override;
    void ShowAux(bool Enabled, bool Open, const QString& PortText, int AuxType) override;
    void ShowAuxPort(const QString& PortText) override;
    void FocusAux() override;
    void ShowError(const QString& Text) override;

    TPortSetup logic;
};

// The dialog over Parent (the main window when none): on OK its ports are written; the four
// channels are saved whichever way it closed. True on OK.
bool ShowPortSetup(TChannelManager& Channels, QWidget* Parent = nullptr);

} // namespace Pellix
