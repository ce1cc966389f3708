#pragma once

// Pellix's head logic without its window: a view that keeps what the logic showed, and a rig
// that runs the logic on a console of its own under Pellix's root with the simulated head on
// node 2 (answering at once, one line a tick, ticked by hand) and a headless picture.

#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_head_key.h"
#include "pellix/settings/pellix_settings.h"
#include "sim/sim_head_node.h"
#include "sonar/son_plot.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace PellixSonarHeadFixture {

inline const QString PellixRoot = Pellix::PellixRootPath;
constexpr TNodes PellixHeadNode = 2;

class TRecordingPellixSonarView : public TestSupport::TRecordingPaneView<Pellix::TPellixSonarView>
{
public:
    QString RangeFormat;
    void ShowVuskPanel(bool) override {}
    void ShowMaster(bool, bool) override {}
    void SetRangeFormat(const QString& Format) override { RangeFormat = Format; }

    QString Status;
    QColor StatusColour;
    bool StatusShown = false;
    QStringList Statuses;   // every text shown, in order
    int Pause = -1;
    bool HandCursor = false;
    bool FreqDevEnabled = true;
    int FreqDevPosition = 99;
    bool FrequencyPanel = false;
    int FrequencyPanelCalls = 0;
    QString SectorCaption, ResCaption;

    void ShowStatus(const QString& Text, const QColor& Colour) override
    {
        Status = Text;
        StatusColour = Colour;
        StatusShown = !Text.isEmpty();
        if (StatusShown)
            Statuses << Text;
    }
    void ShowPause(int Image, bool Hand) override
    {
        Pause = Image;
        HandCursor = Hand;
    }
    void EnableFreqDev(bool Value) override { FreqDevEnabled = Value; }
    void SetFreqDevPosition(int Value) override { FreqDevPosition = Value; }
    void ShowFrequencyPanel(bool Enabled) override
    {
        FrequencyPanel = Enabled;
        ++FrequencyPanelCalls;
    }
    void ShowSectorCaption(const QString& Caption) override { SectorCaption = Caption; }
    void ShowResCaption(const QString& Caption) override { ResCaption = Caption; }
};

struct PellixHeadRig : PaneConsoleFixture::PaneConsole
{
    TSimHeadNode sim{PellixHeadNode};
    TSonPlot plot;
    TRecordingPellixSonarView view;
    std::unique_ptr<Pellix::TPellixSonarHead> head;
    int lines = 0;

    // TwoChannel: the head's configuration names a second frequency.
    explicit PellixHeadRig(bool TwoChannel = true)
        : PaneConsole(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)), PellixRoot)
    {
        sim.SetConnection(&ex);
        sim.Synchronous = true;
        sim.Head().SetLinesPerTick(1);
        if (TwoChannel)
            sim.Head().SetChannelFrequencies(325, 675);
        plot.SetClientSize(300, 300);
        plot.Loaded();
        sim.SetActive(true);
        PellixTest::WriteHeadKey(reg, PellixHeadNode);
        give(view, Pellix::SonarSettingsKey, Pellix::SonarHeadKey);
    }
    ~PellixHeadRig()
    {
        head.reset();
        sim.SetActive(false);
    }
    PellixHeadRig(const PellixHeadRig&) = delete;
    PellixHeadRig& operator=(const PellixHeadRig&) = delete;

    // The logic made, its stored choices applied and its head started, as the window does.
    Pellix::TPellixSonarHead& start(const Pellix::TSonarHeadSettings& Stored = {})
    {
        head = std::make_unique<Pellix::TPellixSonarHead>(plot, view, parts());
        TConSonar& s = head->SonClient();
        auto prev = s.OnPing;
        s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
            ++lines;
            prev(h, nd, m);
        };
        head->LoadSettings(Stored);
        head->Start();
        return *head;
    }

    bool tickUntil(const std::function<bool()>& Done, int Ticks = 40)
    {
        for (int i = 0; i < Ticks && !Done(); ++i)
            sim.tick();
        return Done();
    }
    // The head started and pinging.
    Pellix::TPellixSonarHead& startPinging(const Pellix::TSonarHeadSettings& Stored = {})
    {
        Pellix::TPellixSonarHead& h = start(Stored);
        tickUntil([&] { return h.SonClient().CanSend() && lines > 0; });
        return h;
    }
};

}  // namespace PellixSonarHeadFixture
