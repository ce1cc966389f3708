// The Sidescan application's main road end to end: the simulated sidescan head on the simulated
// card (the shipped default settings) through the card group and the main exchange to a Sidescan
// pane's controller and waterfall, and into a log; ping-pong and interleaved lines; the log
// replayed into a new pane; and the recorder output on the file sink.

#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/sidescan_form.h"
#include "instruments/sidescan/sidescan_printer.h"
#include "sensors/con_globals.h"

#include "core/byte_order.h"
#include "core/sonar_processor.h"
#include "sim/recorder_file_sink.h"
#include "sim/sidescan_scene.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace SidescanMainRoadTest {

using TestSupport::pumpUntil;

const QString SsRoadAppKey = QStringLiteral("Apps\\Sidescan\\Sidescan");
const QString SsRoadHeadKey = QStringLiteral("Heads\\Sidescan");
constexpr int SsRoadWidth = 300, SsRoadHeight = 240;

// A Sidescan pane, offscreen at a fixed size, made as the shell makes one; it keeps every line
// the head raised and counts the waterfall's scrolls.
struct SsRoadPane
{
    std::unique_ptr<TbaSidescanForm> form;
    std::vector<QByteArray> lines;
    int scrolls = 0;
    std::function<void()> afterScroll;

    SsRoadPane(TestSupport::CardRoad& Road, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = std::make_unique<TbaSidescanForm>(
            TAppFormArgs{nullptr, &Road.reg, SsRoadAppKey, QStringLiteral("Sidescan"), Replaying},
            Road.parts(Ex, Globals));
        form->resize(SsRoadWidth, SsRoadHeight);
        form->show();
        TConSidescan& s = pane().SidescanClient();
        auto prev = s.OnData;
        s.OnData = [this, prev](TConHead* h, TNodes nd, const TConMsgView& m) {
            lines.emplace_back(reinterpret_cast<const char*>(m.data()), m.Length());
            prev(h, nd, m);
        };
        auto scroll = plot().OnScroll;
        plot().OnScroll = [this, scroll](TSidePlot* p) {
            ++scrolls;
            scroll(p);
            if (afterScroll)
                afterScroll();
        };
    }

    TSidescanPane& pane() { return form->Pane(); }
    TSidePlot& plot() { return form->Plot(); }
    QByteArray picture()
    {
        TV4Bitmap& bmp = plot().Bitmap();
        return {reinterpret_cast<const char*>(bmp.GetBits()), bmp.BytesPerLine() * bmp.Height()};
    }
    const uint8_t* row(int y) { return plot().Bitmap().GetBits() + y * plot().Bitmap().BytesPerLine(); }
    static uint16_t word(const QByteArray& l, int At)
    {
        return LE::get16(reinterpret_cast<const uint8_t*>(l.constData()) + At);
    }
    static uint16_t control(const QByteArray& l) { return word(l, HeadData::Control); }
    static uint16_t bearing(const QByteArray& l) { return word(l, HeadData::Bearing); }
    // Lines whose control word has Bits, and (Right) a starboard bearing.
    int count(uint16_t Bits, bool RightOnly) const
    {
        int n = 0;
        for (const QByteArray& l : lines)
            n += (control(l) & Bits) == Bits && (!RightOnly || bearing(l) >= 3200);
        return n;
    }
};

class SidescanMainRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    std::vector<std::unique_ptr<SsRoadPane>> panes;
    TNodes SsRoadNode = 0;

    SidescanMainRoad()
    {
        // The detections' two-way times become ranges with the simulated water's speed.
        globals.SetVOS(TSidescanScene::SoundSpeed);
        TRegistryCtrl& reg = road.reg;
        SsRoadNode = TNodes(reg.ReadInteger(QStringLiteral("Comms"), QStringLiteral("SimSidescanNode"), 0));
        EXPECT_NE(SsRoadNode, 0) << "the shipped settings carry a simulated sidescan head";
        EXPECT_EQ(reg.ReadInteger(SsRoadHeadKey, QStringLiteral("Node"), 0), SsRoadNode);
        EXPECT_EQ(reg.ReadString(SsRoadAppKey, QStringLiteral("Head"), QString()), QStringLiteral("Sidescan"));
        // Every detection drawn, no annotations (their times would hide the rows looked at).
        reg.WriteInteger(SsRoadAppKey, QStringLiteral("NDetectsToPlot"), -1);
        reg.WriteBool(SsRoadAppKey, QStringLiteral("EventOn"), false);
    }
    ~SidescanMainRoad() override { panes.clear(); }

    SsRoadPane& open(TBasicConExchange& Ex, bool Replaying)
    {
        panes.push_back(std::make_unique<SsRoadPane>(road, Ex, globals, Replaying));
        return *panes.back();
    }

    // A live pane on the road, the head drawing; logging when LogName is given.
    SsRoadPane& startLive(const QString& LogName, bool Interleave)
    {
        RegisterSidescanApp();
        road.start();
        EXPECT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
        if (Interleave) {
            road.card().WithHead(SsRoadNode, [](TSimHead& h) {
                // A sonar board (type 1) that samples both sides at once; the controller's block
                // makes it a sidescan head again.
                h.SetHeadType(1);
                TUserCfg c = h.UserCfg();
                c.Bytes[72] = 1;
                h.SetUserCfg(c);
            });
        }
        if (!LogName.isEmpty()) {
            EXPECT_TRUE(road.logger->LogOnFile(road.logDir.filePath(LogName)));
        }
        SsRoadPane& f = open(road.main, false);
        EXPECT_TRUE(pumpUntil([&] { return f.pane().SidescanClient().CanSend() && f.scrolls > 3; }, 10000))
            << "the head comes alive and draws within 10 s: " << f.scrolls;
        return f;
    }
};

// Row 1 shows the newest complete ping (row 0 is the slot the next one fills): the left half
// carries the left line mirrored (range growing from the centre to the left edge), the right
// half the right line; both show echo levels, and each side's first detection (the seabed)
// lies that far out from the centre on its own side.
void expectMirroredRow(SsRoadPane& f, double Vos, bool RightDetects, const char* what)
{
    TSidePlot& plot = f.plot();
    const int w = plot.ClientWidth(), half = w / 2;
    const uint8_t* r = f.row(1);
    int echoesL = 0, echoesR = 0;
    for (int x = 0; x < w; ++x) {
        const int v = r[x] & 0x7F;
        const bool echo = v >= SideColour::FirstEcho && v <= SideColour::LastEcho;
        (x < half ? echoesL : echoesR) += echo;
    }
    EXPECT_GT(echoesL, half / 2) << what << ": echoes in the left half";
    EXPECT_GT(echoesR, half / 2) << what << ": echoes in the right half";

    const int slot = (plot.LineIdx() + plot.NLines() - 1) % plot.NLines();
    for (int c = 0; c < (RightDetects ? 2 : 1); ++c) {
        const TPixInfo& rec = plot.Record(c, slot);
        ASSERT_GT(rec.NDetects, 0) << what << ": channel " << c << " has the seabed's detection";
        const double metres = rec.Detects[0] * Vos / 2000000.0 * 0.64;
        const int p = int(std::nearbyint(metres * plot.StripLen() / rec.Range));
        ASSERT_LT(p, plot.StripLen());
        const int x = c == 0 ? half - p : half + p;
        EXPECT_EQ(r[x] & 0x7F, SideColour::Detection) << what << ": channel " << c << " at " << p << " from the centre";
    }
}

TEST_F(SidescanMainRoad, PingPongAndInterleavedDrawOneRowPerPingLogEveryLineAndReplayTheSamePicture)
{
    SsRoadPane& f = startLive(QStringLiteral("sidescan"), true);
    TConSidescan& s = f.pane().SidescanClient();
    const uint16_t pingPong = HeadData::CtlSplit, interleaved = HeadData::CtlTwoChannels;

    // Ping-pong: a row per right line, left mirrored left of the centre, detections marked.
    EXPECT_EQ(f.scrolls, f.count(pingPong, true));
    EXPECT_FALSE(f.plot().SingleChan());
    expectMirroredRow(f, globals.VOS(), true, "ping-pong");

    // Interleaved: each line comes apart into its two sides and makes one row.
    ASSERT_TRUE(s.CanInterleave) << "the simulated board samples both sides at once";
    s.SetInterleaved(true);
    const int before = f.scrolls, pingPongLines = f.count(pingPong, true);
    ASSERT_TRUE(pumpUntil([&] { return f.count(interleaved, false) > 3; }, 10000)) << "interleaved lines";
    road.group->SetActive(false);   // the head is cut off first: closing the log lets events run
    EXPECT_EQ(f.scrolls - before, f.count(interleaved, false) + f.count(pingPong, true) - pingPongLines);
    expectMirroredRow(f, globals.VOS(), false, "interleaved");

    const QString logFile = road.logger->FileName();
    road.logger->LogOff();
    const std::vector<QByteArray> live = f.lines;
    const QByteArray picture = f.picture();

    // The log holds every line once; replayed into a new pane it draws the same waterfall.
    SsRoadPane* r = nullptr;
    ASSERT_TRUE(road.replay(logFile, [&] { r = &open(road.replayEx, true); }));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lines.size(), live.size());
    EXPECT_TRUE(r->lines == live) << "a line missing from the log, logged twice or changed";
    EXPECT_EQ(r->scrolls, f.scrolls);
    EXPECT_TRUE(r->picture() == picture) << "the replayed waterfall differs from the live one";
}

// The recorder on the file sink: one PGM row per scroll for "EPC", equal to the plot's printer
// line; "Alden" (OpMode 0, LineRepeat 3) four inverted rows per scroll.
TEST_F(SidescanMainRoad, RecorderWritesEachScrolledLineToTheFileSink)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecorderFileSink::Register();
    road.reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderService"), RecorderFileSink::ServiceName());
    road.reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderFolder"), folder.path());
    road.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), 3);
    road.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPOpMode"), 0);
    SsRoadPane& f = startLive(QString(), false);
    TSidescanPrinter& printer = f.pane().Printer();

    for (const bool alden : {false, true}) {
        SCOPED_TRACE(alden ? "Alden" : "EPC");
        printer.SetAldenOn(alden);
        std::vector<SidescanRecorder::TLine> sent;
        f.afterScroll = [&] {
            if (printer.Enabled())
                sent.push_back(printer.Line());
        };
        printer.SetEnabled(true);
        ASSERT_TRUE(printer.Enabled()) << printer.Status().toStdString();
        ASSERT_TRUE(pumpUntil([&] { return sent.size() >= 5; }, 10000));
        printer.SetEnabled(false);
        f.afterScroll = nullptr;

        QImage pgm(RecorderFileSink::ImagePath());
        ASSERT_FALSE(pgm.isNull()) << RecorderFileSink::ImagePath().toStdString();
        pgm = pgm.convertToFormat(QImage::Format_Grayscale8);
        const int repeat = alden ? 4 : 1;
        ASSERT_EQ(pgm.width(), SidescanRecorder::LineBytes);
        ASSERT_EQ(pgm.height(), int(sent.size()) * repeat);
        for (size_t i = 0; i < sent.size(); ++i)
            for (int k = 0; k < repeat; ++k) {
                const uchar* row = pgm.constScanLine(int(i) * repeat + k);
                int differ = 0;
                for (int x = 0; x < SidescanRecorder::LineBytes; ++x)
                    differ += row[x] != (alden ? 255 - sent[i][size_t(x)] : sent[i][size_t(x)]);
                EXPECT_EQ(differ, 0) << "line " << i << " copy " << k;
            }
    }
}

} // namespace SidescanMainRoadTest
