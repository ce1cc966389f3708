#pragma once

// The waterfall's Display popup: grid, scroll step (or AutoScroll), millisecond scale,
// detections to mark and the event annotations with their manual text.

#include "instruments/sidescan/popup_side_plot.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmPopupSidescanDisplay : public TfrmPopupSidePlot
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 224, ClientHeight = 215;

    TfrmPopupSidescanDisplay(QWidget* Owner, QObject* Data);

    QCheckBox* chkGridOn;
    QSpinBox* seNGrid;
    QCheckBox* chkRangeLabelsOn;
    QSpinBox* seScrollFactor;
    QCheckBox* chkScrollAuto;
    QCheckBox* ckDisplayScaleAsMsecs;
    QSpinBox* se_NDetects;
    QCheckBox* chkEventOn;
    QCheckBox* chkEventLineOn;
    QCheckBox* chkEventTextOn;
    QComboBox* cmbEventType;
    QComboBox* cmbEvent2Type;
    QSpinBox* seEventInterval;
    QLineEdit* edEventText;
    QPushButton* btnEventAdd;

private:
    void manualTextState();
    void annotate();
};
