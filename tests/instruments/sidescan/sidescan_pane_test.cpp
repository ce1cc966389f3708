// The Sidescan pane's logic through a recording view: head lines into the waterfall (split,
// ping-pong, single, refused), the splitter's channel levels, the hand controller's keys and the
// panel's hold, the aux read-out, the popup menu's rules and the settings; and the form offscreen.

#include "sidescan_pane_fixture.h"

#include "core/byte_order.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/sidescan_form_app_setup.h"
#include "links/app_comms_server.h"
#include "sim/recorder_file_sink.h"
#include "support/pump.h"
#include "support/tcp_test_client.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SidescanPaneTest {

using namespace SidescanPaneFixture;
using SideLineFixture::SideLine;
using PaneT = TSidescanPane;

// Copies only the first DataLen bytes of a plot record, so a comparison ignores whatever the rest
// of Data holds; a record with DataLen 4 gives four bytes.
std::vector<uint8_t> recordBytes(const TPixInfo& R)
{
    return {R.Data.begin(), R.Data.begin() + R.DataLen};
}

// Interleaved samples alternate left and right, so eight samples split into two four-byte records
// written at the same slot of channels 0 and 1, and the plot scrolls once.
TEST(SidescanPane, AnInterleavedLineBecomesALeftThenARightLineThatScrollOneRow)
{
    SidescanRig rig;
    PaneT& pane = rig.start();
    // The slot is read before the line arrives because the records land at the current index and
    // the index then advances.
    const int slot = rig.plot.LineIdx();

    SideLine l;
    l.interleaved = true;
    l.samples = {10, 200, 11, 201, 12, 202, 13, 203};   // left, right, left, right...
    pane.SidescanClientData(l.build().view());

    EXPECT_EQ(rig.scrolls, 1) << "the two halves make one row";
    // The modulo covers a slot at the end of the ring, where the next index wraps to 0.
    EXPECT_EQ(rig.plot.LineIdx(), (slot + 1) % rig.plot.NLines());
    EXPECT_FALSE(rig.plot.SingleChan());
    const TPixInfo& left = rig.plot.Record(0, slot);
    const TPixInfo& right = rig.plot.Record(1, slot);
    EXPECT_TRUE(left.IsLeft);
    EXPECT_FALSE(right.IsLeft);
    EXPECT_EQ(recordBytes(left), (std::vector<uint8_t>{10, 11, 12, 13}));
    EXPECT_EQ(recordBytes(right), (std::vector<uint8_t>{200, 201, 202, 203}));
}

TEST(SidescanPane, PingPongAndSingleLinesGoToThePlotUnchangedAndRefusedOnesDoNothing)
{
    SidescanRig rig;
    PaneT& pane = rig.start();
    const int slot = rig.plot.LineIdx();

    SideLine left;
    left.pingPong = true;
    left.right = false;
    left.samples = {1, 2, 3};
    // A ping-pong line carries one side, picked by right; the left one is stored in channel 0, but
    // the row is not scrolled until its right line comes.
    pane.SidescanClientData(left.build().view());
    EXPECT_EQ(rig.scrolls, 0) << "a lone left line waits for its right line";
    EXPECT_EQ(recordBytes(rig.plot.Record(0, slot)), (std::vector<uint8_t>{1, 2, 3}));

    SideLine right = left;
    right.right = true;
    right.samples = {4, 5, 6, 7};
    // The right line may be longer than the left (four samples against three), and each record
    // keeps its own length.
    pane.SidescanClientData(right.build().view());
    EXPECT_EQ(rig.scrolls, 1);
    EXPECT_EQ(recordBytes(rig.plot.Record(1, slot)), (std::vector<uint8_t>{4, 5, 6, 7}));

    SideLine single;
    single.samples = {9, 8};
    // A line with neither flag puts the plot in single-channel mode and lands in channel 1 of the
    // next slot, because the ping-pong pair has already scrolled.
    pane.SidescanClientData(single.build().view());
    EXPECT_EQ(rig.scrolls, 2);
    EXPECT_TRUE(rig.plot.SingleChan());
    EXPECT_EQ(recordBytes(rig.plot.Record(1, (slot + 1) % rig.plot.NLines())), (std::vector<uint8_t>{9, 8}));

    // Cut short (its N no longer reaches the end), or no head data at all: nothing happens.
    TConMsg cut = single.build();
    // Raising N by ten makes the header claim more samples than the message carries.
    cut.setU16(HeadData::N, uint16_t(cut.u16(HeadData::N) + 10));
    // An alive message carries no head data, so it is refused as well.
    const TConMsg alive = HeadFixture::fromHead(mtAlive, {0, 0, 0, 0, 0, 0, 0, 0}, SeqSingle, SidescanHeadNode);
    // Each refused message must leave both the scroll count and LineIdx where they were.
    for (const TConMsg& m : {cut, alive}) {
        const int idx = rig.plot.LineIdx();
        pane.SidescanClientData(m.view());
        EXPECT_EQ(rig.scrolls, 2);
        EXPECT_EQ(rig.plot.LineIdx(), idx);
    }
}

// rig.deliver sends the line through the exchange, so this checks the route rather than the direct
// call.
TEST(SidescanPane, HeadLinesThroughTheExchangeReachThePlot)
{
    SidescanRig rig;
    rig.start();
    SideLine l;
    l.interleaved = true;
    l.samples = {10, 200, 11, 201};
    rig.deliver(HeadFixture::bbUser(0, 0, 0, SidescanHeadNode));   // the head takes lines once it knows the board
    rig.deliver(l.build());
    EXPECT_EQ(rig.scrolls, 1);
}

// The splitter takes each channel's levels from the head client, not from the line; SetAdLowSpan's
// arguments are low, span and channel.
TEST(SidescanPane, SplitChannelsCarryTheHeadsLevelsOfEachSide)
{
    SidescanRig rig;
    PaneT& pane = rig.start();
    TConSidescan& s = pane.SidescanClient();
    s.SetAdLowSpan(20, 90, 0);
    s.SetAdLowSpan(35, 60, 1);
    // The splitter's arrays are checked after ApplyChannelLevels, which copies the client's two
    // channel levels across.
    pane.ApplyChannelLevels();
    EXPECT_EQ(pane.Splitter().AdLow, (std::array<uint8_t, 2>{20, 35}));
    EXPECT_EQ(pane.Splitter().AdSpan, (std::array<uint8_t, 2>{90, 60}));

    SideLine l;
    l.interleaved = true;
    // The line's own AdLow 1 and AdSpan 2 differ from both channels' levels, so the checks below
    // show which source each half takes.
    l.adLow = 1;
    l.adSpan = 2;
    l.samples = {10, 200, 11, 201};
    pane.SidescanClientData(l.build().view());
    for (int c = 0; c < 2; ++c) {
        // GetChannel returns one split half as a message view, and its AdLow/AdSpan are that
        // channel's: 20/90 for channel 0 and 35/60 for channel 1.
        const TConMsgView half = pane.Splitter().GetChannel(c);
        EXPECT_EQ(half.u8(HeadData::AdLow), c == 0 ? 20 : 35) << "channel " << c;
        EXPECT_EQ(half.u8(HeadData::AdSpan), c == 0 ? 90 : 60) << "channel " << c;
    }
}

TEST(SidescanPane, KeysLookLeftRightOrBothWaysAndStepTheResolution)
{
    SidescanRig rig;
    PaneT& pane = rig.start();
    TConSidescan& s = pane.SidescanClient();
    // Each case holds the key pressed, the scan direction expected before it (from) and the
    // direction expected after it (dir).
    struct Case
    {
        uint8_t key;
        int from, dir;
    };
    // Traced: key 0 turns 0 into 90, key 2 turns 90 into 270, key 1 turns 270 into 0, key 3 turns
    // 90 into 0 and key 4 turns 270 into 0; each from is the previous dir, so the order of the
    // cases matters.
    for (const Case& c : {Case{0, 0, 90}, Case{2, 90, 270}, Case{1, 270, 0}, Case{0, 0, 90}, Case{3, 90, 0},
                          Case{2, 0, 270}, Case{4, 270, 0}}) {
        // An ASSERT stops the loop at the first wrong start, because every later case depends on
        // the direction the earlier ones left.
        ASSERT_EQ(s.GetScanDir(), c.from) << "key " << int(c.key);
        pane.VuskKey(c.key);
        EXPECT_EQ(s.GetScanDir(), c.dir) << "key " << int(c.key);
    }

    TIntProp* res = s.Resolution();
    // Starting from 0, key 7 steps the resolution to 1, 2 and 3, and the fourth press wraps it
    // back to 0.
    res->SetValue(0);
    for (int expected : {1, 2, 3, 0}) {
        pane.VuskKey(7);
        EXPECT_EQ(res->GetValue(), expected);
    }
    const int dir = s.GetScanDir();
    // These keys must change neither the scan direction nor the resolution.
    for (uint8_t k : {5, 6, 8, 11})
        pane.VuskKey(k);
    EXPECT_EQ(s.GetScanDir(), dir);
    EXPECT_EQ(res->GetValue(), 0);
}

// A key shows the panel and starts a hold of three ticks; a tick with the second argument true
// does not count, so after four ticks the panel is still shown and the fifth hides it.
TEST(SidescanPane, KeysAndKnobsShowThePanelForThreeTicks)
{
    SidescanRig rig;
    PaneT& pane = rig.start();
    pane.VuskKey(7);
    EXPECT_TRUE(rig.view.VuskPanelShown);
    pane.Tick(false, false);
    pane.Tick(false, true);   // over the panel: the hold waits
    pane.Tick(false, false);
    EXPECT_TRUE(rig.view.VuskPanelShown);
    pane.Tick(false, false);
    EXPECT_FALSE(rig.view.VuskPanelShown);
    // A true first argument shows the panel again with no key.
    pane.Tick(true, false);   // the mouse over a head control
    EXPECT_TRUE(rig.view.VuskPanelShown);
}

// Each aux text is shown formatted and also passed to the command clients raw, with its node, as
// the view's Aux list records.
TEST(SidescanPane, AuxValuesShowForTenTicksAndGoToTheCommandClients)
{
    SidescanRig rig;
    rig.start();
    rig.deliver(sidescanAux("12.5M"));
    // "12.5M" is shown with three decimals and a lower-case unit.
    EXPECT_EQ(rig.view.AuxText, QStringLiteral("12.500m"));
    EXPECT_TRUE(rig.view.AuxShown);
    ASSERT_EQ(rig.view.Aux.size(), 1u);
    EXPECT_EQ(rig.view.Aux[0].Node, SidescanHeadNode);
    EXPECT_EQ(rig.view.Aux[0].Text, QStringLiteral("12.5M"));

    // From the RMC sentence only its 123.4 field is shown, with a degree sign.
    rig.deliver(sidescanAux("$GPRMC,1,A,5000.0,N,00100.0,W,3.0,123.4,010124,,"));
    EXPECT_EQ(rig.view.AuxText, QStringLiteral("123.4\u00B0"));

    rig.deliver(sidescanAux("hello"));   // nothing to show: the hold runs on
    // The hold counts from the RMC value, since "hello" shows nothing: nine ticks leave the value
    // shown and the tenth hides it.
    for (int i = 0; i < 9; ++i)
        rig.pane->Tick(false, false);
    EXPECT_TRUE(rig.view.AuxShown);
    rig.pane->Tick(false, false);
    EXPECT_FALSE(rig.view.AuxShown);
}

TEST(SidescanPane, PopupMenuItemsFollowTheirOwnersEnableFlags)
{
    SidescanRig rig;
    // The three flags are written before start, so start reads them and hides the Display, Plotter
    // and AppSetup items.
    rig.reg.WriteBool(SidescanAppKey, QStringLiteral("DisplayFormEnable"), false);
    rig.reg.WriteBool(SidescanAppKey, QStringLiteral("PrinterFormEnable"), false);
    rig.reg.WriteBool(SidescanAppKey, QStringLiteral("AppSetupFormEnable"), false);
    PaneT& pane = rig.start();
    for (int i = 0; i < PaneT::PopupItemCount; ++i) {
        const auto item = PaneT::TPopupItem(i);
        const bool hidden = item == PaneT::pmDisplay || item == PaneT::pmPlotter || item == PaneT::pmAppSetup;
        EXPECT_EQ(pane.ItemShown(item), !hidden) << PaneT::PopupCaptions[size_t(i)];
        // No item starts checked.
        EXPECT_FALSE(pane.ItemDown(item)) << PaneT::PopupCaptions[size_t(i)];
    }
    // The flags live with the popups' owners: plot, printer, head.
    pane.SetFormEnabled(QStringLiteral("CursorFormEnable"), false);
    pane.SetFormEnabled(QStringLiteral("SidescanSetupFormEnable"), false);
    pane.SetFormEnabled(QStringLiteral("PrinterFormEnable"), true);
    // Each flag lands on its owner: CursorFormEnable on the plot's cursor slot,
    // SidescanSetupFormEnable on the head client's setup slot, PrinterFormEnable on the printer;
    // ItemShown reads them back from there.
    EXPECT_FALSE(rig.plot.PopupSlot(TSidePlot::spCursor).Enable);
    EXPECT_FALSE(pane.SidescanClient().PopupSlot(TConSidescan::ssSetup).Enable);
    EXPECT_TRUE(pane.Printer().PrinterFormEnable());
    EXPECT_FALSE(pane.ItemShown(PaneT::pmCursor));
    EXPECT_TRUE(pane.ItemShown(PaneT::pmPlotter));
    // An unknown flag name reads as false.
    EXPECT_FALSE(pane.FormEnabled(QStringLiteral("NoSuchFormEnable")));
}

TEST(SidescanPane, SettingsRoundTripAndServiceModeKeepsTheAppSetupFlag)
{
    {
        SidescanRig rig;
        // Values stored before start are read by start: the bar width goes to the view, the hints
        // to the pane, RemoteGhost to the head client and the AppSetup flag to the pane.
        rig.reg.WriteInteger(SidescanAppKey, QStringLiteral("ColBarWidth"), 12);
        rig.reg.WriteBool(SidescanAppKey, QStringLiteral("ShowHints"), false);
        rig.reg.WriteBool(SidescanAppKey, QStringLiteral("RemoteGhost"), true);
        rig.reg.WriteBool(SidescanAppKey, QStringLiteral("AppSetupFormEnable"), false);
        PaneT& pane = rig.start();
        EXPECT_EQ(rig.view.BarWidth, 12);
        EXPECT_FALSE(pane.ShowHints);
        EXPECT_TRUE(pane.SidescanClient().RemoteGhost);
        EXPECT_FALSE(pane.AppSetupFormEnable);
        // The values are changed after loading, so the save is shown to write what is current
        // rather than what was read.
        rig.view.BarWidth = 14;
        pane.AppSetupFormPosn = QPoint(7, 9);
        pane.SaveSettings();
        EXPECT_EQ(rig.reg.ReadInteger(SidescanAppKey, QStringLiteral("ColBarWidth"), 0), 14);
        EXPECT_EQ(rig.reg.ReadPoint(SidescanAppKey, QStringLiteral("AppSetupFormPosn"), QPoint()), QPoint(7, 9));
        EXPECT_FALSE(rig.reg.ReadBool(SidescanAppKey, QStringLiteral("ShowHints"), true));
        // SaveSettings also writes the plot's and the printer's values under the same key, and
        // printer-wide ones under "Printers".
        EXPECT_TRUE(rig.reg.ValueExists(SidescanAppKey, QStringLiteral("GridOn"))) << "the plot's settings";
        EXPECT_TRUE(rig.reg.ValueExists(SidescanAppKey, QStringLiteral("AldenOn"))) << "the printer's settings";
        EXPECT_TRUE(rig.reg.ValueExists(QStringLiteral("Printers"), QStringLiteral("TPOpMode")));
    }
    {
        // Service mode: the item is always offered and its stored flag is left alone.
        SidescanRig rig;
        // Service mode is set before start, so the pane starts already in it.
        rig.globals.SetServiceMode(true);
        rig.reg.WriteBool(SidescanAppKey, QStringLiteral("AppSetupFormEnable"), false);
        PaneT& pane = rig.start();
        EXPECT_TRUE(pane.ItemShown(PaneT::pmAppSetup));
        pane.SaveSettings();
        // The stored false is still there after the save.
        EXPECT_FALSE(rig.reg.ReadBool(SidescanAppKey, QStringLiteral("AppSetupFormEnable"), true));
    }
    {
        // A replay writes nothing back.
        SidescanRig rig;
        // Replaying is set before start; the checks below look for the key's absence, not a value.
        rig.view.Replaying = true;
        PaneT& pane = rig.start();
        rig.view.BarWidth = 20;
        pane.SaveSettings();
        EXPECT_FALSE(rig.reg.ValueExists(SidescanAppKey, QStringLiteral("ColBarWidth")));
    }
}

// The alive message is logged with text naming the head's node.
TEST(SidescanPane, HeadEventsReportTheirNode)
{
    SidescanRig rig;
    rig.start();
    rig.deliver(HeadFixture::fromHead(mtAlive, {0, 0, 0, 0, 0, 0, 0, 0}, SeqSingle, SidescanHeadNode));
    EXPECT_TRUE(rig.view.Messages.contains(QStringLiteral("Alive From Head 30"))) << rig.view.Messages.join('|').toStdString();
}

// A command client sets a 600-character event text (op 77) while the recorder runs: the event
// line goes out all 255, the text's rows follow clipped to the line, and nothing is written
// outside the recorder's buffer (the sanitizer watches).
TEST(SidescanPane, ARemoteEventTextWiderThanTheRecorderLineIsClipped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file sink is registered before the registry names it as the recorder service and start
    // reads that name.
    RecorderFileSink::Register();
    SidescanRig rig;
    const QString printers = QStringLiteral("Printers");
    rig.reg.WriteString(printers, QStringLiteral("RecorderService"), RecorderFileSink::ServiceName());
    rig.reg.WriteString(printers, QStringLiteral("RecorderFolder"), folder.path());
    // Events on, their line and their text, with the type set to remote text, make the plot mark
    // events with the text set from outside.
    for (const char* flag : {"EventOn", "EventLineOn", "EventTextOn"})
        rig.reg.WriteBool(SidescanAppKey, QLatin1String(flag), true);
    rig.reg.WriteInteger(SidescanAppKey, QStringLiteral("EventType"), etTxtRemote);
    PaneT& pane = rig.start();
    std::vector<SidescanRecorder::TLine> sent;
    // The rig's scroll counter is kept and wrapped, so after each scroll, while the printer is
    // enabled, its current line is also captured; sent then holds one line per scroll.
    const TSideNotifyEvent counting = rig.plot.OnScroll;
    rig.plot.OnScroll = [&](TSidePlot* p) {
        counting(p);
        if (pane.Printer().Enabled())
            sent.push_back(pane.Printer().Line());
    };
    pane.Printer().SetEnabled(true);
    // The printer's status is printed if enabling fails.
    ASSERT_TRUE(pane.Printer().Enabled()) << pane.Printer().Status().toStdString();

    TAppCommsServerSocket server;
    // The handler puts the text into the globals, which the plot's EventText is then expected to
    // match.
    server.OnSetEventStr = [&](TAppCommsServerSocket*, const QString& Text) { rig.globals.SetEventStr(Text); };
    // Port 0 is set, and the client is pointed at the port actually listened on, read back through
    // ListeningPort.
    server.SetPort(0);
    ASSERT_TRUE(server.Open());
    TestSupport::TcpTestClient client(server.ListeningPort());
    ASSERT_TRUE(client.waitConnected());
    const QByteArray text(600, 'W');
    // The packet is a three-byte header, a little-endian 16-bit total length and then op 77,
    // followed by the text and a closing zero; here the length is 3 + 600 + 1 = 604.
    QByteArray packet(3, 0);
    LE::put16(reinterpret_cast<uint8_t*>(packet.data()), uint16_t(3 + text.size() + 1));
    packet[2] = char(77);
    client.sendCommand(packet + text + QByteArray(1, '\0'));
    // Events are pumped until the globals hold all 600 characters; if that never happens, the test
    // fails.
    ASSERT_TRUE(TestSupport::runUntil([&] { return rig.globals.EventStr().size() == text.size(); }));
    EXPECT_EQ(rig.plot.EventText(), QString::fromLatin1(text));

    SideLine l;
    // Every sample is 90, not 255, so the 255 bytes counted below belong to the event marks.
    l.samples = std::vector<uint8_t>(64, 90);
    for (int i = 0; i < 30; ++i) {
        l.time = SideLineFixture::dayTime(12, 0, 10, i * 10);   // an interval mark at :10
        pane.SidescanClientData(l.build().view());
    }
    // One captured line per scroll, and at least two: the event line and text rows.
    ASSERT_EQ(int(sent.size()), rig.scrolls);
    ASSERT_GE(sent.size(), 2u);
    // The first captured line is the event line, with all LineBytes set to 255.
    EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), 255), SidescanRecorder::LineBytes) << "the event line";
    int textBytes = 0;
    // The lines after it must carry some 255 bytes from the text's rows.
    for (size_t i = 1; i < sent.size(); ++i)
        textBytes += int(std::count(sent[i].begin(), sent[i].end(), 255));
    EXPECT_GT(textBytes, 0) << "the text's rows follow the event line";
    // The image file is read after the printer is switched off, and its height must equal the
    // number of lines sent.
    pane.Printer().SetEnabled(false);
    const QImage pgm(RecorderFileSink::ImagePath());
    EXPECT_EQ(pgm.height(), int(sent.size()));
}

// The waterfall's window: the plot takes its size, a line repaints only the rows it changed
// until a scroll, which repaints the window; the mouse reaches the plot's cursor.
TEST(SidescanPane, PlotWindowFollowsItsSizeRepaintsWhatChangedAndHandsTheMouseIn)
{
    // Collects every region handed to paintEvent, so the test can tell a one-row repaint from a
    // repaint of the whole window.
    struct CountingWidget : TSidePlotWidget
    {
        using TSidePlotWidget::TSidePlotWidget;
        QRegion painted;
        void paintEvent(QPaintEvent* e) override
        {
            // The region is added before the base class paints.
            painted += e->region();
            TSidePlotWidget::paintEvent(e);
        }
    };
    CountingWidget w;
    w.resize(60, 40);
    w.show();
    // Pending events are processed so the show and resize reach the widget and the plot takes the
    // 60×40 size.
    QCoreApplication::processEvents();
    TSidePlot& plot = *w.Plot();
    EXPECT_EQ(plot.ClientWidth(), 60);
    EXPECT_EQ(plot.ClientHeight(), 40);
    EXPECT_EQ(plot.View != nullptr, true);

    // A left ping-pong line is painted but does not scroll: only its row is repainted.
    w.painted = QRegion();
    SideLine left;
    left.pingPong = true;
    left.right = false;
    // AddLine returns true when it takes the line.
    ASSERT_TRUE(plot.AddLine(left.build().view()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.painted.isEmpty());
    // A bounding box lower than the 40-pixel window means only part was repainted.
    EXPECT_LT(w.painted.boundingRect().height(), 40) << "a row, not the window";

    // The shown pixels are the plot's, in the scheme's colours.
    const QImage shot = w.grab().toImage();
    const int x = 5, y = 20;
    // The bitmap holds one palette index per pixel, so the index at (5, 20) is at row 20 ×
    // BytesPerLine + 5; only the RGB bits of the shown pixel and the palette entry are compared.
    const uint8_t index = plot.Bitmap().GetBits()[y * plot.Bitmap().BytesPerLine() + x];
    EXPECT_EQ(shot.pixel(x, y) & 0xFFFFFF, plot.Palette()[index] & 0xFFFFFF);

    // A move with no buttons pressed at (12, 7) must reach the plot as its cursor position.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), QPointF(12, 7), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_EQ(plot.CursorPos(), QPoint(12, 7));
}

// --- the form, offscreen ---------------------------------------------------------------------------

TEST(SidescanPane, FormShowsTheWaterfallBetweenItsBarsAndOffersItsMenu)
{
    // The app is registered before the form is opened.
    RegisterSidescanApp();
    SidescanRig rig;
    TbaSidescanForm& f = rig.openForm();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Basic Sidescan"));
    EXPECT_EQ(f.PlotWidget().Plot(), &f.Plot());
    // The left bar lies left of the waterfall's window and the right bar right of it.
    EXPECT_LT(f.ColBarL()->x(), f.PlotWidget().x());
    EXPECT_GT(f.ColBarR()->x(), f.PlotWidget().x());
    EXPECT_EQ(f.ColBarL()->width(), TSidescanPane::DefaultColBarWidth);
    EXPECT_EQ(f.Plot().ClientWidth(), f.PlotWidget().width()) << "the plot follows its window";
    // Screen bins are half the form's width, capped at MaxScreenBins; a form 600 wide gives 300
    // unless the cap is lower.
    EXPECT_EQ(f.Pane().SidescanClient().ScreenBins(), std::min(f.width() / 2, int(TConSonar::MaxScreenBins)));

    // Visibility is read after UpdatePopupMenu, the call that sets each item from its flags.
    f.UpdatePopupMenu();
    QStringList shown;
    for (QAction* a : f.PopupMenu()->actions())
        if (a->isVisible())
            shown << a->text();
    // With default flags, eight items show, in this order.
    EXPECT_EQ(shown, QStringList({"Cursor", "Display", "Position", "Setup", "Plotter", "Sidescan", "Config",
                                  "AppSetup"}));

    // Display from the menu: the plot's popup opens in the waterfall's window.
    f.PopupItem(TSidescanPane::pmDisplay)->trigger();
    ASSERT_TRUE(f.Plot().DisplayFormVisible());
    // The popup's parent is the waterfall's window, not the form.
    EXPECT_EQ(f.Plot().PopupSlot(TSidePlot::spDisplay).Form()->parentWidget(), &f.PlotWidget());
    f.UpdatePopupMenu();
    // The item's check mark follows the popup's visibility, and a second trigger closes the popup.
    EXPECT_TRUE(f.PopupItem(TSidescanPane::pmDisplay)->isChecked());
    f.PopupItem(TSidescanPane::pmDisplay)->trigger();
    EXPECT_FALSE(f.Plot().DisplayFormVisible());
}

TEST(SidescanPane, FormAuxItemAndAppSetupPopupWriteBackTheFlags)
{
    RegisterSidescanApp();
    SidescanRig rig;
    rig.globals.SetServiceMode(true);
    TbaSidescanForm& f = rig.openForm();
    // The aux item stays hidden until an aux value arrives.
    EXPECT_FALSE(f.AuxItem()->isVisible());
    rig.deliver(sidescanAux("3.25M"));
    EXPECT_TRUE(f.AuxItem()->isVisible());

    // The AppSetup popup is opened with service mode on, so its visibility box is enabled.
    f.ToggleAppSetupForm();
    TfrmPopupSidescanAppSetup* a = f.AppSetupForm();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->MenuVisibility()->isEnabled()) << "service mode";
    QCheckBox* plotter = a->Box(QStringLiteral("chkPlotter"));
    ASSERT_NE(plotter, nullptr);
    EXPECT_TRUE(plotter->isChecked());
    // The boxes are changed and the popup is deleted; the printer and pane flags are checked only
    // after the delete, which writes the boxes back.
    plotter->setChecked(false);
    a->Box(QStringLiteral("chkHints"))->setChecked(false);
    delete a;
    EXPECT_FALSE(f.Pane().Printer().PrinterFormEnable());
    EXPECT_FALSE(f.Pane().ShowHints);
    f.UpdatePopupMenu();
    // Once the printer's flag is off, the refreshed menu hides the Plotter item.
    EXPECT_FALSE(f.PopupItem(TSidescanPane::pmPlotter)->isVisible());
}

TEST(SidescanPane, FormColourBarChangesReachTheNextSplitLine)
{
    RegisterSidescanApp();
    SidescanRig rig;
    TbaSidescanForm& f = rig.openForm();
    TConSidescan& s = f.Pane().SidescanClient();
    const int low = s.GetAdLow(0);
    // A span certain to differ from the current one: 77, or 78 if it is already 77.
    const int span = s.GetAdSpan(0) == 77 ? 78 : 77;
    // Scrolling the left bar sets channel 0's levels in the head client and in the splitter at
    // once.
    f.ColBarL()->Scroll(low, span);
    EXPECT_EQ(s.GetAdSpan(0), span) << "the left bar edits the left channel";
    EXPECT_EQ(f.Pane().Splitter().AdSpan[0], span);
    // The right bar edits channel 1 the same way.
    f.ColBarR()->Scroll(s.GetAdLow(1), 33);
    EXPECT_EQ(f.Pane().Splitter().AdSpan[1], 33);

    SideLine l;
    l.interleaved = true;
    l.samples = {10, 200, 11, 201};
    // The next interleaved line's halves carry the spans set from the bars.
    f.Pane().SidescanClientData(l.build().view());
    EXPECT_EQ(f.Pane().Splitter().GetChannel(0).u8(HeadData::AdSpan), span);
    EXPECT_EQ(f.Pane().Splitter().GetChannel(1).u8(HeadData::AdSpan), 33);
}

} // namespace SidescanPaneTest
