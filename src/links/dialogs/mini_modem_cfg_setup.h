#pragma once

// The MiniModem V2 configuration dialog. While it exists it is its head's clock handler: it
// asks for the modem's clock when created, shows each answer and gives the handler back when
// it goes.

#include "links/dialogs/modem_cfg_setup.h"

#include "core/con_head.h"

#include <QPointer>

class QLabel;
class QSpinBox;
class QTabWidget;

class TfrmMiniModemV2CfgSetup : public TModemCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmMiniModemV2CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);
    ~TfrmMiniModemV2CfgSetup() override;

    void CfgToControls() override;
    void ControlsToCfg() override;

    QTabWidget* pcMiniModem;
    QWidget* tsMiniModem;
    QWidget* tsTransponder;
    QWidget* tsDiverLocator;
    QCheckBox* ck_Master;
    QSpinBox* seNodeSlotTime;
    QLabel* panBoardRev;
    QLabel* panDateTime;
    QPushButton* btnSetDateTime;
    QPushButton* btnGetDateTime;
    QPushButton* btnLoadCfg;
    QPushButton* btnSaveCfg;

private:
    QPointer<TConHead> clockHead;
    THeadDateTimeEvent keptDateTime;
};
