#pragma once

// The test panel on the positioning node's rig: a host that answers as the window would (its
// job, the console's navigation values, replay and service mode as the test sets them), a view
// that keeps what the panel shows, and the attitude sensor's records as the sensor sends them.

#include "positioning/positioning_node_rig.h"
#include "positioning/records/nav_job.h"
#include "positioning/test_panel/quor_nav_test_panel.h"
#include "positioning/test_panel/test_panel_host.h"
#include "positioning/test_panel/test_panel_view.h"
#include "sensors/con_globals.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace TestPanelRig {

using namespace QuorNavTestPanel;

constexpr TNodes SensorNr = 75;

struct TTestHost : TQuorNavTestPanelHost
{
    TConQuorNav* node = nullptr;
    TRegistryCtrl* store = nullptr;
    TNavJobRec job;
    TConGlobals globals;
    bool replaying = false, serviceMode = true;
    QString logName;
    TNodes responder = 0;
    const TChartView* chart = nullptr;
    QPoint chartOrigin;
    std::vector<bool> masterLed;
    QStringList statuses;

    TConQuorNav& Node() override { return *node; }
    const TNavJobRec& Job() const override { return job; }
    TRegistryCtrl* Settings() const override { return store; }
    TNavigationValues* Navigation() const override { return const_cast<TConGlobals*>(&globals); }
    bool Replaying() const override { return replaying; }
    QString ReplayLogName() const override { return logName; }
    bool ServiceMode() const override { return serviceMode; }
    TNodes ResponderNode() const override { return responder; }
    const TChartView* Chart() const override { return chart; }
    QPoint ChartOrigin() const override { return chartOrigin; }
    void SetMasterLed(bool On) override { masterLed.push_back(On); }
    void Status(const QString& Text) override { statuses << Text; }
};

struct TRecordingView : TQuorNavTestPanelView
{
    std::map<TLabel, QString> texts;
    std::map<TBox, bool> boxes;
    bool rawBoxShown = false, groupShown = false, scopeShown = true;
    double calc = 0, hub = 0;
    int postTrig = -1, sensorMode = -1, ledToggles = 0;
    TRawChannelPoints channels;
    QList<QPointF> modem;
    int rawShows = 0, modemShows = 0;
    QImage snapshot;
    QRect snapshotPanel;

    void SetText(TLabel L, const QString& T) override { texts[L] = T; }
    void SetChecked(TBox B, bool C) override { boxes[B] = C; }
    void ShowRawDataBox(bool V) override { rawBoxShown = V; }
    void ShowTestGroup(bool V) override { groupShown = V; }
    void SetThresholds(double C, double H) override { calc = C, hub = H; }
    void SetPostTrigLen(int N) override { postTrig = N; }
    void SetSensorMode(int I) override { sensorMode = I; }
    void ToggleSensorLed() override { ++ledToggles; }
    void ShowRawChannels(const TRawChannelPoints& P) override { channels = P, ++rawShows; }
    void ShowModemArray(const QList<QPointF>& P) override { modem = P, ++modemShows; }
    void SetScopeVisible(bool V) override { scopeShown = V; }
    void ShowSnapshot(const QImage& I) override { snapshot = I; }
    void PlaceSnapshot(const QRect& R, const QImage& I) override { snapshotPanel = R, snapshot = I; }
    QString text(TLabel L) const
    {
        const auto i = texts.find(L);
        return i == texts.end() ? QString() : i->second;
    }
};

// A sensor record's payload: 4 leading bytes, the command, twelve channels.
inline std::vector<uint8_t> sensorPayload(uint8_t Command, const std::array<int16_t, 12>& Ch)
{
    std::vector<uint8_t> p(TConMiniAttSen::DataRecSize, 0);
    p[4] = Command;
    for (size_t i = 0; i < Ch.size(); ++i)
        LE::put16(p.data() + 5 + 2 * i, uint16_t(Ch[i]));
    return p;
}

// The positioning node on its rig with the panel made as the window makes it, started.
struct PanelRig : PositioningRig::Rig
{
    TTestHost host;
    TRecordingView view;
    std::unique_ptr<TQuorNavTestPanel> panel;

    PanelRig()
    {
        host.node = &make();
        host.store = &keys.reg;
    }
    ~PanelRig() { panel.reset(); }

    TQuorNavTestPanel& start()
    {
        panel = std::make_unique<TQuorNavTestPanel>(host, view);
        panel->Start();
        return *panel;
    }

    // A record from the sensor through the exchange, stamped with Time (days).
    void sensorRecord(uint8_t Command, const std::array<int16_t, 12>& Ch, double Time = 45000.5)
    {
        TConMsg m = HeadFixture::fromHead(mtMiniAtt_Data, sensorPayload(Command, Ch), SeqSingle, SensorNr);
        m.setTime(Time);
        keys.deliver(m);
    }
};

// The test panel's suite: the logic on the rig's host and recording view.
class PositioningTestPanel : public ::testing::Test, public PanelRig
{
};

} // namespace TestPanelRig
