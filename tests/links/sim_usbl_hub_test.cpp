// The simulated positioning hub: its identity and parameter handshake, the raw block of a ping in
// each firmware revision's layout, timing that gives the target's range, element delays that give
// its direction, noise at the chosen level, the modem reply, the faults, and the hub behind two
// pseudo-terminals on a card link and the hub link.

#include "core/byte_order.h"
#include "core/con_head.h"
#include "core/program_image.h"
#include "links/con_quor_nav_ruvel_hs_comms.h"
#include "qelm_link_fixture.h"
#include "sim/sim_head.h"
#include "support/head_request.h"
#include "support/pty_head_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace SimUsblHubTest {

using TestSupport::headRequest;
using PAt = SimUsbl::ParamsAt;

constexpr TNodes HubNodeNr = SimUsbl::HubNode;
constexpr double NoNoise = std::numeric_limits<double>::infinity();

TSimHead usblHub()
{
    TSimHead h(HubNodeNr);
    h.SetUsblHub(true);
    return h;
}

// Short blocks keep the synthesis quick: a 10 ms sweep in a window of 3000 samples.
SimUsbl::TParams shortParams()
{
    SimUsbl::TParams p = SimUsbl::DefaultParams();
    // PulseLen is in microseconds, as reference() shows by scaling it with SampleRate / 1e6: at
    // the 100 kHz the tests work with, 10000 gives 1000 samples, which is also the span the
    // direction test demodulates.
    LE::put32(p.data() + PAt::PulseLen, 10000);
    LE::put32(p.data() + PAt::WindowLen, 3000);
    LE::put32(p.data() + PAt::PostTrigLen, 500);
    return p;
}

// payload sets the declared message length and so lets a test build a message one byte short of a
// parameter block; the copy never takes more than ParamsSize bytes.
TConMsg usblParamsMsg(const SimUsbl::TParams& p, int payload = SimUsbl::ParamsSize)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    InitMsgHeader(m, m.Length(), HubNodeNr);
    SetMsgType(m, mtQuorNavParams, HubNodeNr);
    m.setBytes(ConMsgHeaderSize, p.data(), size_t(std::min(payload, SimUsbl::ParamsSize)));
    return m;
}

// The command message always has the fixed CommandMsgSize; an argument longer than ArgumentSize is
// cut, and a shorter one fills only its leading bytes.
TConMsg usblCommand(uint8_t cmd, const std::vector<uint8_t>& arg)
{
    TConMsg m(SimUsbl::CommandMsgSize);
    InitMsgHeader(m, m.Length(), HubNodeNr);
    SetMsgType(m, mtQuorRuvelCmd, HubNodeNr);
    m.setU8(SimUsbl::CommandAt, cmd);
    m.setBytes(SimUsbl::ArgumentAt, arg.data(), std::min<size_t>(arg.size(), SimUsbl::ArgumentSize));
    return m;
}

// The ping entry: ID, transponder flag, ID code index, ID again.
TConMsg usblPing(int id)
{
    // The transponder flag is set only for IDs above 0, and the range check below reads ID 0 as
    // one-way travel and any other ID as a round trip.
    return usblCommand(SimUsbl::CmdPing, {uint8_t(id), 0, uint8_t(id > 0), 0, 0, uint8_t(id)});
}

TConMsg usblModemText(const std::string& text)
{
    // The fourth byte counts bits, 8 per character, so "abcd" gives 32; as a uint8_t it wraps for
    // texts of 32 characters or more.
    std::vector<uint8_t> arg = {2, 0, 1, uint8_t(8 * text.size()), 0};
    arg.insert(arg.end(), text.begin(), text.end());
    return usblCommand(SimUsbl::CmdModemText, arg);
}

// Drains every pending output message and keeps only the high-speed data parts, so alive or
// version replies queued before are lost to the caller.
std::vector<TConMsg> usblParts(TSimHead& h)
{
    std::vector<TConMsg> parts;
    for (TConMsg& m : h.TakeAllOutput())
        if (m.MsgType() == mtQuorNavRuvelHsData)
            parts.push_back(std::move(m));
    return parts;
}

// Drops each part's header and appends the payloads in the order received, without looking at
// sequence numbers, so swapped parts give reordered bytes.
std::vector<uint8_t> usblJoin(const std::vector<TConMsg>& parts)
{
    std::vector<uint8_t> b;
    for (const TConMsg& m : parts)
        b.insert(b.end(), m.data() + ConMsgHeaderSize, m.data() + m.Length());
    return b;
}

// Relies on receive queueing the whole reply before it returns; nothing here waits for later
// output.
std::vector<uint8_t> usblAskBlock(TSimHead& h, const TConMsg& cmd)
{
    h.receive(cmd);
    return usblJoin(usblParts(h));
}

// A block read back by its revision's layout.
struct UsblBlockView
{
    // Only a reference: the view must not outlive the joined block it reads.
    const std::vector<uint8_t>& b;
    SimUsbl::TBlockLayout lay;

    uint32_t u32(int at) const { return LE::get32(b.data() + at); }
    // The block's parameter copy starts at byte 4, right behind the length word L at byte 0.
    uint32_t param(int at) const { return u32(4 + at); }
    uint32_t n() const { return u32(lay.SampleCountAt); }
    // Revisions whose layout has no modem section report zero modem samples, whatever
    // DataPostTrigLen says.
    uint32_t modem() const { return lay.Modem ? param(PAt::DataPostTrigLen) : 0; }
    // d of the processor: TrigPos - WindowLen + round(PulseLen * Fs / 1e6) + PostTrigLen.
    double reference() const
    {
        // With the short parameters, 10000 µs at 100000 samples/s gives round(1000) = 1000
        // samples.
        const double pulse = std::round(double(param(PAt::PulseLen)) * param(PAt::SampleRate) / 1e6);
        // Done in double so a TrigPos smaller than WindowLen gives a negative value instead of an
        // unsigned wrap.
        return double(u32(lay.TrigPosAt)) - param(PAt::WindowLen) + pulse + param(PAt::PostTrigLen);
    }
    // Channel c; channel 0 runs on into the modem samples.
    std::vector<double> channel(int c) const
    {
        // Only channel 0 is extended, so its vector is n + modem long while channels 1 to 3 are n
        // long.
        const size_t count = n() + (c == 0 ? modem() : 0);
        std::vector<double> v(count);
        for (size_t i = 0; i < count; ++i) {
            // Channels are stored back to back as n int16 each, and the modem samples follow all
            // four (8 * n bytes); with n = 3000, channel 2 sample 5 is at SamplesAt + 2 * 6005 and
            // modem sample j at SamplesAt + 24000 + 2j.
            const size_t at = i < n() ? size_t(lay.SamplesAt) + 2 * (size_t(c) * n() + i) : size_t(lay.SamplesAt) + 8 * n() + 2 * (i - n());
            // Dividing by 32768 maps the int16 range onto [-1, 1).
            v[i] = LE::getI16(b.data() + at) / 32768.0;
        }
        return v;
    }
};

// Where a noiseless pulse starts: the first sample that is not zero.
int usblFirstSound(const std::vector<double>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0)
            return int(i);
    // An all-zero channel gives -1, which the callers reject by asserting a positive onset.
    return -1;
}

TEST(SimUsblHub, IdentityAndParameterHandshake)
{
    TSimHead h = usblHub();
    EXPECT_EQ(h.Node(), 90);
    EXPECT_EQ(ImageTypeOf(h.VersionWord()), 15);
    EXPECT_EQ(h.UsblRevision(), 6);
    // The low byte of the version word carries the revision.
    EXPECT_EQ(h.VersionWord() & 0xFF, 6u);
    const TUserCfg cfg = h.UserCfg();
    EXPECT_EQ(cfg.HeadType(), 15);
    EXPECT_EQ(cfg.GenericSubtype(), 13);
    EXPECT_NE(cfg.Bytes[71], 0) << "addressable transponders usable";

    // The console's head object takes it for a hub with a daughter board.
    TConHead console;
    // The version and user-configuration replies are fed to a console head the way the console
    // would parse them.
    for (uint8_t ask : {mtSendVersion, mtSendBBUser}) {
        h.receive(headRequest(ask, HubNodeNr));
        for (const TConMsg& m : h.TakeAllOutput())
            console.Write(m.view());
    }
    EXPECT_EQ(console.GetHeadType(), 15);
    EXPECT_EQ(console.VersionInfo().Version & 0xFF, 6u);
    EXPECT_TRUE(console.IsHub);
    EXPECT_TRUE(console.HasDaughterFpga);
    EXPECT_TRUE(std::equal(console.DaughterFpgaVersion().Bytes.begin(), console.DaughterFpgaVersion().Bytes.end(),
                           cfg.Bytes.begin() + 55));
    EXPECT_NE(console.DaughterFpgaVersion().Bytes, TFpgaVersionInfo{}.Bytes);

    // Earlier output is discarded first, so the single message after the tick is the alive reply;
    // an empty reply yields -1 and fails the check instead of reading past the end.
    auto aliveFlags = [&h] {
        h.TakeAllOutput();
        h.tick();
        const std::vector<TConMsg> out = h.TakeAllOutput();
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? -1 : int(out[0].view().u8(ConMsgOffset::Payload + 7));
    };
    EXPECT_EQ(aliveFlags(), 0x80 | 0x40 | 0x02) << "configuration held, parameters wanted, transceiver answers";
    SimUsbl::TParams p = shortParams();
    // One byte short of ParamsSize: the parameters-wanted bit must stay set.
    h.receive(usblParamsMsg(p, SimUsbl::ParamsSize - 1));
    EXPECT_EQ(aliveFlags(), 0x80 | 0x40 | 0x02) << "94 bytes are no parameter block";
    h.receive(usblParamsMsg(p));
    EXPECT_EQ(aliveFlags(), 0x80 | 0x02);
    EXPECT_EQ(h.Usbl().Params(), p);
    // Clearing TransceiverAnswers drops only the transceiver bit from the next alive message.
    h.Usbl().TransceiverAnswers = false;
    EXPECT_EQ(aliveFlags(), 0x80);
    h.receive(headRequest(mtReBoot, HubNodeNr));
    EXPECT_EQ(aliveFlags(), 0x80 | 0x40) << "asks again after a reboot";
    EXPECT_EQ(h.Usbl().Params(), p) << "and keeps what it had";

    // Data requests and sonar commands get nothing: it records on pings alone.
    h.receive(headRequest(mtSendData, HubNodeNr));
    h.receive(headRequest(mtHeadCommand, HubNodeNr));
    EXPECT_FALSE(h.HasOutput());
    h.receive(headRequest(mtSendVersion, HubNodeNr));
    ASSERT_EQ(h.OutputCount(), 1u);
    // The low byte is again the revision, 6.
    EXPECT_EQ(h.TakeAllOutput()[0].view().u32(ConMsgOffset::Payload) & 0xFFF, 0xF06u);
}

TEST(SimUsblHub, APingGetsOneBlockInEachRevisionsLayout)
{
    struct Case
    {
        int revision, paramsCopy, trigPosAt, sampleCountAt, samplesAt;
        bool modem;
    };
    // Revisions 2 and 4 share one layout; 5 moves every offset by 4 and adds modem samples, and 6
    // moves only the samples by a further 4.
    const Case cases[] = {{2, 91, 95, 99, 105, false}, {4, 91, 95, 99, 105, false}, {5, 95, 99, 103, 109, true},
                          {6, 95, 99, 103, 113, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        TSimHead h = usblHub();
        h.SetUsblRevision(c.revision);
        EXPECT_EQ(h.VersionRecord().Version & 0xFF, uint32_t(c.revision));
        // A target entry is ID, position, noise level and seed, as the noise test's block helper
        // fills it.
        h.Usbl().Targets = {{3, Eigen::Vector3d(10, -20, -80), 20, 7}};
        SimUsbl::TParams p = shortParams();
        // 100 modem samples, which only the revisions with a modem section record.
        LE::put32(p.data() + PAt::DataPostTrigLen, 100);
        h.receive(usblParamsMsg(p));
        h.receive(usblPing(3));
        EXPECT_EQ(h.Usbl().Pings(), 1);
        EXPECT_EQ(h.Usbl().LastPingId(), 3);
        const std::vector<TConMsg> parts = usblParts(h);
        const std::vector<uint8_t> b = usblJoin(parts);

        // Parts of at most 4096 bytes from the hub's node, numbered, the last marked.
        ASSERT_EQ(parts.size(), (b.size() + 4095) / 4096);
        for (size_t i = 0; i < parts.size(); ++i) {
            // 15 header bytes plus at most 4096 bytes of block per part.
            EXPECT_LE(parts[i].Length(), 15 + 4096);
            EXPECT_EQ(parts[i].Tx(), 90);
            EXPECT_EQ(parts[i].Rx(), 255);
            EXPECT_EQ(parts[i].Node(), 90);
            // Parts are numbered from 0, and the last one has 0x80 added, e.g. 0x85 for the sixth.
            EXPECT_EQ(parts[i].Seq(), i + 1 == parts.size() ? (0x80 | i) : i);
        }
        const size_t m = c.modem ? 100 : 0;
        // Four channels of 3000 int16 samples make 8 * 3000 bytes; each modem sample adds 2.
        ASSERT_EQ(b.size(), size_t(c.samplesAt) + 8 * 3000 + 2 * m);
        EXPECT_EQ(LE::get32(b.data()), b.size()) << "L";
        EXPECT_EQ(LE::get32(b.data() + c.sampleCountAt), 3000u);
        // The parameters as the hub used them, with the ping's ID.
        SimUsbl::TParams used = p;
        // The copy in the block carries the ping's ID in PingID, so the expected parameters are
        // patched to match.
        LE::put16(used.data() + PAt::PingID, 3);
        // Only the first paramsCopy bytes are compared, since the older layouts copy fewer
        // parameter bytes.
        EXPECT_TRUE(std::equal(used.begin(), used.begin() + c.paramsCopy, b.begin() + 4));
        const SimUsbl::TBlockLayout lay = SimUsbl::LayoutOf(c.revision);
        EXPECT_EQ(lay.TrigPosAt, c.trigPosAt);
        EXPECT_EQ(lay.SamplesAt, c.samplesAt);
        EXPECT_EQ(lay.Modem, c.modem);
    }
}

TEST(SimUsblHub, TrigPosPutsTheTargetAtItsRangeAndTheElementsGiveItsDirection)
{
    struct Case
    {
        int id;
        Eigen::Vector3d pos;
    };
    const Case cases[] = {{0, {30, -40, -60}},    {0, {0, 0, -10}},     {3, {-100, 20, -500}},
                          {5, {600, 500, -500}},  {7, {2, 3, -1}},      {0, {-300, 800, -400}}};
    const SimUsbl::TArray array = SimUsbl::HubArray();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TSimHead h = usblHub();
        // NoNoise keeps everything before the pulse at exactly zero, so the first nonzero sample
        // is the arrival.
        h.Usbl().Targets = {{c.id, c.pos, NoNoise, 1}};
        const SimUsbl::TParams p = shortParams();
        h.receive(usblParamsMsg(p));
        const std::vector<uint8_t> b = usblAskBlock(h, usblPing(c.id));
        const UsblBlockView v{b, SimUsbl::LayoutOf(6)};
        // Fixed values that the checks below take as the hub's sample rate and sound speed.
        const double fs = 100000, vos = 1475;
        const std::vector<double> ch0 = v.channel(0);
        const int onset = usblFirstSound(ch0);
        ASSERT_GT(onset, 0);

        // The processor's travel from d and the arrival, to within a sample.
        const double e = (v.reference() - onset) / fs;
        // Transponder pings halve the travel for a round trip; ID 0 uses the one-way travel, each
        // with its own fixed offset.
        const double range = c.id > 0 ? (e + 0.00267) * 0.5 * vos : (e - 0.001) * vos;
        // One sample is 1475 / 100000 = 0.01475 m, so the tolerance is 0.0074 m for the round trip
        // and 0.01475 m one way.
        EXPECT_NEAR(range, c.pos.norm(), (c.id > 0 ? 0.5 : 1.0) * vos / fs);

        // Phase of each element against element 0 at the sweep's centre: the direction cosine of
        // its baseline, d = wavelength * (phase / -2 pi) / |b|, as a processor reads it.
        auto demod = [&](const std::vector<double>& x) {
            std::complex<double> z;
            // The sweep falls from 28 kHz to 20 kHz in 10 ms: -800000 Hz/s.
            const double rate = (20000.0 - 28000.0) / 0.01;
            // The 1000 samples from the onset cover the short parameters' 10 ms pulse; the size
            // check stops at the channel's end.
            for (int i = onset; i < onset + 1000 && i < int(x.size()); ++i) {
                const double t = (i - onset) / fs;
                // The phase 2π(f0·t + rate·t²/2) follows the chirp, so the sum keeps only the
                // channel's carrier phase.
                z += x[size_t(i)] * std::polar(1.0, -(2 * std::numbers::pi * 28000 * t + std::numbers::pi * rate * t * t));
            }
            return z;
        };
        const std::complex<double> z0 = demod(ch0);
        for (int k = 1; k < 4; ++k) {
            SCOPED_TRACE(k);
            // z0 * conj(zk) gives element 0's phase minus element k's, in (-π, π].
            const double phase = std::arg(z0 * std::conj(demod(v.channel(k))));
            const Eigen::Vector3d base = array.Elements[size_t(k)];
            // 24000 Hz is the middle of the 20 to 28 kHz sweep, and dividing WaveVos by it gives
            // the wavelength.
            const double cosine = array.WaveVos / 24000 * (phase / (-2 * std::numbers::pi)) / base.norm();
            EXPECT_NEAR(cosine, base.normalized().dot(c.pos.normalized()), 0.01);
        }
    }
}

TEST(SimUsblHub, NoiseAtTheChosenLevelFromItsSeed)
{
    // A fresh hub for each call, so the same seed and ping count must give the same bytes; only
    // the last of the pings' blocks is returned.
    auto block = [](uint32_t seed, int pings, double snr) {
        TSimHead h = usblHub();
        h.Usbl().Targets = {{0, Eigen::Vector3d(0, 30, -40), snr, seed}};
        h.receive(usblParamsMsg(shortParams()));
        std::vector<uint8_t> b;
        for (int i = 0; i < pings; ++i)
            b = usblAskBlock(h, usblPing(0));
        return b;
    };
    const std::vector<uint8_t> a = block(11, 1, 20);
    EXPECT_EQ(block(11, 1, 20), a) << "the same hub, the same bytes";
    EXPECT_NE(block(12, 1, 20), a) << "another seed";
    // The second ping's block from the same hub differs, so the noise carries on from one block to
    // the next.
    EXPECT_NE(block(11, 2, 20), a) << "another ping";

    // Before the pulse the channels hold noise alone: a pulse of amplitude 0.5 at 20 dB.
    for (double snr : {20.0, 6.0}) {
        const std::vector<uint8_t> b = block(11, 1, snr);
        const UsblBlockView v{b, SimUsbl::LayoutOf(6)};
        // A sine of amplitude 0.5 has an RMS of 0.354; 20 dB below that is 0.0354, and 6 dB below
        // is about 0.177.
        const double want = 0.5 / std::numbers::sqrt2 * std::pow(10, -snr / 20);
        for (int c = 0; c < 4; ++c) {
            const std::vector<double> x = v.channel(c);
            double power = 0;
            // The first 1000 samples are taken to lie before the pulse reaches the array.
            for (int i = 0; i < 1000; ++i)
                power += x[size_t(i)] * x[size_t(i)];
            // The tolerance is 8 % of the expected RMS.
            EXPECT_NEAR(std::sqrt(power / 1000), want, want * 0.08) << snr << " dB, channel " << c;
        }
    }

    // An ID nobody answers to: noise alone, all through the block.
    TSimHead h = usblHub();
    // The only target answers to ID 3, and the ping below asks for 5.
    h.Usbl().Targets = {{3, Eigen::Vector3d(0, 30, -40), 20, 1}};
    h.receive(usblParamsMsg(shortParams()));
    const std::vector<uint8_t> b = usblAskBlock(h, usblPing(5));
    const UsblBlockView v{b, SimUsbl::LayoutOf(6)};
    ASSERT_EQ(v.n(), 3000u);
    // The parameter copy still records the ID that was pinged, though nobody answered.
    EXPECT_EQ(LE::get16(b.data() + 4 + PAt::PingID), 5);
    double peak = 0;
    for (int c = 0; c < 4; ++c)
        for (double x : v.channel(c))
            peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.0);
    EXPECT_LT(peak, 0.2) << "no pulse of 0.5";
}

TEST(SimUsblHub, TheModemReplyCarriesItsTextBehindThePulse)
{
    // A symbol of 2500 samples lasts 25 ms at 100 kHz.
    const int fs = 100000, symbol = 2500;
    // Up or down: which 20-24 kHz sweep the symbol at s matches better.
    auto bitAt = [&](const std::vector<double>& x, int s) {
        double up = 0, down = 0;
        // 4000 Hz across a 25 ms symbol: 160000 Hz/s.
        const double rate = 4000 / 0.025;
        for (int i = 0; i < symbol; ++i) {
            const double t = double(i) / fs;
            up += x[size_t(s + i)] * std::sin(2 * std::numbers::pi * 20000 * t + std::numbers::pi * rate * t * t);
            down += x[size_t(s + i)] * std::sin(2 * std::numbers::pi * 24000 * t - std::numbers::pi * rate * t * t);
        }
        // The bit is 1 when the rising 20 to 24 kHz sweep correlates more strongly than the
        // falling one.
        return up > down;
    };
    auto text = [&](const std::vector<uint8_t>& b, bool& sync) {
        const UsblBlockView v{b, SimUsbl::LayoutOf(6)};
        const std::vector<double> x = v.channel(0);
        // 5000 samples is the 50 ms pulse at 100 kHz.
        const int start = usblFirstSound(x) + 5000;   // behind the 50 ms pulse
        sync = bitAt(x, start);
        std::string s;
        for (int k = 0; k < 4; ++k) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte |= int(bitAt(x, start + symbol * (1 + 8 * k + bit))) << bit;
            s.push_back(char(byte));
        }
        return s;
    };

    TSimHead h = usblHub();
    h.Usbl().Targets = {{0, Eigen::Vector3d(0, 30, -40), NoNoise, 1}, {4, Eigen::Vector3d(50, 0, -90), NoNoise, 4}};
    h.Usbl().ModemId = 4;
    // The default parameters record no modem samples yet.
    h.receive(usblParamsMsg(SimUsbl::DefaultParams()));
    // The node sends the text before the parameters that lengthen the recording: the reply waits.
    h.receive(usblModemText("abcd"));
    EXPECT_EQ(h.Usbl().ModemText(), "abcd");
    EXPECT_TRUE(h.Usbl().ModemPending());
    EXPECT_TRUE(usblParts(h).empty());
    SimUsbl::TParams p = SimUsbl::DefaultParams();
    // A sync symbol and 32 bits make 33 symbols of 2500 samples: 82500 samples, just enough for
    // the reader above.
    LE::put32(p.data() + PAt::DataPostTrigLen, 82500);
    h.receive(usblParamsMsg(p));
    const std::vector<uint8_t> b = usblJoin(usblParts(h));
    // 113 header bytes, 4 channels of the default 10000 samples, and 82500 modem samples.
    ASSERT_EQ(b.size(), 113u + 8 * 10000 + 2 * 82500);
    EXPECT_EQ(LE::get16(b.data() + 4 + PAt::PingID), 4) << "from the modem transponder";
    bool sync = false;
    EXPECT_EQ(text(b, sync), "abcd");
    EXPECT_TRUE(sync);
    EXPECT_FALSE(h.Usbl().ModemPending());

    // With parameters in place it answers at once, with the text chosen for the transponder.
    h.Usbl().ModemReply = "W0k!";
    h.receive(usblModemText("png\n"));
    const std::vector<uint8_t> w = usblJoin(usblParts(h));
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(text(w, sync), "W0k!");
    h.receive(usblCommand(SimUsbl::CmdModemAck, {}));
    EXPECT_EQ(h.Usbl().ModemAcks(), 1);
    // The count covers the two texts sent; the acknowledgement is counted on its own.
    EXPECT_EQ(h.Usbl().ModemCommands(), 2);

    // Revisions before 5 record no modem samples: the reply is an ordinary block.
    h.SetUsblRevision(4);
    h.receive(usblModemText("abcd"));
    // 105 bytes ahead of the samples and no modem section, even though DataPostTrigLen is still
    // 82500.
    EXPECT_EQ(usblJoin(usblParts(h)).size(), 105u + 8 * 10000);
}

TEST(SimUsblHub, OneShotFaultsOnTheNextBlock)
{
    // 1500 samples a channel: 12113 bytes, three parts.
    SimUsbl::TParams p = shortParams();
    // 113 + 8 * 1500 = 12113 bytes, which splits into parts of 4096, 4096 and 3921 bytes.
    LE::put32(p.data() + PAt::WindowLen, 1500);
    struct Case
    {
        const char* what;
        std::function<void(TSimHead&)> fault;
        std::vector<uint8_t> seqs;
        size_t bytes;
    };
    // Each case gives the sequence numbers expected and the total payload bytes; an abort part
    // carries no block bytes, so only the first part's 4096 remain.
    const std::vector<Case> cases = {
        {"none", [](TSimHead&) {}, {0, 1, 0x82}, 12113},
        {"dropped", [](TSimHead& h) { h.DropNext(mtQuorNavRuvelHsData); }, {}, 0},
        {"a part left out", [](TSimHead& h) { h.SkipPartOfNext(1, mtQuorNavRuvelHsData); }, {0, 0x82}, 12113 - 4096},
        {"aborted", [](TSimHead& h) { h.AbortNextAfter(1, mtQuorNavRuvelHsData); }, {0, 0xFF}, 4096},
        {"cut short", [](TSimHead& h) { h.TruncateNext(5000, mtQuorNavRuvelHsData); }, {0, 0x81}, 5000},
        {"two parts swapped", [](TSimHead& h) { h.SwapPartsOfNext(0, 1, mtQuorNavRuvelHsData); }, {1, 0, 0x82}, 12113},
        {"the last swapped in", [](TSimHead& h) { h.SwapPartsOfNext(2, 1); }, {0, 0x82, 1}, 12113},
        {"silent", [](TSimHead& h) { h.Silence(1); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSimHead h = usblHub();
        h.Usbl().Targets = {{0, Eigen::Vector3d(0, 30, -40), 20, 1}};
        h.receive(usblParamsMsg(p));
        // The fault is armed after the parameters, so it falls on the ping's block.
        c.fault(h);
        h.receive(usblPing(0));
        const std::vector<TConMsg> parts = usblParts(h);
        std::vector<uint8_t> seqs;
        for (const TConMsg& m : parts)
            seqs.push_back(m.Seq());
        EXPECT_EQ(seqs, c.seqs);
        EXPECT_EQ(usblJoin(parts).size(), c.bytes);
        // The tick ends a silence; the faults themselves are spent on a single block.
        h.tick();   // the silence ends
        h.receive(usblPing(0));
        // The check that every fault touches only one block.
        EXPECT_EQ(usblJoin(usblParts(h)).size(), 12113u) << "the next block is whole";
    }

    // Header words that say more than the block carries; once.
    TSimHead h = usblHub();
    h.receive(usblParamsMsg(p));
    // The length word claims 20000 while 12113 bytes are carried.
    h.Usbl().LengthPastDataNext(20000);
    std::vector<uint8_t> b = usblAskBlock(h, usblPing(0));
    EXPECT_EQ(b.size(), 12113u);
    EXPECT_EQ(LE::get32(b.data()), 20000u);
    // The sample-count word at 103 (the revision-6 offset) claims 1600 against the 1500 carried.
    h.Usbl().SampleCountPastDataNext(1600);
    b = usblAskBlock(h, usblPing(0));
    EXPECT_EQ(LE::get32(b.data()), 12113u);
    EXPECT_EQ(LE::get32(b.data() + 103), 1600u);
    b = usblAskBlock(h, usblPing(0));
    // Back to the true count on the block after.
    EXPECT_EQ(LE::get32(b.data() + 103), 1500u);
}

TEST(SimUsblHub, ABlockNeverOutgrowsWhatTheLinkCarries)
{
    TSimHead h = usblHub();
    SimUsbl::TParams p = SimUsbl::DefaultParams();
    // A window of 200000 samples plus 100000 modem samples would pass MaxBlock, so the hub must
    // shorten something.
    LE::put32(p.data() + PAt::WindowLen, 200000);
    LE::put32(p.data() + PAt::DataPostTrigLen, 100000);
    h.receive(usblParamsMsg(p));
    const std::vector<uint8_t> b = usblAskBlock(h, usblPing(0));
    EXPECT_LE(b.size(), SimUsbl::MaxBlock);
    const uint32_t n = LE::get32(b.data() + 103);
    // The channels lose samples while the modem section stays whole, and L still equals the real
    // size.
    EXPECT_EQ(b.size(), 113 + 8 * n + 2 * 100000u) << "the modem samples kept, the channels cut";
    EXPECT_EQ(LE::get32(b.data()), b.size());
}

class SimUsblHubPtys : public ::testing::Test, public QelmLink::Fixture
{
};

TEST_F(SimUsblHubPtys, ControlOnACardLinkBlocksThroughTheHubLink)
{
    // A second pseudo-terminal pair for the blocks; the hub link is given port 9 below as well.
    TestSupport::PtyPair dataPty(9);
    ASSERT_TRUE(dataPty.ok());
    // The peer answers control on the fixture's pty and sends its blocks on dataPty.
    TestSupport::PtyHubPeer hub(pty, dataPty);
    hub.head.Usbl().Targets = {{0, Eigen::Vector3d(30, -40, -60), 20, 1}};
    TestSupport::TRecordingNode& positioning = node(HubNodeNr);
    start();
    const QString key = QStringLiteral("Comms\\Hub");
    // The settings are written before the link reads its key and is activated.
    ports.reg.WriteBool(key, QStringLiteral("Enabled"), true);
    ports.reg.WriteInteger(key, QStringLiteral("Port"), 9);
    TConQuorNavRuvelHsComms hubLink;
    hubLink.RegCtrl = &ports.reg;
    hubLink.Key = key;
    hubLink.SetConnection(&ex);
    hubLink.SetActive(true);
    ASSERT_TRUE(hubLink.Active());

    hub.tick();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return positioning.Count(mtAlive) == 1; }));
    // 15 header bytes put payload byte 7, the flag byte checked earlier, at 22.
    EXPECT_EQ(positioning.Last(mtAlive)->u8(15 + 7), 0x80 | 0x40 | 0x02);

    const SimUsbl::TParams p = shortParams();
    command(positioning, usblParamsMsg(p));
    command(positioning, usblPing(0));
    // Counting forwarded blocks waits for the whole block, not only its first part.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return hubLink.BlocksForwarded() == 1; }));
    EXPECT_EQ(hub.blocksSent, 1);
    std::vector<TConMsg> parts;
    for (const TConMsg& m : positioning.Messages())
        if (m.MsgType() == mtQuorNavRuvelHsData)
            parts.push_back(m);
    ASSERT_EQ(parts.size(), 6u);
    // 0x80 added to 5 marks the sixth part as the last.
    EXPECT_EQ(parts.back().Seq(), 0x85);
    // The block the hub made, byte for byte.
    SimUsbl::TBlockContent content;
    content.Params = p;
    content.Target = hub.head.Usbl().TargetOf(0);
    // Block rebuilds the hub's bytes from the parameters and target alone, so the synthesis
    // depends on nothing else.
    EXPECT_EQ(usblJoin(parts), SimUsbl::Block(content));

    // A block whose first two parts changed places has a length word that disagrees with its
    // frame: the hub link passes it over, and the next one is found.
    hub.head.SwapPartsOfNext(0, 1);
    command(positioning, usblPing(0));
    command(positioning, usblPing(0));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return hubLink.BlocksForwarded() == 2; }));
    // Three blocks were sent, but only two were forwarded: the swapped block is dropped.
    EXPECT_EQ(hub.blocksSent, 3);
    // The dropped block may be counted as a header mismatch or as a bad match.
    EXPECT_GE(hubLink.Frames().HeaderMismatches() + hubLink.Frames().BadMatches(), 1);
}

} // namespace SimUsblHubTest
