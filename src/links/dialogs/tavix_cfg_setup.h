#pragma once

// "Tavix Setup": the Tavix pod's nineteen scaling and reference values (head type 8). No file
// buttons.

#include "links/dialogs/basic_user_cfg_setup_form.h"

#include <array>

class QLineEdit;

class TfrmTavixCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmTavixCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

private:
    std::array<QLineEdit*, 19> edits{};
};
