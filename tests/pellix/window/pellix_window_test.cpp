// The single-sonar window joining its pieces: the picture fed by the head, the tool bar reaching
// the head, the docks following the settings and saved at close, the tools menu opening its
// popups through the registered classes.

#include "pellix_form_rig.h"
#include "pellix/sonar_head/pellix_head_key.h"

#include "core/con_exchange.h"
#include "links/con_qelm_group.h"
#include "pellix/altimeter/altitude_panel.h"
#include "pellix/channels/channel_manager.h"
#include "pellix/nav_sentence/nav_tool_windows_host.h"
#include "pellix/sector/sector_modes.h"
#include "pellix/tools/tools_menu_form.h"
#include "pellix/window/pellix_popups.h"
#include "pellix/window/sonar_setup_form.h"
#include "sensors/con_globals.h"
#include "shell/main_window_host.h"
#include "shell/tools/gps_form.h"
#include "shell/tools/screen_capt.h"
#include "shell/tools/screen_prints.h"
#include "sim/sim_head_node.h"
#include "sonar/con_sonar.h"
#include "sonar/son_plot_widget.h"
#include "pellix/channels/aux_channel_settings.h"
#include "pellix/channels/cursor_reporter.h"
#include "support/link_hook_capture.h"
#include "support/pty_pair.h"
#include "support/sector_echoes.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using PellixFormTest::PellixFormHost;
using PellixFormTest::PellixFormWorld;
using Pellix::TToolsItem;

constexpr TNodes PellixWindowHeadNode = 2;

void pellixWindowHeadKey(TRegistryCtrl& Reg)
{
    PellixTest::WriteHeadKey(Reg, PellixWindowHeadNode);
}

// The simulated head on the program's exchange, answering at once, one line a tick, by hand.
struct PellixWindowLiveHead {
    TSimHeadNode sim{PellixWindowHeadNode};
    TConSonar& s;
    int lines = 0;

    PellixWindowLiveHead(Pellix::TPellixController& C, TbaPellixForm& Form) : s(Form.Head().SonClient())
    {
        const auto prev = s.OnPing;
        s.OnPing = [this, prev](TConSonar* h, TNodes nd, const TSonarPing& m) {
            ++lines;
            prev(h, nd, m);
        };
        sim.SetConnection(C.MainConn());
        sim.Synchronous = true;
        sim.Head().SetLinesPerTick(1);
        sim.Head().SetSeabedScene(1);
        sim.SetActive(true);
    }
    ~PellixWindowLiveHead() { sim.SetActive(false); }
    PellixWindowLiveHead(const PellixWindowLiveHead&) = delete;
    PellixWindowLiveHead& operator=(const PellixWindowLiveHead&) = delete;

    bool tickUntil(const std::function<bool()>& Done, int Ticks = 60)
    {
        for (int i = 0; i < Ticks && !Done(); ++i)
            sim.tick();
        return Done();
    }
    bool alive() { return tickUntil([this] { return s.CanSend() && lines > 0; }); }
};

// A tools-menu entry as the operator picks it (a check entry toggles first).
void pellixWindowPick(TbaPellixForm& Form, TToolsItem Item)
{
    QAction* a = Form.ToolsMenu().Action(Item);
    ASSERT_NE(a, nullptr);
    a->trigger();
}

// The registered popup classes come back whatever a test put in their place.
struct PellixWindowPopupsBack {
    ~PellixWindowPopupsBack() { RegisterPellix(); }
};

} // namespace

// The simulated head on the program's exchange: it comes alive under the window's head
// controller, and its lines draw echoes into the window's picture.
TEST(PellixWindow, PictureDrawsTheEchoesOfTheHead)
{
    PellixFormWorld w;
    pellixWindowHeadKey(w.reg);
    Pellix::TPellixController& c = w.make();
    PellixFormHost f(c);
    PellixWindowLiveHead head(c, *f.form);
    ASSERT_TRUE(head.alive()) << "the head comes alive and sends lines";
    EXPECT_EQ(f.form->PauseButton()->text(), QStringLiteral("Play"));

    // One whole turn of the full circle, and a little more.
    const int turn = 6400 / std::max(1, int(head.s.Params().Step()));
    const int target = head.lines + turn + 4;
    ASSERT_TRUE(head.tickUntil([&] { return head.lines >= target; }, 4 * turn));
    const TestSupport::TSectorEchoes seen = TestSupport::CountSectorEchoes(f.form->PlotWidget().Plot(), 0, 6399, 0);
    EXPECT_GT(seen.Echoes, 50) << "the picture holds echoes";
}

// Each tool-bar control reaches its part: the sector and resolution buttons the head and the
// picture, the pause button the head and the status area, the gain panel the head's gain.
TEST(PellixWindow, ToolBarButtonsReachTheirParts)
{
    PellixFormWorld w;
    pellixWindowHeadKey(w.reg);
    Pellix::TPellixController& c = w.make();
    PellixFormHost f(c);
    TbaPellixForm& form = *f.form;
    PellixWindowLiveHead head(c, form);
    ASSERT_TRUE(head.alive());
    TConSonar& s = head.s;

    form.SectorButton()->click();
    EXPECT_EQ(form.SectorButton()->text(), QString::fromUtf8("180\u00B0"));
    EXPECT_EQ(form.Head().SectorIdx, 1);
    EXPECT_EQ(s.GetScanWidth(), 180);

    // Very Fast, then Normal: the head's resolution 3 with the screen lock.
    EXPECT_EQ(form.ResButton()->text(), QStringLiteral("Very Fast"));
    form.ResButton()->click();
    EXPECT_EQ(form.ResButton()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(s.GetResolution(), 3);
    EXPECT_TRUE(s.ScreenLock());

    form.PauseButton()->click();
    EXPECT_TRUE(s.Paused);
    EXPECT_EQ(form.PauseButton()->text(), QStringLiteral("Paused"));
    EXPECT_TRUE(form.StatusPanel()->isVisible());
    EXPECT_EQ(form.StatusPanel()->text(), QStringLiteral("Paused"));
    form.PauseButton()->click();
    EXPECT_FALSE(s.Paused);
    EXPECT_EQ(form.StatusPanel()->text(), QStringLiteral("Go"));
    // The hold runs down on the program's ticks: hidden at the second.
    for (int i = 0; i < 2; ++i)
        form.Controller().Ticks()->Tick();
    EXPECT_FALSE(form.StatusPanel()->isVisible());

    const int gain = s.Gain()->GetValue();
    form.GainPanel()->Spin(1);
    EXPECT_EQ(s.Gain()->GetValue(), gain + 1);

    // The host stays the installed one: its messages show in the status area, its dialogs open
    // over it, and activating the window merges no bar.
    ASSERT_EQ(MainWindowHost(), f.host.get());
    EXPECT_EQ(MainWindowDialogParent(), f.host.get());
    MainWindowHost()->ShowAppMessage(QStringLiteral("Port 4001 is held"));
    EXPECT_TRUE(form.StatusPanel()->isVisible());
    EXPECT_EQ(form.StatusPanel()->text(), QStringLiteral("Port 4001 is held"));
    form.Activate();
    EXPECT_FALSE(form.BarsMerged());

    // The tools button opens the tools menu at itself.
    form.SetupButton()->click();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return form.ToolsMenu().Menu()->isVisible(); }));
    form.ToolsMenu().Menu()->hide();
}

// The panels come up as stored; how the operator leaves them, and the title, are written when
// the window closes, and the next window reads them back.
TEST(PellixWindow, DocksFollowTheSettingsAndAreSavedAtClose)
{
    PellixFormWorld w;
    Pellix::TPellixSettings stored;
    stored.Sounder = {true, false, QRect(0, 0, 250, 300), Pellix::dtRight, Pellix::DockSiteName};
    ASSERT_TRUE(Pellix::SavePellixSettings(w.reg, stored, Pellix::sgWindow));
    {
        PellixFormHost f(w.make());
        TbaPellixForm& form = *f.form;
        QDockWidget* alt = form.AltitudeDock();
        EXPECT_TRUE(alt->isVisible());
        EXPECT_FALSE(alt->isFloating());
        EXPECT_EQ(f.host->dockWidgetArea(alt), Qt::RightDockWidgetArea);
        EXPECT_TRUE(form.Altimeter().PanelVisible()) << "the filter runs while the panel shows";
        EXPECT_TRUE(form.VideoDock()->isHidden());

        // The video panel switched on; the altitude panel floated; a new title.
        pellixWindowPick(form, TToolsItem::VideoPanel);
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return form.VideoDock()->isVisible(); }));
        alt->setFloating(true);
        alt->setGeometry(QRect(40, 50, 210, 320));
        form.OnEditTitle = [](QString& Text) {
            Text = QStringLiteral("Dive 7");
            return true;
        };
        pellixWindowPick(form, TToolsItem::TitleBar);
        EXPECT_EQ(f.host->windowTitle(), QStringLiteral("Dive 7"));
        f.close();
    }
    w.controller.reset();

    Pellix::TPellixSettings back;
    Pellix::LoadPellixSettings(w.reg, back);
    EXPECT_TRUE(back.Sounder.On);
    EXPECT_TRUE(back.Sounder.Float);
    EXPECT_EQ(back.Sounder.Posn.size(), QSize(210, 320));
    EXPECT_TRUE(back.Video.On);
    EXPECT_EQ(back.TitleText, QStringLiteral("Dive 7"));
    EXPECT_TRUE(w.reg.ValueExists(Pellix::PellixSettingsKey, QStringLiteral("Position")));

    PellixFormHost again(w.make());
    EXPECT_EQ(again.host->windowTitle(), QStringLiteral("Dive 7"));
    EXPECT_TRUE(again.form->AltitudeDock()->isFloating());
    EXPECT_EQ(again.form->AltitudeDock()->size(), QSize(210, 320));
    EXPECT_TRUE(again.form->VideoDock()->isVisible());
}

// The tools menu's entries open their popups and dialogs through the classes registered for
// them: Port Setup with the card group down meanwhile, Sonar Setup in the window's slot on the
// head, the GPS window and a read-out, and the altitude panel's options.
TEST(PellixWindow, ToolsMenuOpensItsPopupsThroughTheRegisteredClasses)
{
    PellixFormWorld w;
    pellixWindowHeadKey(w.reg);
    Pellix::TPellixController& c = w.make();
    PellixFormHost f(c);
    TbaPellixForm& form = *f.form;
    PellixWindowPopupsBack back;

    Pellix::TChannelManager* portChannels = nullptr;
    bool groupActiveMeanwhile = true;
    Pellix::PellixPopupClasses().PortSetup = [&](Pellix::TChannelManager& Channels, QWidget*) {
        portChannels = &Channels;
        groupActiveMeanwhile = c.CardGroup()->Active();
        return true;
    };
    pellixWindowPick(form, TToolsItem::ComPort);
    EXPECT_EQ(portChannels, c.Channels());
    EXPECT_FALSE(groupActiveMeanwhile) << "the card group rebuilds its links after the dialog";
    EXPECT_TRUE(c.CardGroup()->Active());

    pellixWindowPick(form, TToolsItem::SonarSetup);
    auto* setup = qobject_cast<Pellix::TfrmOEMSonarSetup*>(form.SonarSetupSlot().Form());
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(form.SonarSetupSlot().Visible());
    setup->seVOS->setValue(1480);
    EXPECT_DOUBLE_EQ(c.Globals()->VOS(), 1480);
    setup->butSectorDir->click();
    EXPECT_EQ(form.Head().SectorMode, 2);
    pellixWindowPick(form, TToolsItem::SonarSetup);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !form.SonarSetupSlot().Form(); })) << "a second pick releases it";

    pellixWindowPick(form, TToolsItem::GpsInput);
    EXPECT_NE(qobject_cast<TfrmGPS*>(form.NavTools().Form(Pellix::TNavTool::GPS)), nullptr);
    EXPECT_TRUE(form.NavTools().Logic.Checked(Pellix::TNavTool::GPS));
    pellixWindowPick(form, TToolsItem::NavDepth);
    EXPECT_TRUE(form.NavTools().Logic.Checked(Pellix::TNavTool::Depth));

    Pellix::TAltimeter* options = nullptr;
    Pellix::PellixPopupClasses().AltOptions = [&](Pellix::TAltimeter& A, QWidget*) { options = &A; };
    form.AltitudePanel().butChartSetup->click();
    EXPECT_EQ(options, &form.Altimeter());
}

// Screen prints from the tools menu: Quick Print is on for every run, whatever the store says,
// and names the file by the time; with it off the "Save to Bitmap" dialog names it, and a
// cancelled dialog saves nothing.
TEST(PellixWindow, PrintsToFileByTheClockOrTheDialog)
{
    PellixFormWorld w;
    w.reg.WriteBool(QStringLiteral("#ROOT"), QStringLiteral("QuickPrint"), false);
    PellixFormHost f(w.make());
    TbaPellixForm& form = *f.form;
    TScreenPrints& prints = form.Prints();
    prints.Capture = [](QWidget*, QImage& Image) {
        Image = QImage(8, 8, QImage::Format_RGB32);
        Image.fill(Qt::white);
        return true;
    };
    prints.Clock = [] { return QTime(9, 5, 7); };
    QStringList saved;
    QObject::connect(&prints, &TScreenPrints::Saved, [&](const QString& Name) { saved << Name; });

    EXPECT_TRUE(form.QuickPrintOn());
    pellixWindowPick(form, TToolsItem::ToFile);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QFileInfo(saved[0]).fileName(), ScreenCapt::AutoFileName(QTime(9, 5, 7)));
    EXPECT_TRUE(QFileInfo::exists(saved[0]));

    pellixWindowPick(form, TToolsItem::QuickPrintOn);
    EXPECT_FALSE(form.QuickPrintOn());
    int asked = 0;
    prints.SaveDialog.Choose = [&](QFileDialog&) {
        ++asked;
        return QString();
    };
    pellixWindowPick(form, TToolsItem::ToFile);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(saved.size(), 1) << "a cancelled dialog saves nothing";

    const QString chosen = w.dir.filePath(QStringLiteral("chosen.BMP"));
    prints.SaveDialog.Choose = [&](QFileDialog&) { return chosen; };
    pellixWindowPick(form, TToolsItem::ToFile);
    EXPECT_EQ(saved.value(1), chosen);
    f.close();
    EXPECT_FALSE(w.reg.ReadBool(QStringLiteral("#ROOT"), QStringLiteral("QuickPrint"), true)) << "never saved";
}

// A click on the picture goes out on aux channel 1 as the cursor report, built after the picture
// took the press; the release of a click on empty picture sends nothing more.
TEST(PellixWindow, AClickOnThePictureIsReportedOnChannelOne)
{
    PellixFormWorld w;
    TestSupport::LinkHookCapture hooks;
    constexpr int auxPort = 7;
    Pellix::TAuxChannelSettings channel = Pellix::AuxChannelDefaults(1);
    channel.Port = auxPort;
    channel.Enabled = true;
    ASSERT_TRUE(Pellix::SaveAuxChannel(w.reg, 1, channel));
    Pellix::TPellixSettings stored;
    stored.AuxType = Pellix::atCursor;
    ASSERT_TRUE(Pellix::SavePellixSettings(w.reg, stored, Pellix::sgWindow));

    // The port table keeps its numbers in the program's store, so the device is mapped after.
    Pellix::TPellixController& c = w.make();
    TestSupport::PtyPair pty(auxPort);
    PellixFormHost f(c);
    ASSERT_TRUE(c.Channels()->IsOpen(1)) << "the channel opens as stored";
    EXPECT_EQ(c.Channels()->AuxType(), Pellix::atCursor);

    TSonPlotWidget& plot = f.form->PlotWidget();
    const QPoint at(plot.width() / 2, plot.height() / 2 + plot.height() / 5);
    const auto mouse = [&](QEvent::Type Type, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(at), plot.mapToGlobal(QPointF(at)), Qt::LeftButton, Buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&plot, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    const QByteArray report = f.form->Reporter().Report(Pellix::TReportButton::Left).toLatin1();
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_TRUE(report.startsWith("%M002D012200000IP+")) << report.constData();
    EXPECT_FALSE(report.startsWith("%M002D012200000IP+00000+")) << "the cursor moved to the press";
    EXPECT_TRUE(report.endsWith("IP+00000+00000\r\n")) << report.constData();
    ASSERT_TRUE(pty.waitForReceived(report.size())) << qPrintable(hooks.messages.join(u'\n'));
    EXPECT_EQ(pty.received, report);
    f.close();
    EXPECT_EQ(pty.received, report) << "one report for one click";
}
