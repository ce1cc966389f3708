#pragma once

// TQuorNavTestPanelView: what the test panel's logic shows. Setting a box or an edit here never
// calls back into the logic.

#include "positioning/test_panel/test_panel_units.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

namespace QuorNavTestPanel {

enum class TLabel { RawHsData, Dbg1, Dbg2, RecSDv, ModemRx, ModemMode, Snap1, Snap2, Test1 };
enum class TBox { ShowRawData, MagCal, USBLDbgLog, Khz4BW, TempCorrect, LSQFilt, Plot1, Plot2, Plot3, Plot4 };

} // namespace QuorNavTestPanel

class TQuorNavTestPanelView
{
public:
    virtual ~TQuorNavTestPanelView() = default;

    virtual void SetText(QuorNavTestPanel::TLabel Label, const QString& Text) = 0;
    virtual void SetChecked(QuorNavTestPanel::TBox Box, bool Checked) = 0;
    virtual void ShowRawDataBox(bool Visible) = 0;   // the "Test" box: service mode only
    virtual void ShowTestGroup(bool Visible) = 0;
    virtual void SetThresholds(double Calc, double Hub) = 0;
    virtual void SetPostTrigLen(int Samples) = 0;
    virtual void SetSensorMode(int Index) = 0;
    virtual void ToggleSensorLed() = 0;
    // One replace of each series with the points given (an empty list clears it).
    virtual void ShowRawChannels(const QuorNavTestPanel::TRawChannelPoints& Points) = 0;
    virtual void ShowModemArray(const QList<QPointF>& Points) = 0;
    virtual void SetScopeVisible(bool Visible) = 0;
    virtual void ShowSnapshot(const QImage& Image) = 0;
    // The snapshot panel moved over the chart (in its parent's pixels), the picture inside.
    virtual void PlaceSnapshot(const QRect& Panel, const QImage& Image) = 0;
};
