#pragma once

// The SBP Setup popup: dual-frequency sampling, the channel and forced second-channel
// detections, each box captioned by what it now does.

#include "sonar/popup_head.h"

class THeadBitCheckbox;

class TfrmPopupSonarSBPSetup : public TfrmPopupHead
{
    Q_OBJECT
public:
    TfrmPopupSonarSBPSetup(QWidget* Owner, QObject* Data);

    void Loaded() override;
    void ShowCaptions();

    THeadBitCheckbox* cb_Dual;
    THeadBitCheckbox* cb_Chan2;
    THeadBitCheckbox* cb_Ctl2_ForceCh2Detects;
};
