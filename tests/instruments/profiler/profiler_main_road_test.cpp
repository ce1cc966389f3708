// The Profiler's main road end to end: the simulated pair on the simulated card (the shipped
// default settings) through the card group and the main exchange to a Profiler pane's pair
// controller and picture, and into a log; the operator's changes back to both heads; the log
// replayed into a new pane.

#include "instruments/profiler/profiler_form.h"
#include "sensors/con_globals.h"
#include "widgets/head_controls.h"

#include "core/byte_order.h"
#include "core/device_defs.h"
#include "core/sonar_params.h"
#include "core/sys_utils.h"
#include "sim/profiler_scene.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using TestSupport::pumpUntil;

constexpr TNodes RoadMasterNode = 20, RoadSlaveNode = 21;
const QString RoadAppKey = QStringLiteral("Apps\\Profiler\\Profiler");
const QString RoadHeadKey = QStringLiteral("Heads\\Profiler");
constexpr int RoadPaneSide = 420;

// A Profiler pane, offscreen at a fixed size, made as the shell makes one.
struct RoadPane
{
    std::unique_ptr<TbaProfilerForm> form;
    QStringList messages;
    // Every line the pair raised, with its node, as it reached the picture.
    std::vector<std::pair<TNodes, QByteArray>> lines;

    RoadPane(TestSupport::CardRoad& Road, TBasicConExchange& Ex, TConGlobals& Globals, bool Replaying)
    {
        form = std::make_unique<TbaProfilerForm>(
            TAppFormArgs{nullptr, &Road.reg, RoadAppKey, QStringLiteral("Profiler"), Replaying},
            Road.parts(Ex, Globals));
        form->OnAppMessage = [this](TBasicAppForm*, const QString& t) { messages << t; };
        form->resize(RoadPaneSide, RoadPaneSide);
        form->show();
        TConProfiler& p = form->Pane().Primary();
        auto prev = p.OnPrfData;
        p.OnPrfData = [this, prev](TConHead* h, TNodes nd, const TConMsgView& m) {
            lines.emplace_back(nd, QByteArray(reinterpret_cast<const char*>(m.data()), m.Length()));
            prev(h, nd, m);
        };
    }

    TProfilerPane& pane() { return form->Pane(); }
    TPrfPlot& plot() { return form->Plot(); }
    int linesOf(TNodes nd) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [nd](const auto& l) { return l.first == nd; }));
    }
    QByteArray picture()
    {
        TV4Bitmap& bmp = plot().Bitmap();
        return {reinterpret_cast<const char*>(bmp.GetBits()), bmp.BytesPerLine() * bmp.Height()};
    }
};

class ProfilerMainRoad : public ::testing::Test
{
protected:
    TestSupport::CardRoad road;
    TConGlobals globals;
    std::vector<std::unique_ptr<RoadPane>> panes;

    ProfilerMainRoad()
    {
        // The picture turns the heads' two-way times into ranges with the simulated water's.
        globals.SetVOS(TSimHead::SoundSpeed);
    }
    ~ProfilerMainRoad() override { panes.clear(); }

    RoadPane& open(TBasicConExchange& Ex, bool Replaying)
    {
        panes.push_back(std::make_unique<RoadPane>(road, Ex, globals, Replaying));
        return *panes.back();
    }

    std::vector<TConMsg> received(TNodes nd)
    {
        std::vector<TConMsg> out;
        road.card().WithHead(nd, [&](TSimHead& h) { out.assign(h.Received().begin(), h.Received().end()); });
        return out;
    }
    std::vector<TConMsg> commands(TNodes nd, uint8_t Sub)
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : received(nd))
            if (m.view().Rx() == nd && m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == Sub)
                out.push_back(m);
        return out;
    }
    static uint16_t blockWord(const TConMsg& m, int At) { return m.u16(HeadCommand::PayloadOffset + At); }
    static TPrfCtrlSet controlWord(const TConMsg& m) { return TPrfCtrlSet(blockWord(m, 0)); }

    // A live pane on the road, logging, both heads drawing.
    RoadPane& startLogged(const QString& LogName)
    {
        road.start();
        EXPECT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
        EXPECT_TRUE(road.logger->LogOnFile(road.logDir.filePath(LogName)));
        RoadPane& f = open(road.main, false);
        TConProfiler& p = f.pane().Primary();
        EXPECT_TRUE(pumpUntil(
            [&] { return p.CanSend() && f.linesOf(RoadMasterNode) > 1 && f.linesOf(RoadSlaveNode) > 1; }, 10000))
            << "both heads come alive and draw within 10 s: " << f.linesOf(RoadMasterNode) << " / "
            << f.linesOf(RoadSlaveNode);
        return f;
    }
};

// The steps from the scene's 0 (up) to the ray from a head at H through the logical point L.
double roadBearingTo(const TDblPair& H, const TDblPair& L)
{
    const double a = std::atan2(-(L[0] - H[0]), -(L[1] - H[1]));
    return std::fmod(a * 3200 / M_PI + 6400, 6400);
}

TEST_F(ProfilerMainRoad, PairDrawsTheSeabedLogsEveryLineOnceAndReplaysTheSamePicture)
{
    RoadPane& f = startLogged(QStringLiteral("road"));
    TConProfiler& p = f.pane().Primary();
    ASSERT_NE(p.Slave(), nullptr);
    ASSERT_TRUE(p.Slave()->CanSend());

    // Each head got its own command 29: the master's with p_Master, the slave's without it,
    // not mirrored (the shipped block has p_Mirror clear).
    const auto m29 = commands(RoadMasterNode, HeadCommand::Params), s29 = commands(RoadSlaveNode, HeadCommand::Params);
    ASSERT_FALSE(m29.empty());
    ASSERT_FALSE(s29.empty());
    EXPECT_TRUE(controlWord(m29.back()).test(p_Master));
    EXPECT_FALSE(controlWord(s29.back()).test(p_Master));
    EXPECT_FALSE(controlWord(s29.back()).test(p_Mirror));
    for (int at : {SonarParamsOffset::LeftLimit, SonarParamsOffset::RightLimit})
        EXPECT_EQ(blockWord(s29.back(), at), blockWord(m29.back(), at));

    // The head is cut off first: closing the log lets events run.
    road.group->SetActive(false);
    const auto live = f.lines;
    const QString logFile = road.logger->FileName();
    road.logger->LogOff();
    ASSERT_EQ(f.lines.size(), live.size());

    // Dots of index 3 (master) and 4 (slave) lie on the scene's surfaces as seen from each head;
    // everything else is background or decoration.
    const TProfilerScene scene = TProfilerScene::Seeded(1);
    TPrfPlot& plot = f.plot();
    TV4Bitmap& bmp = plot.Bitmap();
    const double tol = 3 * plot.DpToLp() + 5;   // mm: a pixel's rounding either way and a sample's
    std::map<int, int> onSurface, stray;
    int foreign = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const uint8_t v = bmp.GetBits()[y * bmp.BytesPerLine() + x];
            if (v != 1 && v != 2 && v != 3 && v != 4) {
                ++foreign;
                continue;
            }
            if (v < 3)
                continue;
            const QPoint px(x, y);
            // Zero ranges are drawn at the origin; the head symbols are filled in their colour.
            if ((px - plot.Origin()).manhattanLength() <= 2)
                continue;
            const int head = v - 3;
            const TPrfHeadPos hp = plot.GetHeadPos(head);
            const TDblPair h{double(hp.X), double(hp.Y)};
            if ((px - plot.LogicalToPixel(h)).manhattanLength() <= plot.HeadSize())
                continue;
            const TDblPair l = plot.PixelToLogical(px);
            const double r = std::hypot(l[0] - h[0], l[1] - h[1]);
            const double b = roadBearingTo(h, l);
            bool hit = false;
            for (double d : {-2.0, -1.0, 0.0, 1.0, 2.0})
                hit = hit || std::abs(scene.RangeAt(h[0], h[1], b + d) - r) <= tol;
            ++(hit ? onSurface : stray)[head];
        }
    EXPECT_EQ(foreign, 0) << "only background, decorations and the two heads' colours";
    EXPECT_GT(onSurface[0], 50) << "master's dots on the seabed";
    EXPECT_GT(onSurface[1], 50) << "slave's dots on the seabed";
    EXPECT_EQ(stray[0] + stray[1], 0) << "dots off the scene: " << stray[0] << " / " << stray[1];
    const QByteArray picture = f.picture();

    // The log holds every line of both heads once; replayed into a new pane it draws the same
    // picture.
    RoadPane* r = nullptr;
    ASSERT_TRUE(road.replay(logFile, [&] { r = &open(road.replayEx, true); }));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lines.size(), live.size());
    for (const auto& line : live)
        EXPECT_EQ(std::count(r->lines.begin(), r->lines.end(), line), std::count(live.begin(), live.end(), line))
            << "a line of head " << int(line.first) << " missing from the log or logged twice";
    EXPECT_TRUE(r->picture() == picture) << "the replayed picture differs from the live one";
}

TEST_F(ProfilerMainRoad, GainMirrorAndMasterEnableReachTheHeads)
{
    RoadPane& f = startLogged(QStringLiteral("changes"));
    TConProfiler& p = f.pane().Primary();

    // A step of the gain panel: command 30 to both heads with the new byte of the active channel.
    const int before = p.Gain()->GetValue();
    f.form->GainPanel()->Spin(before >= 100 ? 0 : 1);
    const int gain = p.Gain()->GetValue();
    ASSERT_NE(gain, before);
    const uint8_t byte = uint8_t(gain * 210 / 100);
    const int at = HeadCommand::PayloadOffset + SonarParamsOffset::ChanGain - SonarGainsOffset + p.GetChannel();
    for (TNodes nd : {RoadMasterNode, RoadSlaveNode})
        EXPECT_TRUE(pumpUntil([&] {
            const auto c = commands(nd, HeadCommand::Gains);
            return !c.empty() && c.back().u8(at) == byte;
        })) << "no command 30 with " << int(byte) << " at head " << int(nd);

    // Mirror on, over a sector: the slave's sector goes to the other side, and its lines follow.
    p.ScanWidth()->SetValue(90);
    p.SetPrfHeadControlBit(p_Mirror, true);
    const int ll = p.Params().LeftLimit(), rl = p.Params().RightLimit();
    ASSERT_NE(PosMod(6400, rl - ll), 6399) << "a sector, not the whole turn";
    const int mirroredLeft = TConSlaveProfiler::MirrorStep(rl), mirroredRight = TConSlaveProfiler::MirrorStep(ll);
    ASSERT_TRUE(pumpUntil([&] {
        const auto c = commands(RoadSlaveNode, HeadCommand::Params);
        return !c.empty() && controlWord(c.back()).test(p_Mirror)
               && blockWord(c.back(), SonarParamsOffset::LeftLimit) == mirroredLeft
               && blockWord(c.back(), SonarParamsOffset::RightLimit) == mirroredRight;
    })) << "the slave's 29 with the mirrored sector";
    const TConMsg s29 = commands(RoadSlaveNode, HeadCommand::Params).back();
    EXPECT_NE(controlWord(s29).test(p_right), TPrfCtrlSet(p.Params().HeadControls()).test(p_right));
    const size_t seen = f.lines.size();
    ASSERT_TRUE(pumpUntil([&] {
        for (size_t i = seen; i < f.lines.size(); ++i)
            if (f.lines[i].first == RoadSlaveNode) {
                const auto* l = reinterpret_cast<const uint8_t*>(f.lines[i].second.constData());
                const auto u16 = [&](int o) { return int(LE::get16(l + o)); };
                if (u16(TSimHead::ProfileAt::LeftLimit) == mirroredLeft
                    && u16(TSimHead::ProfileAt::RightLimit) == mirroredRight)
                    return true;
            }
        return false;
    })) << "a slave line over the mirrored sector";

    // MasterEnable off: no more data requests to the master (one may be on its way), nor its
    // timeouts; the slave runs on and is not lost either.
    p.SetMasterEnable(false);
    road.card().TakeLanWritten();
    const qsizetype said = f.messages.size();
    const QString timeout = QStringLiteral("Timeout %1");
    for (int i = 0; i < 6; ++i) {
        const int slaveLines = f.linesOf(RoadSlaveNode);
        ASSERT_TRUE(pumpUntil([&] { return f.linesOf(RoadSlaveNode) > slaveLines; })) << "the slave runs on";
        road.timers.Tick();
    }
    int asked = 0;
    for (const TConMsg& m : road.card().TakeLanWritten())
        asked += m.MsgType() == mtSendData && m.view().Rx() == RoadMasterNode;
    EXPECT_EQ(asked, 0) << "data requests to a disabled master";
    const QStringList since = f.messages.mid(said);
    EXPECT_FALSE(since.contains(timeout.arg(RoadMasterNode)));
    EXPECT_FALSE(since.contains(timeout.arg(RoadSlaveNode)));
}

} // namespace
