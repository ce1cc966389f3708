#pragma once

// THeadTestPane: what a Test pane does apart from its widgets: it lists the heads seen alive and
// takes the first as the test head, follows the head's configuration (frequency, second channel,
// second gain), turns the operator's settings into the test controller's fields, and each test
// reply into the "Db" line and the detections; a line or detections the same as those shown are
// not shown again. Whatever shows goes through THeadTestPaneView.

#include "instruments/service/service_head_pane.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class TConTest;
class TRegistryCtrl;
struct TTestReplyRec;
struct TUserCfg;

namespace HeadTestPane {
constexpr int StartGainL = 210, StartGainR = 192;
constexpr int PanelGainL = 250, PanelGainR = 232;
constexpr double EmptyDb = -80;
constexpr double AxisMinDb = -78, AxisMaxDb = 13.5, AxisMaxX = 500;
constexpr int MinKHz = 10, MaxKHz = 2000;
// Where the calibration marks stand: a vertical arrow at x 100 and a horizontal one at -14 dB.
constexpr double CalX = 100, CalDb = -14;
// The bottom axis label for axis value N: N div 2 (ms) when that is a multiple of 50, else none.
QString AxisLabel(int N);
// "T=%d ms, A=%d Db" for the axis values under the mouse and the window in us.
QString CursorText(double X, double Y, uint32_t WindowUs);
// The sample index of a detection time (0.64 us ticks): 500 or more lies past the plot.
int DetectIndex(uint32_t Ticks);
} // namespace HeadTestPane

class THeadTestPaneView : public TServiceHeadPaneView
{
public:
    virtual void ShowFrequency(int KHz) = 0;      // the spin value and "%dKHz"
    virtual void EnableChan2(bool Enabled, bool Checked) = 0;
    virtual void EnableGainR(bool Enabled) = 0;
    virtual void ShowGains(int GainL, int GainR) = 0;   // the bars (255 - gain) and "%d,%d"
    virtual void ShowDb(const QVector<QPointF>& Points) = 0;
    virtual void ShowDetects(const QVector<QPointF>& Points) = 0;
};

class THeadTestPane
{
public:
    THeadTestPane(THeadTestPaneView& View, const TConsoleParts& Parts);
    ~THeadTestPane();

    TConTest& TestClient() { return *con; }
    // Creation: frequency and gains shown, the controller activated, the empty line.
    void Start();
    void Stop();   // the controller deactivated

    // --- the operator -----------------------------------------------------------------------
    void NodeChosen(int Index);
    void Chan2Clicked(bool Checked);
    void FrequencyChanged(int KHz);
    void TvgClicked(bool On);
    void TxClicked(bool On);
    void GainsMoved(int PositionL, int PositionR);   // bar positions: gain = 255 - position
    void GainPanelDoubleClick();                      // both gains 0
    void GainCaptionDoubleClick();                    // gains 250 and 232
    void MouseAt(double X, double Y);

    const std::vector<int>& Nodes() const { return heads.Nodes(); }
    int Chan() const;   // 0 or 1

    // --- the controller's events --------------------------------------------------------------
    void Alive(int Node);
    void BBUser(const TUserCfg& Cfg);
    void Test(const TTestReplyRec& Rec);

private:
    void setGains(int L, int R);

    THeadTestPaneView& view;
    std::unique_ptr<TConTest> con;
    TServiceHeadNodes heads;
    bool started = false;
    // What the view shows: a head in test mode often answers the same again and again.
    QVector<QPointF> shownDb, shownDetects;
};
