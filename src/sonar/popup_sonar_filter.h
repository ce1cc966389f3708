#pragma once

// The Filter popup: filtering and detection switches, the filter's mode, window size,
// threshold and plot factor, and the live target count.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TSonarFilter;

class TfrmPopupSonarFilter : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSonarFilter(QWidget* Owner, QObject* Data);

    void FillControls();
    void ShowDetectCount(int Count);

    QPointer<TSonarFilter> Filter;
    QCheckBox* chkFilterOn;
    QCheckBox* chkDetectOn;
    QCheckBox* chkRectOnDetect;
    QCheckBox* chkBeepOnDetect;
    QComboBox* cbFilterMode;
    QSpinBox* seFilterDimensions;
    QSpinBox* seFilterThreshold;
    QSpinBox* sePlotCoeff;
    QLineEdit* edFilterDetects;

private:
    // Runs Change when the popup is ready and its filter still lives.
    template <class F>
    void edit(F Change);
};
