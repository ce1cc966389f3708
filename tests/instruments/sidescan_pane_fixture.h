#pragma once

// A Sidescan pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form; and a rig that runs a pane on an exchange with its settings in a hive of its
// own: the sidescan head on node 30, a stand-in for the links on list 255, a 40 x 20 waterfall.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/side_plot.h"
#include "instruments/sidescan_form.h"
#include "instruments/sidescan_pane.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "shell/son_cols.h"
#include "side_line_fixture.h"
#include "support/head_fixture.h"
#include "support/recording_node.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace SidescanPaneFixture {

class TRecordingSidescanView : public TSidescanPaneView
{
public:
    // --- what the pane is given ---------------------------------------------------------------
    TRegistryCtrl* Settings = nullptr;
    QString Key;
    QString HeadKey;
    bool Replaying = false;

    // --- what it showed -------------------------------------------------------------------------
    QStringList Calls;
    bool VuskPanelShown = false;
    bool AuxShown = false;
    QString AuxText;
    bool MasterCanSend = false;
    bool MasterPaused = false;
    bool HeadControlsOn = false;
    QString RangeFormat;
    int BarWidth = 8;

    // --- what it reported ---------------------------------------------------------------------
    std::vector<uint8_t> Keys;
    QStringList Messages;
    std::vector<TAppCmdAuxString> Aux;

    TRegistryCtrl* PaneSettings() const override { return Settings; }
    QString PaneKey() const override { return Key; }
    QString PaneHeadKey() const override { return HeadKey; }
    bool PaneReplaying() const override { return Replaying; }
    void PaneKeyPressed(uint8_t K) override { Keys.push_back(K); }
    void PaneMessage(const QString& Text) override { Messages << Text; }
    void PaneAux(const TAppCmdAuxString& A) override { Aux.push_back(A); }
    void ShowVuskPanel(bool Show) override
    {
        Calls << QStringLiteral("ShowVuskPanel");
        VuskPanelShown = Show;
    }
    void ShowAuxData(bool Show, const QString& Text) override
    {
        AuxShown = Show;
        AuxText = Text;
    }
    void ShowMaster(bool CanSend, bool Paused) override
    {
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void EnableHeadControls(bool Value) override { HeadControlsOn = Value; }
    void SetRangeFormat(const QString& Format) override { RangeFormat = Format; }
    int ColBarWidth() const override { return BarWidth; }
    void SetColBarWidth(int Width) override { BarWidth = Width; }
};

inline const QString SidescanVelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString SidescanAppKey = QStringLiteral("Apps\\Sidescan\\Sidescan");
inline const QString SidescanHeadKey = QStringLiteral("Heads\\Sidescan");
constexpr TNodes SidescanHeadNode = 30;
constexpr int SidescanPlotWidth = 40, SidescanPlotHeight = 20;

// An aux text from the head.
inline TConMsg sidescanAux(const QByteArray& Text)
{
    TConMsg m(uint16_t(17 + Text.size()));
    m.setTx(SidescanHeadNode);
    m.setRx(NodeConsole);
    SetMsgType(m, mtAuxData, SidescanHeadNode);
    m.setU16(15, uint16_t(Text.size()));
    m.setBytes(17, Text.constData(), size_t(Text.size()));
    return m;
}

// A pane on its own exchange; change the settings before start().
struct SidescanRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0, 0)); }};
    TConGlobals globals;
    TestSupport::TRecordingNode link{"link", NodeConsole, 128};   // the links' place
    TSidePlot plot;
    TSonCols colours;
    TRecordingSidescanView view;
    std::unique_ptr<TSidescanPane> pane;
    std::unique_ptr<TbaSidescanForm> form;   // or a form, holding a pane and plot of its own
    int scrolls = 0;

    SidescanRig()
    {
        reg.SetRegPath(SidescanVelkorPath);
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        link.SetConnection(&ex);
        link.SetActive(true);
        reg.WriteString(SidescanHeadKey, QStringLiteral("Name"), QStringLiteral("Sidescan"));
        reg.WriteInteger(SidescanHeadKey, QStringLiteral("Node"), SidescanHeadNode);
        reg.WriteInteger(SidescanHeadKey, QStringLiteral("Priority"), 100);
        reg.WriteString(SidescanHeadKey, QStringLiteral("RangesDM"), QStringLiteral("100,200,500"));
        reg.WriteString(SidescanAppKey, QStringLiteral("Head"), QStringLiteral("Sidescan"));
        view.Settings = &reg;
        view.Key = SidescanAppKey;
        view.HeadKey = SidescanHeadKey;
        plot.SetGlobals(&globals);
        plot.SetClientSize(SidescanPlotWidth, SidescanPlotHeight);
    }
    ~SidescanRig()
    {
        form.reset();
        pane.reset();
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
    TSidescanPane& start()
    {
        pane = std::make_unique<TSidescanPane>(plot, colours, view, parts());
        pane->Start();
        // The pane's own scroll handler first, then the count.
        const TSideNotifyEvent mine = plot.OnScroll;
        plot.OnScroll = [this, mine](TSidePlot* p) {
            ++scrolls;
            if (mine)
                mine(p);
        };
        return *pane;
    }
    // The pane's form, offscreen at a fixed size.
    TbaSidescanForm& openForm(bool Replaying = false)
    {
        form = std::make_unique<TbaSidescanForm>(
            TAppFormArgs{nullptr, &reg, SidescanAppKey, QStringLiteral("Sidescan"), Replaying}, parts());
        form->resize(400, 300);
        form->show();
        return *form;
    }

    // A message from the head, as a link hands it to the head's list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }
};

} // namespace SidescanPaneFixture
