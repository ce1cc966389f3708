#pragma once

// "MultiHead Setup": the configuration dialog of a multi-head unit (head type 15, subtypes 4,
// 11, 14 and 24): the eight sub-heads it answers for, "Show Info", and for subtype 24 the aux
// comms rate and the main comms mode. The bytes are TMultiHeadCfg's; this is only the view.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/multi_head_cfg.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TCfgInputCheck;

class TfrmMultiHeadCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmMultiHeadCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    static constexpr uint16_t LoadedCfgLength = 72;
    enum { colClass, colNode, colEnabled };   // grHeads

    // Load Cfg: a file of the same subtype replaces the block, with this dialog's length.
    bool LoadCfg();

    QTableWidget* grHeads;
    QCheckBox* chkShowInfo;
    QGroupBox* gbCommsMode;
    QSpinBox* seAuxCommRate;
    QComboBox* cbCommsModeMainTF;
    QLabel* panBoardRev;
    QPushButton* btnLoadCfg;
    QPushButton* btnSaveCfg;

private:
    // Reads the controls into Mh; a cell the check refuses keeps Mh's value.
    void ReadControls(TMultiHeadCfg& Mh, TCfgInputCheck& Check) const;
};
