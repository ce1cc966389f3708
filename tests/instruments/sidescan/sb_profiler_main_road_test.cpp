// The SB profiler's main road: the simulated sub-bottom head on the simulated card (the shipped
// default settings) through the card group and the main exchange to an SB profiler pane's head
// controller, both waterfalls and echo strips, the altitude read-out, the zoom bar and the
// recorder's file sink.

#include "instruments/sidescan/sb_profiler_form.h"
#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/sidescan_printer.h"
#include "instruments/sidescan/sonar_echo_plotter.h"
#include "sensors/con_globals.h"
#include "sim/recorder_file_sink.h"
#include "sim/sidescan_scene.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "support/card_road.h"
#include "support/pump.h"
#include "widgets/img_panel.h"

#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace SBProfilerMainRoadTest {

using TestSupport::pumpUntil;
namespace HD = HeadData;

const QString SbRoadAppKey = QStringLiteral("Apps\\SB Profiler\\SB Profiler");

// One line as the pane's controller raised it, and what the pane showed after it.
struct SbRoadLine
{
    QByteArray bytes;
    bool unchanged = false;   // the message, after the pane handled it
    QString altitude;
    int zoomMax = 0;
};

class SBProfilerMainRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    QTemporaryDir recorderDir;
    TNodes node = 0;
    std::unique_ptr<TbaSBProfilerForm> form;
    std::vector<SbRoadLine> lines;
    QStringList scrolls;   // "HF" / "LF", in the order the plots scrolled

    SBProfilerMainRoad()
    {
        globals.SetVOS(TSidescanScene::SoundSpeed);
        TRegistryCtrl& reg = road.reg;
        // The shipped settings carry the sub-bottom head and its application.
        node = TNodes(reg.ReadInteger(QStringLiteral("Comms"), QStringLiteral("SimSBProfilerNode"), 0));
        EXPECT_NE(node, 0);
        EXPECT_EQ(reg.ReadString(SbRoadAppKey, QStringLiteral("Head"), QString()), QStringLiteral("SBProfiler"));
        reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderService"), QStringLiteral("File"));
        reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderFolder"), recorderDir.path());
        RecorderFileSink::Register();
        RecorderFileSink::SetFolder(recorderDir.path());
    }
    ~SBProfilerMainRoad() override { form.reset(); }

    // MuxBoard: the head's board may interleave its channels, else the controller keeps the
    // head in ping-pong.
    TbaSBProfilerForm& open(bool MuxBoard = true)
    {
        road.start();
        EXPECT_NE(road.group->SimCard(), nullptr);
        // A sonar board that samples both channels through the multiplexer says so in its
        // configuration; without it the controller falls back to ping-pong.
        road.card().WithHead(node, [MuxBoard](TSimHead& h) {
            h.SetVersionWord((h.VersionWord() & ~0xF00u) | 0x100u);
            TUserCfg c = h.UserCfg();
            c.Bytes[72] = MuxBoard ? 1 : 0;
            h.SetUserCfg(c);
        });
        form = std::make_unique<TbaSBProfilerForm>(
            TAppFormArgs{nullptr, &road.reg, SbRoadAppKey, QStringLiteral("SB Profiler"), false},
            road.parts(road.main, globals));
        form->resize(640, 480);
        form->show();
        TbaSBProfilerForm& f = *form;
        TConSidescan& head = f.Pane().SidescanClient();
        auto prev = head.OnData;
        head.OnData = [this, prev, &f](TConHead* h, TNodes nd, const TConMsgView& m) {
            SbRoadLine l;
            l.bytes = QByteArray(reinterpret_cast<const char*>(m.data()), m.Length());
            prev(h, nd, m);
            l.unchanged = QByteArray(reinterpret_cast<const char*>(m.data()), m.Length()) == l.bytes;
            l.altitude = f.AltitudePanel()->Caption();
            l.zoomMax = f.ZoomBar()->maximum();
            lines.push_back(l);
        };
        for (TSBChannel c : {sbHF, sbLF}) {
            TSidePlot& p = f.Plot(c);
            auto prevScroll = p.OnScroll;
            p.OnScroll = [this, c, prevScroll, &f](TSidePlot* s) {
                scrolls << (c == sbHF ? QStringLiteral("HF") : QStringLiteral("LF"));
                if (prevScroll)
                    prevScroll(s);
                if (f.Printer().Enabled())
                    checkRecorderLine(f, c);
            };
        }
        return f;
    }
    // After each scroll: the recorder line holds what the plot gives for its part of it.
    int recorderRowsChecked = 0, recorderRowsWrong = 0;
    QStringList recorderFaults;
    std::array<uint8_t, 2048> hfHalf{};
    void checkRecorderLine(TbaSBProfilerForm& f, TSBChannel c)
    {
        const bool showHF = f.Pane().ShowHF;
        const auto& line = f.Printer().Line();
        std::array<uint8_t, 2048> want{};
        if (c == sbHF) {
            if (!showHF)
                return;
            f.Plot(sbHF).GetPrinterLine(want.data(), int(want.size()), 1024, 1024, true);
            hfHalf = want;
            if (!std::equal(want.begin() + 1024, want.end(), line.begin() + 1024)) {
                ++recorderRowsWrong;
                recorderFaults << QStringLiteral("HF half");
            }
            return;
        }
        const int count = showHF ? 1024 : 2048;
        f.Plot(sbLF).GetPrinterLine(want.data(), int(want.size()), 0, count, true);
        ++recorderRowsChecked;
        const auto fault = [&](const char* what) {
            ++recorderRowsWrong;
            recorderFaults << QLatin1String(what);
        };
        if (!std::equal(want.begin(), want.begin() + count, line.begin()))
            fault("LF part");
        // The HF half of the same ping goes out with the LF line.
        if (showHF && !std::equal(hfHalf.begin() + 1024, hfHalf.end(), line.begin() + 1024))
            fault("HF half at LF");
    }
    bool waitLines(int n) { return pumpUntil([&] { return int(lines.size()) >= n; }, 15000); }
    static uint32_t firstEcho(const QByteArray& b)
    {
        TConMsg m = TConMsg::copyOf(TConMsgView(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())));
        TSonarProcessor p;
        if (!p.Process(m))
            return 0;
        p.ParseRecords();
        const uint8_t* r5 = p.Valid() ? p.Record(5) : nullptr;
        return r5 ? LE::get32(r5 + HD::Type5Interval) : 0;
    }
};

TEST_F(SBProfilerMainRoad, EachLineReachesHFThenLFAndBothScrollLeft)
{
    TbaSBProfilerForm& f = open();
    f.Pane().SetShowHF(true);
    // No timed event annotations: their text would be drawn over the columns compared below.
    for (TSBChannel c : {sbLF, sbHF}) {
        f.Plot(c).SetEventType(etNone);
        f.Plot(c).SetEvent2Type(etNone);
    }
    ASSERT_TRUE(waitLines(6)) << lines.size();
    const size_t n = lines.size();

    for (const SbRoadLine& l : lines) {
        // Each line comes from the head multiplexed, and leaves the controller as it came.
        const TConMsgView v(reinterpret_cast<const uint8_t*>(l.bytes.constData()), size_t(l.bytes.size()));
        EXPECT_TRUE(v.u16(HD::Control) & HD::CtlTwoChannels);
        EXPECT_TRUE(l.unchanged);
        EXPECT_EQ(l.zoomMax, v.u16(HD::D) / 2);
    }
    // One HF step then one LF step per line.
    ASSERT_GE(scrolls.size(), qsizetype(2 * n - 2));
    for (qsizetype i = 0; i + 1 < scrolls.size(); i += 2)
        EXPECT_EQ(scrolls.mid(i, 2), (QStringList{"HF", "LF"})) << i;

    // Left: the newest line is the right-hand column, the one before it next to it.
    ASSERT_TRUE(waitLines(int(lines.size()) + 4));
    for (TSBChannel c : {sbHF, sbLF}) {
        const TIndexRaster& r = f.Plot(c).Raster();
        ASSERT_GT(r.Width(), 4);
        std::vector<uint8_t> last(size_t(r.Height()));
        for (int y = 0; y < r.Height(); ++y)
            last[size_t(y)] = r.Pixel(r.Width() - 1, y) & 0x7F;
        EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](uint8_t v) { return v >= 6 && v <= 126; })) << c;
        const int before = int(lines.size());
        ASSERT_TRUE(waitLines(before + 1));
        // The column the newest line had has moved left, whole, by the step of a line.
        const auto columnIs = [&](int x) {
            for (int y = 0; y < r.Height(); ++y)
                if ((r.Pixel(x, y) & 0x7F) != last[size_t(y)])
                    return false;
            return true;
        };
        int shift = 1;
        while (shift < r.Width() && !columnIs(r.Width() - 1 - shift))
            ++shift;
        EXPECT_LE(shift, (int(lines.size()) - before) * SideMaxScrollFactor) << int(c);
    }
    EXPECT_GT(f.EchoPlot(sbLF)->Line().Samples(), 0);
    EXPECT_GT(f.EchoPlot(sbHF)->Line().Samples(), 0);
}

// A board that cannot interleave: the head sends its channels in turn, each to its own plot.
TEST_F(SBProfilerMainRoad, PingPongLinesGoToThePlotOfTheirChannel)
{
    TbaSBProfilerForm& f = open(false);
    ASSERT_TRUE(waitLines(6));
    int hf = 0;
    for (const SbRoadLine& l : lines) {
        const TConMsgView v(reinterpret_cast<const uint8_t*>(l.bytes.constData()), size_t(l.bytes.size()));
        EXPECT_FALSE(v.u16(HD::Control) & HD::CtlTwoChannels);
        EXPECT_TRUE(l.unchanged);
        EXPECT_EQ(l.zoomMax, v.u16(HD::D));
        hf += (v.u16(HD::Control) & HD::CtlSecondChannel) != 0;
    }
    EXPECT_EQ(int(scrolls.count(QStringLiteral("HF"))), hf);
    EXPECT_EQ(int(scrolls.count(QStringLiteral("LF"))), int(lines.size()) - hf);
    EXPECT_GT(hf, 0);
    EXPECT_LT(hf, int(lines.size()));
    (void)f;
}

TEST_F(SBProfilerMainRoad, AltitudeFollowsTheScenesSeabed)
{
    TbaSBProfilerForm& f = open();
    ASSERT_TRUE(waitLines(8));
    TSidescanScene scene(TSimQelmCard::SBProfilerSeed);
    // The lines' bottoms are the scene's, ping after ping.
    const uint32_t first = firstEcho(lines.front().bytes);
    int ping = -1;
    for (int p = 0; p < 1000 && ping < 0; ++p)
        if (scene.BottomTicks(p) == first)
            ping = p;
    ASSERT_GE(ping, 0);
    std::set<QString> shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double alt = scene.Altitude(ping + int(i));
        ASSERT_EQ(firstEcho(lines[i].bytes), scene.BottomTicks(ping + int(i))) << i;
        const QString text = lines[i].altitude;
        ASSERT_TRUE(text.startsWith(QStringLiteral("Altitude "))) << text.toStdString();
        const double value = text.mid(9).remove(QRegularExpression(QStringLiteral("[A-Za-z]+$"))).toDouble();
        EXPECT_NEAR(value, alt * TConBasicSonar::UnitFactors[f.Pane().SidescanClient().Units() & 3], 0.05 * alt) << i;
        shown.insert(text);
    }
    EXPECT_GT(shown.size(), 1u);
    (void)f;
}

TEST_F(SBProfilerMainRoad, RecorderRowsCarryLFAndWithShowHFTheHFHalf)
{
    TbaSBProfilerForm& f = open();
    // No timed event annotations: their text rows go out once, to the printer alone.
    for (TSBChannel c : {sbLF, sbHF}) {
        f.Plot(c).SetEventType(etNone);
        f.Plot(c).SetEvent2Type(etNone);
    }
    TSidescanPrinter& printer = f.Printer();
    printer.SetEnabled(true);
    ASSERT_TRUE(printer.Enabled()) << printer.Status().toStdString();

    ASSERT_TRUE(waitLines(int(lines.size()) + 3));
    const int full = recorderRowsChecked;
    EXPECT_GE(full, 3);
    f.Pane().SetShowHF(true);
    ASSERT_TRUE(waitLines(int(lines.size()) + 3));
    EXPECT_GE(recorderRowsChecked - full, 3);
    EXPECT_EQ(recorderRowsWrong, 0) << recorderFaults.join(QLatin1Char(',')).toStdString();

    const int rows = RecorderFileSink::Rows();
    EXPECT_GE(rows, 4);
    printer.SetEnabled(false);
    const QImage img(RecorderFileSink::ImagePath());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 2048);
    EXPECT_EQ(img.height(), rows);
}

} // namespace SBProfilerMainRoadTest
