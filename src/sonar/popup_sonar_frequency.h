#pragma once

// The Frequency popup: the chirp deviation of the current channel, or, on a digital head of
// the swept-frequency kind, the start and end of its sweep, sent in its configuration block.

#include "core/head_records.h"
#include "sonar/popup_head.h"

class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;
class THeadSpinPanel;

class TfrmPopupSonarFrequency : public TfrmPopupHead
{
    Q_OBJECT
public:
    static constexpr int SweptSubtype = 30;

    TfrmPopupSonarFrequency(QWidget* Owner, QObject* Data);

    void Loaded() override;
    bool IsSweptHead() const;
    void Send();

    QWidget* panChirp;
    QSlider* tbFreqDev;
    THeadSpinPanel* spFreqDev;
    QPushButton* btnReset;
    QWidget* panOdrinSonar;
    QSpinBox* seCh1Start;
    QSpinBox* seCh1End;
    QPushButton* btnSend;

private:
    TUserCfg cfg;   // the head's configuration as we opened
};
