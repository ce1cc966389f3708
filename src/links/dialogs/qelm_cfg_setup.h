#pragma once

// TfrmQelmCfgSetup: the interface card's configuration dialog ("Qelm Setup"). The card's block
// is the card group's. Opened on a PCI card (the card group as master of node 255, its PCI
// link active) it also shows the ARCNET, comms speed and PCI settings and the LAN revision.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/qelm_cfg.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class TfrmQelmCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmQelmCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;

    bool PciMode() const { return pciMode; }
    uint8_t LanRev() const { return lanRev; }

    QGroupBox* gbSplitQelm;
    QSpinBox* seAuxNode;
    QCheckBox* chkAux1Sec;
    QCheckBox* chkEnableBaro;
    QGroupBox* rgArcnetMode;
    std::array<QRadioButton*, 2> rbArcnetMode;   // "Normal Analog", "TTL"
    QWidget* panQelmV4;
    QGroupBox* rgCommsSpeed;
    std::array<QRadioButton*, 2> rbCommsSpeed;   // "Lo Speed", "Hi Speed"
    QComboBox* cbLoBaud0;
    QComboBox* cbHiBaud0;
    QComboBox* cbLoParity0;
    QComboBox* cbHiParity0;
    QComboBox* cbLoData0;
    QComboBox* cbHiData0;
    QGroupBox* gbLanRev;
    QLabel* panLanRev;
    QGroupBox* gbPciSettings;
    QCheckBox* chkPciAutoBaud;
    QGroupBox* rgSerialLan;
    std::array<QRadioButton*, TQelmCfg::SerialLanModes> rbSerialLan;

private:
    void checkPciCard();

    TQelmCfg fields;   // as last loaded: what a control that shows nothing keeps
    bool pciMode = false;
    uint8_t lanRev = 0;
};
