#pragma once

// A Profiler pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form; and a rig that runs a pane on an exchange with its settings in a hive of its
// own: a primary pair on nodes 20 and 21 (a secondary pair on 22 and 23 when asked), a stand-in
// for the links on list 255 that keeps what the heads are sent and hands on what they say.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/prf_cols.h"
#include "instruments/prf_plot.h"
#include "instruments/profiler_form.h"
#include "instruments/profiler_pane.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "support/head_fixture.h"
#include "support/recording_node.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace ProfilerPaneFixture {

class TRecordingProfilerView : public TProfilerPaneView
{
public:
    // --- what the pane is given ---------------------------------------------------------------
    TRegistryCtrl* Settings = nullptr;
    QString Key;
    QString HeadKey;
    bool Replaying = false;
    bool FrequencyOn = true;

    // --- what it showed: last state, and every call by name ------------------------------------
    QStringList Calls;
    bool VuskPanelShown = false;
    bool MasterCanSend = false;
    bool MasterPaused = false;
    bool HeadControlsOn = false;
    bool FrequencyControlOn = false;
    QString RangeFormat;
    bool TiltShown = false;
    bool SecondaryShown = false;
    bool PrimaryShownActive = true;
    TConProfiler* Bound = nullptr;
    std::map<int, int> BearMarks;        // by head
    std::map<int, bool> HeadsEnabled;    // by head
    int count(const QString& Call) const { return int(Calls.count(Call)); }

    // --- what it reported ---------------------------------------------------------------------
    std::vector<uint8_t> Keys;
    QStringList Messages;
    std::vector<TAppCmdNodePos> NodePositions;

    TRegistryCtrl* PaneSettings() const override { return Settings; }
    QString PaneKey() const override { return Key; }
    QString PaneHeadKey() const override { return HeadKey; }
    bool PaneReplaying() const override { return Replaying; }
    void PaneKeyPressed(uint8_t K) override { Keys.push_back(K); }
    void PaneMessage(const QString& Text) override { Messages << Text; }
    void PaneNodePos(const TAppCmdNodePos& Pos) override { NodePositions.push_back(Pos); }

    void ShowVuskPanel(bool Show) override
    {
        Calls << QStringLiteral("ShowVuskPanel");
        VuskPanelShown = Show;
    }
    void ShowMaster(bool CanSend, bool Paused) override
    {
        Calls << QStringLiteral("ShowMaster");
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void EnableHeadControls(bool Value, bool Frequency) override
    {
        HeadControlsOn = Value;
        FrequencyControlOn = Frequency;
    }
    void SetRangeFormat(const QString& Format) override { RangeFormat = Format; }
    void ShowTilt(bool Show) override { TiltShown = Show; }
    void ShowSecondaryPair(bool Show) override { SecondaryShown = Show; }
    void ShowActivePair(bool Primary, TConProfiler& Active) override
    {
        Calls << QStringLiteral("ShowActivePair");
        PrimaryShownActive = Primary;
        Bound = &Active;
    }
    void SetBearMark(TPlotHeads Head, int Degrees) override { BearMarks[Head] = Degrees; }
    void ShowHeadEnabled(TPlotHeads Head, bool Enabled) override { HeadsEnabled[Head] = Enabled; }
    bool FrequencyEnabled() const override { return FrequencyOn; }
};

inline const QString PaneVelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString PaneAppKey = QStringLiteral("Apps\\Profiler\\Profiler");
constexpr TNodes PaneMasterNode = 20, PaneSlaveNode = 21, PaneMaster2Node = 22, PaneSlave2Node = 23;

// A pane on its own exchange. Make it with Secondary for a second pair ("Head2"); change the
// settings before start().
struct PaneRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TConGlobals globals;
    TestSupport::TRecordingNode link{"link", NodeConsole, 128};   // the links' place
    TPrfPlot plot;
    TPrfCols colours;
    TRecordingProfilerView view;
    std::unique_ptr<TProfilerPane> pane;
    std::unique_ptr<TbaProfilerForm> form;   // or a form, holding a pane and picture of its own

    explicit PaneRig(bool Secondary = false)
    {
        reg.SetRegPath(PaneVelkorPath);
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        link.SetConnection(&ex);
        link.SetActive(true);
        headKey(QStringLiteral("Prf"), PaneMasterNode);
        headKey(QStringLiteral("PrfSlave"), PaneSlaveNode);
        reg.WriteString(PaneAppKey, QStringLiteral("Head"), QStringLiteral("Prf"));
        reg.WriteString(PaneAppKey, QStringLiteral("Head1"), QStringLiteral("PrfSlave"));
        if (Secondary) {
            headKey(QStringLiteral("Prf2"), PaneMaster2Node);
            headKey(QStringLiteral("Prf2Slave"), PaneSlave2Node);
            reg.WriteString(PaneAppKey, QStringLiteral("Head2"), QStringLiteral("Prf2"));
            reg.WriteString(PaneAppKey, QStringLiteral("Head3"), QStringLiteral("Prf2Slave"));
        }
        view.Settings = &reg;
        view.Key = PaneAppKey;
        view.HeadKey = QStringLiteral("Heads\\Prf");
        plot.SetGlobals(&globals);
        plot.SetClientSize(200, 200);
        plot.Loaded();
    }
    ~PaneRig()
    {
        form.reset();
        pane.reset();
    }

    void headKey(const QString& Name, TNodes Node)
    {
        const QString key = QStringLiteral("Heads\\") + Name;
        reg.WriteString(key, QStringLiteral("Name"), Name);
        reg.WriteInteger(key, QStringLiteral("Node"), Node);
        reg.WriteInteger(key, QStringLiteral("Priority"), 100);
        reg.WriteString(key, QStringLiteral("RangesDM"), QStringLiteral("10,20,50,100"));
        reg.WriteString(key, QStringLiteral("Steps"), QStringLiteral("32,24,16,8"));
    }

    TConsoleParts parts()
    {
        TConsoleParts p;
        p.Connection = &ex;
        p.Clock = &clock;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        p.Globals = &globals;
        return p;
    }
    TProfilerPane& start()
    {
        pane = std::make_unique<TProfilerPane>(plot, colours, view, parts());
        pane->Start();
        return *pane;
    }
    // The pane's form, offscreen at a fixed size.
    TbaProfilerForm& openForm(bool Replaying = false)
    {
        form = std::make_unique<TbaProfilerForm>(
            TAppFormArgs{nullptr, &reg, PaneAppKey, QStringLiteral("Profiler"), Replaying}, parts());
        form->resize(600, 400);
        form->show();
        return *form;
    }

    // A message from head nd, as a link hands it to the head's list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }
    // An alive of head nd: messages still queued, and the transducer's bearing in the word at 5.
    TConMsg alive(TNodes nd, int Bearing, uint8_t WillSend = 0, uint8_t Flags = 0)
    {
        return HeadFixture::fromHead(mtAlive,
                                     {WillSend, 0, 0, 0, 0, uint8_t(Bearing & 0xFF), uint8_t(Bearing >> 8), Flags},
                                     SeqSingle, nd);
    }
};

} // namespace ProfilerPaneFixture
