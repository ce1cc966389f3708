#pragma once

// The popups of a sidescan head: Sidescan Setup (interleaving and the gain slope of each side,
// kept near the head's own default), Position (towfish layback) and Offsets (altimeter).

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QPushButton;
class QSpinBox;
class TConSidescan;
class TFloatSpinEdit;

class TfrmPopupSidescanSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidescanSetup(QWidget* Owner, QObject* Data);

    void Refresh();
    // The head's default slope of a side from its configuration; 0 when it has none.
    int DefaultSlope(int Chan) const;

    QPointer<TConSidescan> Sidescan;
    QCheckBox* chkInterleavedScan;
    QSpinBox* seSlope0;
    QSpinBox* seSlope1;
    QPushButton* btnDefault;
};

class TfrmPopupSidescanPosition : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidescanPosition(QWidget* Owner, QObject* Data);

    QPointer<TConSidescan> Sidescan;
    TFloatSpinEdit* seLayback;
};

class TfrmPopupSidescanOffset : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidescanOffset(QWidget* Owner, QObject* Data);

    QPointer<TConSidescan> Sidescan;
    TFloatSpinEdit* seAltOffset;
};
