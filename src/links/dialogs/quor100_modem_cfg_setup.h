#pragma once

// The Quor100 modem configuration dialog (the older firmware of the subtype it shares with the
// MiniModem V2).

#include "links/dialogs/modem_cfg_setup.h"

class QGroupBox;
class TConHead;

class TfrmQuor100ModemCfgSetup : public TModemCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmQuor100ModemCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;

    QGroupBox* grModemSettings;
    QCheckBox* ck_EnableSTM;
    QCheckBox* ck_EnableRNG;
    QCheckBox* ck_EnablePNG;
    QPushButton* btnLoadCfg;
    QPushButton* btnSaveCfg;
};
