#pragma once

// The Config popup of a profiler pair: the channel captions, the step of each resolution, the
// transmit pulse rule and the range list. It is the scanning head's Config popup without the
// bin and sampling settings, which a profiler does not use (they are saved back unchanged).

#include "sonar/popup_sonar_config.h"

class TfrmPopupProfilerConfig : public TfrmPopupSonarConfig
{
    Q_OBJECT
public:
    TfrmPopupProfilerConfig(QWidget* Owner, QObject* Data);
};
