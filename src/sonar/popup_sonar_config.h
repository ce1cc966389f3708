#pragma once

// The Config popup: a head's channel captions, bin and sampling limits, the per-resolution
// step, bins-per-metre and sampling tables, the transmit pulse rule and the range list. Save
// writes them to the head's key and restarts the controller on them.

#include "widgets/popup.h"

#include <QPointer>

class QAction;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TConBasicSonar;

class TfrmPopupSonarConfig : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSonarConfig(QWidget* Owner, QObject* Data);

    void FillControls();
    void SortRanges();   // ascending by value; rows that are no number last
    void DeleteSelectedRanges();
    void Save();

    QPointer<TConBasicSonar> Sonar;
    QLineEdit* edFreqStr0;
    QLineEdit* edFreqStr1;
    QSpinBox* seMaxBins;
    QSpinBox* seMinADI;
    QTableWidget* grRes;      // rows Steps, BPM, ADI; columns resolutions 0..3
    QTableWidget* grTxPulse;  // minimum, maximum, factor, offset
    QTableWidget* tsRanges;   // decimetres, one a row
    QAction* pmDeleteRange;
    QPushButton* btnSave;
};
