#pragma once

// "Tavix Diagnostics": the last data message's four channels and auxiliary bytes, as counts or
// volts, and the pressure; refreshed after each message while open.

#include "widgets/popup.h"

#include <QPointer>

#include <array>

class QCheckBox;
class QLabel;
class TConTavix;

class TfrmPopupTavixDiag : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupTavixDiag(QWidget* Owner, QObject* Data);

    QPointer<TConTavix> Pod;
    std::array<QLabel*, 4> pnlAdc{};
    std::array<QLabel*, 4> pnlV55{};
    QLabel* pnlPsi = nullptr;
    QCheckBox* chkInVolts = nullptr;
    void ShowValues();
};
