#pragma once

// A Profiler pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form; and a rig that runs a pane on an exchange with its settings in a hive of its
// own: a primary pair on nodes 20 and 21 (a secondary pair on 22 and 23 when asked), a stand-in
// for the links on list 255 that keeps what the heads are sent and hands on what they say.

#include "instruments/profiler/prf_cols.h"
#include "instruments/profiler/prf_plot.h"
#include "instruments/profiler/profiler_form.h"
#include "instruments/profiler/profiler_pane.h"
#include "support/head_fixture.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace ProfilerPaneFixture {

class TRecordingProfilerView : public TestSupport::TRecordingHeadPaneView<TProfilerPaneView>
{
public:
    // --- what the pane is given besides the store and keys -----------------------------------
    bool FrequencyOn = true;

    // --- what it showed: last state, and every call by name ------------------------------------
    bool HeadControlsOn = false;
    bool FrequencyControlOn = false;
    bool TiltShown = false;
    bool SecondaryShown = false;
    bool PrimaryShownActive = true;
    TConProfiler* Bound = nullptr;
    std::map<int, int> BearMarks;        // by head
    std::map<int, bool> HeadsEnabled;    // by head

    // --- what it reported ---------------------------------------------------------------------
    std::vector<TAppCmdNodePos> NodePositions;

    void PaneNodePos(const TAppCmdNodePos& Pos) override { NodePositions.push_back(Pos); }

    void EnableHeadControls(bool Value, bool Frequency) override
    {
        HeadControlsOn = Value;
        FrequencyControlOn = Frequency;
    }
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

inline const QString PaneAppKey = QStringLiteral("Apps\\Profiler\\Profiler");
constexpr TNodes PaneMasterNode = 20, PaneSlaveNode = 21, PaneMaster2Node = 22, PaneSlave2Node = 23;

// A pane on its own exchange. Make it with Secondary for a second pair ("Head2"); change the
// settings before start().
struct PaneRig : PaneConsoleFixture::LinkedPaneConsole
{
    TPrfPlot plot;
    TPrfCols colours;
    TRecordingProfilerView view;
    std::unique_ptr<TProfilerPane> pane;
    std::unique_ptr<TbaProfilerForm> form;   // or a form, holding a pane and picture of its own

    explicit PaneRig(bool Secondary = false)
    {
        prfHeadKey(QStringLiteral("Prf"), PaneMasterNode);
        prfHeadKey(QStringLiteral("PrfSlave"), PaneSlaveNode);
        reg.WriteString(PaneAppKey, QStringLiteral("Head"), QStringLiteral("Prf"));
        reg.WriteString(PaneAppKey, QStringLiteral("Head1"), QStringLiteral("PrfSlave"));
        if (Secondary) {
            prfHeadKey(QStringLiteral("Prf2"), PaneMaster2Node);
            prfHeadKey(QStringLiteral("Prf2Slave"), PaneSlave2Node);
            reg.WriteString(PaneAppKey, QStringLiteral("Head2"), QStringLiteral("Prf2"));
            reg.WriteString(PaneAppKey, QStringLiteral("Head3"), QStringLiteral("Prf2Slave"));
        }
        give(view, PaneAppKey, QStringLiteral("Heads\\Prf"));
        plot.SetGlobals(&globals);
        plot.SetClientSize(200, 200);
        plot.Loaded();
    }
    ~PaneRig()
    {
        form.reset();
        pane.reset();
    }

    // A profiler head's key, "Heads\\<Name>".
    void prfHeadKey(const QString& Name, TNodes Node)
    {
        headKey(QStringLiteral("Heads\\") + Name, Name, Node, QStringLiteral("10,20,50,100"),
                             QStringLiteral("32,24,16,8"));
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
        form = showForm<TbaProfilerForm>(PaneAppKey, QStringLiteral("Profiler"), 600, 400, Replaying);
        return *form;
    }

    // An alive of head nd: messages still queued, and the transducer's bearing in the word at 5.
    TConMsg alive(TNodes nd, int Bearing, uint8_t WillSend = 0, uint8_t Flags = 0)
    {
        return HeadFixture::fromHead(mtAlive,
                                     {WillSend, 0, 0, 0, 0, uint8_t(Bearing & 0xFF), uint8_t(Bearing >> 8), Flags},
                                     SeqSingle, nd);
    }
};

} // namespace ProfilerPaneFixture
