#pragma once

// "Dromo Setup" (head type 15, subtype 21): the board name and the file buttons. The block
// goes to the node only when the dialog closes with OK, through the head's own programming.

#include "links/dialogs/basic_user_cfg_setup_form.h"

class QLabel;
class QPushButton;

class TfrmDromoCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    static constexpr uint16_t LoadLength = 47;

    explicit TfrmDromoCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;

    QLabel* panBoardRev;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;
};
