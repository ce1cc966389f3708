#pragma once

// The waterfall's Cursor popup: range (or two-way time), time and position under the cursor,
// refreshed on every cursor update of the plot.

#include "instruments/sidescan/popup_side_plot.h"

class QLabel;

class TfrmPopupSidescanCursor : public TfrmPopupSidePlot
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 169, ClientHeight = 23, PositionHeight = 45;

    TfrmPopupSidescanCursor(QWidget* Owner, QObject* Data);

    // Text1, Text2: the position texts (shown below once both are given).
    void ShowValues(const QString& Text1, const QString& Text2, int RangeUnit, double Range, TDateTime Time);

    QLabel* panRange;
    QLabel* panTime;
    QLabel* panPosX;
    QLabel* panPosY;

private:
    void cursorUpdated();
};
