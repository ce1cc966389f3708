// The simulated head as a sidescan and as a sub-bottom profiler: which lines a data request gets
// for each control word, the bytes they carry (sides, interleave, 4-bit packing, echoed
// settings, detections), and the along-track scene they are drawn from.

#include "core/byte_order.h"
#include "core/device_defs.h"
#include "core/head_records.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "sim/sidescan_scene.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SimSidescanHeadTest {

using TestSupport::headRequest;
using Kind = TSimHead::TSideKind;

constexpr TNodes SsNode = 22;
constexpr double SsRange = 50;   // metres, range word 500

// Starts from the head's own sidescan start block and overrides only what the tests check. The two
// channel gains differ (50 and 60), so a line shows which side's gain drew it.
TSonarParamsRec ssBlock(TCtrlSet ctl, uint16_t bins = 400)
{
    TSonarParamsRec p = TSimHead::SidescanStartParams();
    p.SetHeadControls(ctl.word());
    p.SetRange(500, 0);
    p.SetBins(bins);
    p.SetAdSpan(40);
    p.SetAdLow(10);
    p.SetChanGain(0, 50);
    p.SetChanGain(1, 60);
    return p;
}

// The kind is set before any block arrives. A given block goes in as a params command, and its
// replies are dropped, so the next TakeAllOutput holds only the data line.
TSimHead ssHead(Kind kind = Kind::Sidescan, const TSonarParamsRec* p = nullptr)
{
    TSimHead h(SsNode);
    h.SetSidescan(kind);
    if (p) {
        h.receive(MakeParamsCommand(*p, SsNode));
        h.TakeAllOutput();
    }
    return h;
}

// One data request must give exactly one message. If none came, an empty message is returned so
// callers never read past an empty vector.
TConMsg ssLine(TSimHead& h)
{
    h.receive(headRequest(mtSendData, h.Node()));
    std::vector<TConMsg> out = h.TakeAllOutput();
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? TConMsg() : out.front();
}

// Copies D bytes, not one byte per bin: an 8-bit interleaved line of 300 bins has D = 600, and a
// 4-bit one has D = 300.
std::vector<uint8_t> ssData(const TConMsg& m)
{
    const int d = m.view().u16(HeadData::D);
    return std::vector<uint8_t>(m.data() + HeadData::Samples, m.data() + HeadData::Samples + d);
}

// The detections record's ticks, or none.
std::vector<uint32_t> ssDetections(TConMsg m)
{
    // Record 5 holds a count word at Type5Valid, then that many 4-byte tick values from
    // Type5Interval. With no record 5 the result is empty.
    TSonarProcessor proc;
    EXPECT_TRUE(proc.Process(m));
    proc.ParseRecords();
    EXPECT_TRUE(proc.Valid());
    std::vector<uint32_t> out;
    if (const uint8_t* r = proc.Record(5))
        for (int k = 0; k < LE::get16(r + HeadData::Type5Valid); ++k)
            out.push_back(LE::get32(r + HeadData::Type5Interval + 4 * k));
    return out;
}

// Keeps the high nibble of each level, the even index in the high half of its byte. For example
// {0xAB, 0xCD, 0xEF} gives {0xAC, 0xE0}: with an odd count the last low nibble stays zero.
std::vector<uint8_t> ssPacked(const std::vector<uint8_t>& levels)
{
    std::vector<uint8_t> out((levels.size() + 1) / 2, 0);
    for (size_t i = 0; i < levels.size(); ++i)
        out[i / 2] |= uint8_t((levels[i] >> 4) << (i % 2 == 0 ? 4 : 0));
    return out;
}

double ssMetres(uint32_t ticks) { return ticks * 0.64e-6 * TSidescanScene::SoundSpeed / 2; }

} // namespace SimSidescanHeadTest

using namespace SimSidescanHeadTest;

TEST(SimSidescanHead, IdentityAndStartBlockAreASidescanHeads)
{
    // Both kinds share one identity and start block; only SideKind tells them apart.
    for (const Kind kind : {Kind::Sidescan, Kind::SubBottom}) {
        TSimHead h = ssHead(kind);
        EXPECT_EQ(h.SideKind(), kind);
        // An analog board whose channels the console may switch; the block makes it a sidescan.
        EXPECT_EQ(h.VersionRecord().HeadType(), 1);
        const TUserCfg cfg = h.UserCfg();
        EXPECT_EQ(cfg.Bytes[TUserCfg::HeadTypeAt], 1);
        EXPECT_NE(cfg.Bytes[72], 0) << "both boards can interleave";
        EXPECT_EQ(cfg.Bytes[82], 0) << "no tilt";
        EXPECT_NE(LE::get16(cfg.Bytes.data() + TSimHead::Channel0KHzAt), 0);
        EXPECT_NE(LE::get16(cfg.Bytes.data() + TSimHead::Channel1KHzAt), 0) << "two channels";
        EXPECT_EQ(h.Params().HeadType(), 3);
        EXPECT_EQ(h.Params().LeftLimit(), 1600);
        EXPECT_EQ(h.Params().RightLimit(), 4800);

        // Before the console sends a block it pings both sides in turn.
        const TConMsg a = ssLine(h), b = ssLine(h);
        // The first line is port at the left limit and the second starboard at the right;
        // SidePings counts the lines sent.
        EXPECT_EQ(a.view().u16(HeadData::Bearing), 1600);
        EXPECT_EQ(b.view().u16(HeadData::Bearing), 4800);
        EXPECT_EQ(h.SidePings(), 2);
    }

    // Off, the head pings as any sonar head of its type does.
    TSimHead plain(SsNode);
    // Head type 3 without SetSidescan leaves the kind at None, so the line's bearing is just the
    // left limit, as for a plain scanning head.
    plain.SetHeadType(3);
    EXPECT_EQ(plain.SideKind(), Kind::None);
    EXPECT_EQ(ssLine(plain).view().u16(HeadData::Bearing), plain.Params().LeftLimit());
}

TEST(SimSidescanHead, PingPongAlternatesSidesAndEchoesTheBlock)
{
    const TSonarParamsRec p = ssBlock(TCtrlSet{adc8on, raw, pingpong, ReplyASL}, 400);
    TSimHead h = ssHead(Kind::Sidescan, &p);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The ping index picks the side: even pings are port at bearing 1600, odd ones starboard
        // at 4800.
        const int side = k % 2;
        const TConMsg m = ssLine(h);
        const TConMsgView v = m.view();
        EXPECT_EQ(v.Tx(), SsNode);
        EXPECT_EQ(v.MsgType(), mtHeadData);
        EXPECT_EQ(v.u8(HeadData::HeadType), 3);
        EXPECT_EQ(v.u16(HeadData::Bearing), side == 0 ? 1600 : 4800);
        const TCtrlSet ctl(v.u16(HeadData::Control));
        EXPECT_TRUE(ctl.test(pingpong)) << "echoed";
        EXPECT_TRUE(ctl.test(adc8on));
        EXPECT_FALSE(ctl.test(toggleadcmux));
        EXPECT_EQ(ctl.test(chan2), side == 1) << "the starboard line says it is the second channel";
        EXPECT_EQ(v.u16(HeadData::Range), 500);
        EXPECT_EQ(v.u8(HeadData::AdSpan), 40);
        EXPECT_EQ(v.u8(HeadData::AdLow), 10);
        EXPECT_EQ(v.u16(HeadData::LeftLimit), 1600);
        EXPECT_EQ(v.u16(HeadData::RightLimit), 4800);
        EXPECT_EQ(v.u8(HeadData::Step), p.Step());
        EXPECT_EQ(v.u8(28), p.ChanGain(side)) << "the side's own gain";

        // The samples are the scene's for this ping and side, at the side's gain.
        EXPECT_EQ(ssData(m), TSimHead::SideSamples(Kind::Sidescan, h.SideScene(), k, side, 400, SsRange, p.ChanGain(side)));
        // Process works on a copy, so m stays as sent for the later checks.
        TConMsg copy = m;
        TSonarProcessor proc;
        ASSERT_TRUE(proc.Process(copy));
        proc.ParseRecords();
        EXPECT_TRUE(proc.Valid()) << "the record chain ends at the line's end";
        EXPECT_TRUE(proc.EightBit());
        EXPECT_EQ(proc.Samples(), 400);
        EXPECT_DOUBLE_EQ(proc.Range(), SsRange);
    }
}

TEST(SimSidescanHead, InterleavedLinesCarryBothSidesByByteOrNibble)
{
    for (const bool eightBit : {true, false}) {
        SCOPED_TRACE(eightBit ? "8-bit" : "4-bit");
        TCtrlSet ctl{raw, toggleadcmux, pingpong, chan2};   // the multiplexer wins over both
        ctl.set(adc8on, eightBit);
        const TSonarParamsRec p = ssBlock(ctl, 300);
        TSimHead h = ssHead(Kind::Sidescan, &p);
        // Starting the counter at 7 draws this line from ping 7 of the scene, and one interleaved
        // line moves it only to 8.
        h.SetSidePings(7);
        const TConMsg m = ssLine(h);
        const TConMsgView v = m.view();
        const TCtrlSet got(v.u16(HeadData::Control));
        EXPECT_TRUE(got.test(toggleadcmux));
        EXPECT_FALSE(got.test(chan2));
        EXPECT_EQ(got.test(adc8on), eightBit);
        EXPECT_EQ(v.u16(HeadData::Bearing), 1600);
        EXPECT_EQ(h.SidePings(), 8) << "one line for both sides";

        const auto port = TSimHead::SideSamples(Kind::Sidescan, h.SideScene(), 7, 0, 300, SsRange, p.ChanGain(0));
        const auto stbd = TSimHead::SideSamples(Kind::Sidescan, h.SideScene(), 7, 1, 300, SsRange, p.ChanGain(1));
        const std::vector<uint8_t> data = ssData(m);
        // In 8-bit, each bin takes two bytes, port then starboard. In 4-bit, each bin takes one
        // byte, port's high nibble over starboard's: port 0xAB with starboard 0xCD gives 0xAC.
        ASSERT_EQ(data.size(), eightBit ? 600u : 300u);
        for (size_t i = 0; i < 300; ++i) {
            if (eightBit) {
                ASSERT_EQ(data[2 * i], port[i]) << i;
                ASSERT_EQ(data[2 * i + 1], stbd[i]) << i;
            } else {
                ASSERT_EQ(data[i], uint8_t((port[i] & 0xF0) | stbd[i] >> 4)) << i;
            }
        }

        // The console's splitter gets both sides back, each with its detections.
        TConMsg copy = m;
        TDualSonarSplitter split;
        // Without this flag the detections record would not reach both split channels.
        split.CopyRecordsToBoth = true;
        ASSERT_TRUE(split.Split(copy));
        for (int c = 0; c < 2; ++c) {
            const TConMsgView ch = split.GetChannel(c);
            ASSERT_TRUE(ch.valid());
            // Each side gets half the data bytes. In 4-bit mode only this length is checked, not
            // the sample values.
            EXPECT_EQ(ch.u16(HeadData::D), data.size() / 2);
            if (eightBit) {
                EXPECT_EQ(ch.u8(HeadData::Samples + 5), (c == 0 ? port : stbd)[5]);
            }
        }
        const std::vector<uint32_t> det = ssDetections(m);
        ASSERT_FALSE(det.empty());
        // The first detection is the scene's bottom for ping 7, the ping this line was drawn from.
        EXPECT_EQ(det.front(), h.SideScene().BottomTicks(7));
    }
}

TEST(SimSidescanHead, WithoutPingPongChannelTwoPicksTheSide)
{
    struct Case
    {
        bool chan2, eightBit;
        uint16_t bearing;
        int side;
    };
    // With chan2 clear, port is pinged (bearing 1600, side 0); with it set, starboard (4800, side
    // 1). Each choice is tried in 8-bit and 4-bit.
    const Case cases[] = {{false, true, 1600, 0}, {true, true, 4800, 1}, {false, false, 1600, 0}, {true, false, 4800, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chan2) + std::to_string(c.eightBit));
        TCtrlSet ctl{raw};
        ctl.set(chan2, c.chan2).set(adc8on, c.eightBit);
        // An odd bin count makes 4-bit packing pad: 301 levels become 151 bytes.
        const TSonarParamsRec p = ssBlock(ctl, 301);
        TSimHead h = ssHead(Kind::Sidescan, &p);
        // A fresh head starts at ping 0, so k is also the scene ping each line is drawn from.
        for (int k = 0; k < 2; ++k) {
            const TConMsg m = ssLine(h);
            EXPECT_EQ(m.view().u16(HeadData::Bearing), c.bearing) << "the same side every line";
            EXPECT_EQ(TCtrlSet(m.view().u16(HeadData::Control)).test(chan2), c.chan2);
            const auto levels =
                TSimHead::SideSamples(Kind::Sidescan, h.SideScene(), k, c.side, 301, SsRange, p.ChanGain(c.side));
            EXPECT_EQ(ssData(m), c.eightBit ? levels : ssPacked(levels)) << "4-bit: high nibble first, odd count padded";
        }
    }
}

TEST(SimSidescanHead, DetectionsStartWithTheBottomAndFollowTheTrack)
{
    const TSonarParamsRec p = ssBlock(TCtrlSet{adc8on, raw, pingpong}, 200);
    TSimHead h = ssHead(Kind::Sidescan, &p);
    const TSidescanScene& s = h.SideScene();
    double lo = 1e9, hi = 0;
    // lo and hi collect the altitude over 40 pings, to show the track is not flat.
    for (int k = 0; k < 40; ++k) {
        const TConMsg m = ssLine(h);
        const std::vector<uint32_t> det = ssDetections(m);
        ASSERT_FALSE(det.empty());
        EXPECT_EQ(det.front(), s.BottomTicks(k));
        // Turned back into metres, the first detection matches the altitude to 1 mm, so the ticks
        // are the two-way time to the seabed below.
        EXPECT_NEAR(ssMetres(det.front()), s.Altitude(k), 0.001);
        EXPECT_TRUE(std::is_sorted(det.begin(), det.end()));
        lo = std::min(lo, s.Altitude(k));
        hi = std::max(hi, s.Altitude(k));
    }
    EXPECT_GT(hi - lo, 0.05) << "the altitude changes along the track";
    // Every seventh ping over 400 keeps the altitude between 4 and 12 m.
    for (int k = 0; k < 400; k += 7) {
        EXPECT_GE(s.Altitude(k), 4.0);
        EXPECT_LE(s.Altitude(k), 12.0);
    }
    EXPECT_DOUBLE_EQ(s.Altitude(3), s.Altitude(3 + int(TSidescanScene::RepeatLength / TSidescanScene::PingSpacing)))
        << "the track repeats";

    // A range short of the bottom sends no record at all.
    TSonarParamsRec shortRange = p;
    // Range word 20 is 2 m, short of the 4 m least altitude, so no bottom is in reach.
    shortRange.SetRange(20, 0);
    h.receive(MakeParamsCommand(shortRange, SsNode));
    h.TakeAllOutput();
    const TConMsg m = ssLine(h);
    // With no records, the flag is clear and N is the overhead plus 200 one-byte samples.
    EXPECT_EQ(m.view().u8(HeadData::Flags) & HeadData::RecordsFollow, 0);
    EXPECT_TRUE(ssDetections(m).empty());
    EXPECT_EQ(m.view().u16(HeadData::N), HeadData::SonarOverhead + 200);
}

TEST(SimSidescanHead, SceneShowsWaterSeabedAndTargetsWithShadowsPassingBy)
{
    const TSidescanScene s(1);
    ASSERT_FALSE(s.Targets().empty());
    const TSidescanScene::Target t = s.Targets().front();
    // A target at negative across-track distance lies to port, side 0.
    const int side = t.across < 0 ? 0 : 1;
    // The ping nearest the target's along-track position, so the line passes through it.
    const int ping = int(std::lround(t.along / TSidescanScene::PingSpacing));
    const int bins = 1000;
    // 50 m over 1000 bins gives 0.05 m per bin.
    const double binM = SsRange / bins;
    const std::vector<uint8_t> line = s.Side(ping, side, bins, SsRange, 50);
    const double h = s.Altitude(ping);
    // Slant range to a ground point, in bins. At altitude 6 m, a point 8 m across is 10 m away,
    // which is bin 200.
    auto binAtGround = [&](double g) { return int(std::sqrt(g * g + h * h) / binM); };

    // Bins closer than 0.2 m short of the altitude are water column and stay near the water level.
    for (int i = 0; i < int((h - 0.2) / binM); ++i)
        ASSERT_LE(line[size_t(i)], TSidescanScene::WaterLevel + 8) << "water column, bin " << i;
    EXPECT_GE(line[size_t(h / binM)], 150) << "the first bottom return";
    const double centre = std::fabs(t.across);
    EXPECT_EQ(line[size_t(binAtGround(centre - t.radius / 2))], TSidescanScene::TargetLevel) << "the target's face";
    // Similar triangles: a ray grazing the target's top lands beyond it by height × centre /
    // (altitude − height). At centre 10 m, height 1 m and altitude 6 m, that adds 2 m past the
    // radius.
    const double shadowEnd = centre + t.radius + t.height * centre / (h - t.height);
    EXPECT_LE(line[size_t(binAtGround((centre + shadowEnd) / 2))], 2) << "its shadow";
    int seabed = 0;
    // Starting a metre past the bottom return leaves out its bright edge, so only the grey seabed
    // is counted.
    for (int i = int((h + 1) / binM); i < bins; ++i)
        seabed += line[size_t(i)] > 10 && line[size_t(i)] < 150;
    EXPECT_GT(seabed, bins / 2) << "a grey seabed beyond the bottom return";

    const auto ranges = s.TargetRanges(ping, side, SsRange);
    ASSERT_FALSE(ranges.empty());
    // The nearest face is radius short of the centre across track and height above the bed. The
    // first range is that straight-line distance.
    EXPECT_NEAR(ranges.front(), std::hypot(centre - t.radius, h - t.height), 1e-9) << "its near face is detected";

    // Five metres on, the target has passed.
    const int later = ping + int(5 / TSidescanScene::PingSpacing);
    const std::vector<uint8_t> after = s.Side(later, side, bins, SsRange, 50);
    EXPECT_NE(after[size_t(binAtGround(centre - t.radius / 2))], TSidescanScene::TargetLevel);

    // The seed makes the scene; the same seed the same bytes; gain scales.
    EXPECT_EQ(TSidescanScene(1).Side(ping, side, bins, SsRange, 50), line);
    EXPECT_NE(TSidescanScene(5).Side(ping, side, bins, SsRange, 50), line);
    const std::vector<uint8_t> dim = s.Side(ping, side, bins, SsRange, 25);
    // Gain 25 gives half of what gain 50 gives, so gain scales the level in proportion with 50 as
    // one.
    EXPECT_EQ(dim[size_t(binAtGround(centre - t.radius / 2))], TSidescanScene::TargetLevel / 2);
}

TEST(SimSidescanHead, SubBottomLowFrequencySeesLayersHighFrequencyTheSeabedOnly)
{
    const TSonarParamsRec p = ssBlock(TCtrlSet{adc8on, raw, toggleadcmux}, 400);
    TSonarParamsRec sb = p;
    sb.SetRange(200, 0);   // 20 m: the seabed and the layers below it
    TSimHead h = ssHead(Kind::SubBottom, &sb);
    const TSidescanScene& s = h.SideScene();
    const int ping = 0;
    const TConMsg m = ssLine(h);
    const std::vector<uint8_t> data = ssData(m);
    ASSERT_EQ(data.size(), 800u);
    // 20 m over 400 bins gives 0.05 m per bin.
    const double binM = 20.0 / 400;
    const double alt = s.Altitude(ping);
    // The deepest layer must lie within the 20 m range so that every layer is checked.
    ASSERT_LT(alt + s.LayerDepth(ping, TSidescanScene::Layers - 1), 19.0);

    // The multiplexer interleaves the bytes: even ones are channel 0 (low frequency), odd ones
    // channel 1 (high frequency).
    auto lf = [&](int i) { return data[size_t(2 * i)]; };
    auto hf = [&](int i) { return data[size_t(2 * i + 1)]; };
    const int bottom = int(alt / binM);
    // The low-frequency threshold scales with channel 0's gain over 50; at the block's gain of 50
    // it is 150.
    EXPECT_GE(lf(bottom), 150 * p.ChanGain(0) / 50);
    EXPECT_GE(hf(bottom), 150);
    for (int k = 0; k < TSidescanScene::Layers; ++k) {
        const int layer = int((alt + s.LayerDepth(ping, k)) / binM);
        EXPECT_GE(lf(layer), 100) << "LF layer " << k;
        EXPECT_LT(hf(layer), 40) << "HF sees no layer " << k;
    }
    // Two metres below the seabed the high-frequency echo has decayed under 40.
    EXPECT_LT(hf(bottom + int(2 / binM)), 40) << "HF dies out below the seabed";

    // Only the bottom is detected, on both channels alike.
    const std::vector<uint32_t> det = ssDetections(m);
    ASSERT_EQ(det.size(), 1u);
    EXPECT_EQ(det.front(), s.BottomTicks(ping));
    // EchoTicks on the altitude gives the same ticks as the scene's bottom, so head and scene time
    // the seabed alike.
    EXPECT_EQ(TSimHead::EchoTicks(alt), s.BottomTicks(ping));
}

// The sub-bottom line as a plain exp per bin: the scene's cheaper decay must give its bytes.
std::vector<uint8_t> ssPlainDown(const TSidescanScene& s, int ping, bool lf, int bins, double range, uint8_t gain)
{
    const double h = s.Altitude(ping);
    // The seabed and layer bands are half a bin thick, but at least 5 cm. At 20 m over 400 bins
    // that is 0.05 m; at 60 m over 100 bins, 0.3 m.
    const double thick = std::max(0.05, 0.5 * range / bins);
    const int channel = lf ? 0 : 1;
    std::vector<uint8_t> out(size_t(bins), 0);
    for (int i = 0; i < bins; ++i) {
        // Each bin is sampled at its centre.
        const double r = (i + 0.5) * range / bins;
        double level;
        // the grain as the scene draws it: splitmix64 on the seed, ping, channel and bin
        uint64_t z = ((uint64_t(s.Seed()) << 40) ^ (uint64_t(uint32_t(ping)) << 13) ^ (uint64_t(channel) << 12) ^
                      uint64_t(uint32_t(i))) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The top five bits of the mixed value give a grain from 0 to 31.
        const double grain = double((z ^ (z >> 31)) >> 59);
        // Water above the seabed band reads the water level plus up to 7.75.
        if (r < h - thick) {
            level = TSidescanScene::WaterLevel + grain / 4;
        } else if (r <= h + thick) {
            level = lf ? 220 : 240;
        } else {
            // Below the seabed, low frequency decays over 8 m and high frequency over 0.2 m, which
            // is why high frequency shows no layers.
            const double below = r - h;
            level = lf ? 60 * std::exp(-below / 8) : 120 * std::exp(-below / 0.2);
            level += grain / 2;
            // Near a layer, low frequency rises to at least 180 − 30k for layer k.
            if (lf)
                for (int k = 0; k < TSidescanScene::Layers; ++k)
                    if (std::fabs(below - s.LayerDepth(ping, k)) <= thick)
                        level = std::max(level, 180.0 - 30 * k);
        }
        // Gain 50 leaves the level as it is; higher gains saturate. Gain 255 on 220 gives 1122,
        // clamped to 255.
        out[size_t(i)] = uint8_t(std::clamp(level * gain / 50.0, 0.0, 255.0));
    }
    return out;
}

// The scene's faster decay must match the plain reference byte for byte at every bin count, range,
// gain, channel and every 37th ping up to 1200.
TEST(SimSidescanHead, SubBottomLinesKeepTheirBytesOverPingsRangesAndGains)
{
    const TSidescanScene s(3);
    for (const int bins : {100, 400, 1500})
        for (const double range : {5.0, 20.0, 60.0})
            for (const uint8_t gain : {uint8_t(13), uint8_t(50), uint8_t(255)})
                for (const bool lf : {true, false})
                    for (int ping = 0; ping < 1200; ping += 37)
                        ASSERT_EQ(s.Down(ping, lf, bins, range, gain), ssPlainDown(s, ping, lf, bins, range, gain))
                            << "ping " << ping << ", " << bins << " bins over " << range << " m, gain " << int(gain)
                            << (lf ? ", LF" : ", HF");
}

TEST(SimSidescanHead, TheCardPutsBothKindsOnTheNodesTheSettingsName)
{
    // HeadKinds is searched by the settings name of each kind's node.
    const auto& kinds = TSimQelmCard::HeadKinds();
    auto find = [&](const char* name) {
        return std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return std::strcmp(k.NodeValue, name) == 0; });
    };
    for (const auto& [name, kind] : {std::pair{"SimSidescanNode", Kind::Sidescan}, std::pair{"SimSBProfilerNode", Kind::SubBottom}}) {
        SCOPED_TRACE(name);
        const auto it = find(name);
        ASSERT_NE(it, kinds.end());
        EXPECT_EQ(it->DefaultNode, 0) << "absent unless the settings name a node";
        const std::unique_ptr<TSimHead> h = it->Make(30);
        EXPECT_EQ(h->Node(), 30);
        EXPECT_EQ(h->SideKind(), kind);
    }
    // The card's two factories give their heads different scene seeds, so the sidescan and
    // sub-bottom heads do not draw the same scene.
    EXPECT_NE(find("SimSidescanNode")->Make(30)->SideScene().Seed(), find("SimSBProfilerNode")->Make(31)->SideScene().Seed());

    // On a card, lines travel in LAN parts and still come out whole.
    TSimQelmCard card(0);
    // A sidescan head on node 30 joins card 0. WithHead then reaches it by node, and the check
    // inside sees its kind.
    ASSERT_TRUE(card.AddHead(TSimQelmCard::MakeSidescanHead(30)));
    ASSERT_TRUE(card.WithHead(30, [](TSimHead& head) { EXPECT_EQ(head.SideKind(), Kind::Sidescan); }));
}
