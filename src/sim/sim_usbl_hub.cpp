/*
 * Builds the sample blocks a USBL hub returns and runs a simulated hub from console messages. The
 * SimUsbl functions make one block: a header layout chosen by revision, a chirp and optional modem
 * symbols delayed for each array element, Gaussian noise keyed by seed and sample index, and the
 * trigger and count words. TSimUsblHub keeps the last parameters, the targets and one-shot header
 * overrides, and turns ping and modem commands into blocks. TSimHead sends hub messages to it and
 * cuts each block into numbered data messages, applying any queued fault.
 */
#include "sim/sim_usbl_hub.h"

#include "core/byte_order.h"
#include "core/head_records.h"
#include "sim/sim_head.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double SimUsblTwoPi = 2 * std::numbers::pi;

// A counter-based generator: every sample's noise comes from its own position, so a channel
// synthesised in pieces equals the channel synthesised whole.
uint64_t simUsblMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double simUsblUniform(uint64_t x)   // in (0, 1]
{
    // Takes the top 53 bits plus one, scaled by 2^-53, so the result is never 0 and the logarithm
    // below stays finite.
    return (double(simUsblMix(x) >> 11) + 1.0) * 0x1.0p-53;
}

double simUsblGauss(uint32_t seed, int channel, int64_t i)
{
    // Sample i uses keys 2i and 2i+1 on top of a base set by seed and channel, so no two samples
    // share a draw; the pair goes through the Box–Muller formula.
    const uint64_t key = simUsblMix(uint64_t(seed) * 4 + uint64_t(channel & 3)) + uint64_t(i) * 2;
    const double u1 = simUsblUniform(key), u2 = simUsblUniform(key + 1);
    return std::sqrt(-2 * std::log(u1)) * std::cos(SimUsblTwoPi * u2);
}

// One element's signal at time t (s) after the pulse reached it.
double simUsblPulse(const SimUsbl::TSignal& s, double t)
{
    if (t < 0)
        return 0;
    if (t < s.PulseLen) {
        // Linear chirp: the phase's derivative is F1 + rate * t, sweeping from F1 to F2 over
        // PulseLen.
        const double rate = (s.F2 - s.F1) / s.PulseLen;
        return std::cos(SimUsblTwoPi * s.F1 * t + std::numbers::pi * rate * t * t);
    }
    const double k = std::floor((t - s.PulseLen) / SimUsbl::SymbolLen);
    if (k >= double(s.Symbols.size()))
        return 0;
    const double tau = t - s.PulseLen - k * SimUsbl::SymbolLen;
    const double rate = (SimUsbl::SymbolF2 - SimUsbl::SymbolF1) / SimUsbl::SymbolLen;
    // After the pulse each SymbolLen slot holds one symbol: true sweeps up from SymbolF1 to
    // SymbolF2, false sweeps down from SymbolF2.
    if (s.Symbols[size_t(k)])
        return std::sin(SimUsblTwoPi * SimUsbl::SymbolF1 * tau + std::numbers::pi * rate * tau * tau);
    return std::sin(SimUsblTwoPi * SimUsbl::SymbolF2 * tau - std::numbers::pi * rate * tau * tau);
}

uint32_t simUsblU32(const SimUsbl::TParams& p, int at) { return LE::get32(p.data() + at); }

} // namespace

SimUsbl::TParams SimUsbl::DefaultParams()
{
    TParams p{};
    uint8_t* b = p.data();
    LE::putF32(b + ParamsAt::VOS, 1475.0f);
    LE::putF32(b + ParamsAt::Range, 200.0f);
    LE::put32(b + ParamsAt::ReplyTimeout, 320);
    b[13] = 1;
    b[14] = 30;
    LE::put32(b + ParamsAt::BandF1, 28000);
    LE::put32(b + ParamsAt::BandF2, 20000);
    // PulseLen is in microseconds, as Block divides it by 1e6, so at 100000 samples a second the
    // pulse is 5000 samples long.
    LE::put32(b + ParamsAt::PulseLen, 50000);
    LE::put32(b + ParamsAt::SampleRate, 100000);
    LE::put32(b + ParamsAt::WindowLen, 10000);
    LE::put32(b + ParamsAt::PostTrigLen, 2500);
    LE::put16(b + ParamsAt::HubThreshold, 620);
    b[44] = 3;
    LE::put32(b + 45, 50000);
    LE::putF32(b + 49, 1.5f);
    LE::putF32(b + 53, 1.5f);
    b[58] = 1;
    b[ParamsAt::IDSet] = 1;   // the responder
    return p;
}

SimUsbl::TBlockLayout SimUsbl::LayoutOf(int revision)
{
    // Revisions 6 and above share one layout and 5 has its own; every lower value, 0 and negatives
    // included, takes the oldest.
    if (revision >= 6)
        return {ParamsSize, 99, 103, 113, true};
    if (revision == 5)
        return {ParamsSize, 99, 103, 109, true};
    return {ParamsSize - 4, 95, 99, 105, false};
}

SimUsbl::TArray SimUsbl::HubArray()
{
    TArray a;
    a.Elements = {Eigen::Vector3d(0, 0, 0), Eigen::Vector3d(-0.01225, -0.02121, 0.01732),
                  Eigen::Vector3d(0.0245, 0, 0.01732), Eigen::Vector3d(-0.01225, 0.02121, 0.01732)};
    a.WaveVos = 1605;
    return a;
}

SimUsbl::TArray SimUsbl::ScopeArray()
{
    TArray a = HubArray();
    for (Eigen::Vector3d& e : a.Elements)
        e *= 0.033 / 0.03;
    a.WaveVos = 1485;
    return a;
}

double SimUsbl::ReferenceTime(double R, double vos, bool twoWay)
{
    if (!(vos > 0))
        return 0;
    // For example, R = 147.5 m at 1475 m/s is 0.1 s one way plus the responder delay, or 0.2 s
    // less TwoWayOffset both ways.
    return twoWay ? 2 * R / vos - TwoWayOffset : R / vos + ResponderDelayMs / 1000;
}

std::vector<bool> SimUsbl::ModemSymbols(const std::string& text)
{
    std::vector<bool> s{true};   // synchronisation
    // Takes at most four characters, each least significant bit first, after the sync symbol, so
    // "AB" gives 1 + 16 = 17 symbols.
    for (size_t k = 0; k < std::min<size_t>(text.size(), 4); ++k)
        for (int bit = 0; bit < 8; ++bit)
            s.push_back((uint8_t(text[k]) >> bit & 1) != 0);
    return s;
}

std::vector<double> SimUsbl::Channel(const TSignal& s, int c, int first, int n)
{
    // An n of zero or less gives an empty vector; a bad channel or sample rate gives n zeros.
    std::vector<double> out(size_t(std::max(n, 0)), 0.0);
    if (c < 0 || c > 3 || !(s.Fs > 0))
        return out;
    const Eigen::Vector3d& e = s.Array.Elements[size_t(c)];
    // The extra path to this element against element 0, at the array's wave speed.
    const double lead = (s.Pos - e).norm() - s.Pos.norm();
    const double onset = s.Onset + lead / s.Array.WaveVos * s.Fs;
    // Amplitude / sqrt(2) is the tone's RMS, so amplitude 1 at 20 dB gives sigma of about 0.0707;
    // with no SnrDb there is no noise.
    const double sigma = s.SnrDb ? s.Amplitude / std::numbers::sqrt2 * std::pow(10.0, -*s.SnrDb / 20) : 0;
    const double end = s.PulseLen + SymbolLen * double(s.Symbols.size());
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        const double t = (i - onset) / s.Fs;
        double v = t >= 0 && t < end ? s.Amplitude * simUsblPulse(s, t) : 0;
        if (sigma > 0)
            v += sigma * simUsblGauss(s.Seed, c, i);
        out[size_t(k)] = v;
    }
    return out;
}

int16_t SimUsbl::ToI16(double v)
{
    // 1.0 maps to 32768, so 1.0 itself clamps to 32767 while -1.0 reaches -32768.
    return int16_t(std::clamp(std::lround(v * 32768), -32768l, 32767l));
}

uint16_t SimUsbl::ToOffsetU16(double v)
{
    return uint16_t(std::clamp(std::lround(v * 32768) + 32768, 0l, 65535l));
}

double SimUsbl::NominalOnset(int n, int p, int post)
{
    // The onset leaves post samples after the pulse, but never more than half the free room: n
    // 10000, p 5000, post 2500 give free 5000 and onset 2500.
    const int free = std::max(n - p, 0);
    return double(free - std::min(std::max(post, 0), free / 2));
}

std::vector<uint8_t> SimUsbl::Block(const TBlockContent& b)
{
    const TBlockLayout lay = LayoutOf(b.Revision);
    TParams p = b.Params;
    LE::put16(p.data() + ParamsAt::PingID, uint16_t(b.Id));
    const uint32_t fs = simUsblU32(p, ParamsAt::SampleRate);
    const uint32_t window = simUsblU32(p, ParamsAt::WindowLen);
    const uint32_t post = simUsblU32(p, ParamsAt::PostTrigLen);
    // Modem samples take at most half the room after the header. The four channels, 8 bytes per
    // sample between them, share the rest, and SampleCount above 0 replaces WindowLen.
    const int64_t room = int64_t(MaxBlock) - lay.SamplesAt;
    const int64_t m = lay.Modem ? std::min<int64_t>(simUsblU32(p, ParamsAt::DataPostTrigLen), room / 2) : 0;
    const int64_t n = std::min<int64_t>(b.SampleCount > 0 ? b.SampleCount : window, (room - 2 * m) / 8);

    TSignal s;
    s.F1 = simUsblU32(p, ParamsAt::BandF1);
    s.F2 = simUsblU32(p, ParamsAt::BandF2);
    s.PulseLen = simUsblU32(p, ParamsAt::PulseLen) / 1e6;
    s.Fs = fs;
    const double pulse = std::round(double(simUsblU32(p, ParamsAt::PulseLen)) * fs / 1e6);
    // The reference position lies the target's travel after its arrival at element 0.
    double lag = 0;
    if (b.Target) {
        s.Pos = b.Target->Pos;
        s.SnrDb = b.Target->SnrDb;
        s.Seed = b.Target->Seed;
        // A ping id above 0 uses the two-way time; id 0 uses the one-way time plus the responder
        // delay.
        lag = fs * ReferenceTime(s.Pos.norm(), LE::getF32(p.data() + ParamsAt::VOS), b.Id > 0);
        if (m > 0 && !b.ModemText.empty())
            s.Symbols = ModemSymbols(b.ModemText);
    } else {
        s.PulseLen = 0;   // nobody answered: noise alone, at the level of a target at 20 dB
    }
    // Sequence differs for each block of a hub, so repeated pings draw fresh noise.
    s.Seed += b.Sequence * 0x10001u;
    const double nominal = NominalOnset(int(n), int(std::min(pulse, 1e9)), int(std::min<uint32_t>(post, 1u << 30)));
    const int64_t d = std::llround(nominal + lag);
    // d is the reference position rounded to a whole sample. The arrival at element 0 sits lag
    // samples before it, so a fractional delay survives the rounding.
    s.Onset = double(d) - lag;
    // With the defaults and no lag: 2500 + 10000 - 5000 - 2500 = 5000; a negative result is
    // written as 0.
    const int64_t trig = d + int64_t(window) - int64_t(pulse) - int64_t(post);

    const size_t size = size_t(lay.SamplesAt + 8 * n + 2 * m);
    std::vector<uint8_t> out(size, 0);
    uint8_t* h = out.data();
    LE::put32(h, b.LengthWord.value_or(uint32_t(size)));
    std::copy_n(p.begin(), lay.ParamsCopy, h + 4);
    LE::put32(h + lay.TrigPosAt, uint32_t(std::clamp<int64_t>(trig, 0, std::numeric_limits<uint32_t>::max())));
    LE::put32(h + lay.SampleCountAt, b.SampleCountWord.value_or(uint32_t(n)));

    for (int c = 0; c < 4; ++c) {
        // Channel 0 is made n + m samples long; its part past n becomes the modem samples after
        // all four channels.
        const std::vector<double> v = Channel(s, c, 0, int(n + (c == 0 ? m : 0)));
        for (int64_t i = 0; i < n; ++i)
            LE::put16(h + lay.SamplesAt + 2 * (c * n + i), uint16_t(ToI16(v[size_t(i)])));
        if (c == 0)
            for (int64_t i = 0; i < m; ++i)
                LE::put16(h + lay.SamplesAt + 8 * n + 2 * i, uint16_t(ToI16(v[size_t(n + i)])));
    }
    return out;
}

// --- TSimUsblHub ------------------------------------------------------------------------------

void TSimUsblHub::TakeParams(const uint8_t* p)
{
    // Reads exactly ParamsSize bytes from p.
    std::copy_n(p, SimUsbl::ParamsSize, params.begin());
    hasParams = true;
}

const SimUsbl::TTarget* TSimUsblHub::TargetOf(int id) const
{
    for (const SimUsbl::TTarget& t : Targets)
        if (t.Id == id)
            return &t;
    return nullptr;
}

std::vector<uint8_t> TSimUsblHub::block(int id, const std::string& modem, int revision)
{
    SimUsbl::TBlockContent b;
    b.Params = params;
    b.Revision = revision;
    b.Id = id;
    b.Target = TargetOf(id);
    b.SampleCount = SampleCount;
    b.ModemText = modem;
    b.Sequence = blocks++;
    // std::exchange makes each header override apply to one block only.
    b.LengthWord = std::exchange(lengthWord, std::nullopt);
    b.SampleCountWord = std::exchange(sampleCountWord, std::nullopt);
    return SimUsbl::Block(b);
}

std::vector<uint8_t> TSimUsblHub::modemBlock(int revision)
{
    int id = ModemId;
    // When no target has ModemId the first target is used; with no targets ModemId stays, raised
    // to 0 if negative.
    if (!TargetOf(id) && !Targets.empty())
        id = Targets.front().Id;
    return block(std::max(id, 0), ModemReply.empty() ? modemText : ModemReply, revision);
}

std::vector<std::vector<uint8_t>> TSimUsblHub::Command(uint8_t cmd, const uint8_t* arg, int revision)
{
    std::vector<std::vector<uint8_t>> out;
    switch (cmd) {
    case SimUsbl::CmdPing:
        ++pings;
        lastPingId = LE::get16(arg);
        out.push_back(block(lastPingId, {}, revision));
        break;
    case SimUsbl::CmdModemAck:
        ++modemAcks;
        break;
    case SimUsbl::CmdModemText: {
        // u16 2, a byte 1, u16 bits, then the text.
        const int bits = std::min<int>(LE::get16(arg + 3), 8 * (SimUsbl::ArgumentSize - 5));
        modemText.clear();
        // Whole bytes only, at most four, stopping at a zero byte, so 20 bits of "ABC" keep "AB".
        for (int k = 0; k < bits / 8 && k < 4 && arg[5 + k] != 0; ++k)
            modemText.push_back(char(arg[5 + k]));
        ++modemCommands;
        // The reply records DataPostTrigLen samples more: it waits for parameters that ask for them.
        modemPending = SimUsbl::LayoutOf(revision).Modem && LE::get32(params.data() + SimUsbl::ParamsAt::DataPostTrigLen) == 0;
        if (!modemPending)
            out.push_back(modemBlock(revision));
        break;
    }
    default:
        break;
    }
    return out;
}

std::vector<std::vector<uint8_t>> TSimUsblHub::AfterParams(int revision)
{
    std::vector<std::vector<uint8_t>> out;
    if (modemPending && LE::get32(params.data() + SimUsbl::ParamsAt::DataPostTrigLen) > 0) {
        modemPending = false;
        out.push_back(modemBlock(revision));
    }
    return out;
}

// --- TSimHead as the hub ----------------------------------------------------------------------

void TSimHead::SetUsblHub(bool on)
{
    if (!on) {
        usbl.reset();
        return;
    }
    // emplace builds a fresh hub, replacing any earlier one along with its targets and counters.
    usbl.emplace();
    SetHeadType(SimUsbl::HeadType);
    SetUsblRevision(SimUsbl::Revision);
    TUserCfg cfg = UserCfg();
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = SimUsbl::DefaultSubtype;
    // The daughter board's FPGA: version 1, 16 blocks.
    const uint8_t fpga[HeadRec::FpgaVersionSize] = {1, 0, 0, 0, 0, 16, 0, 0x34, 0x12, 0, 0x24, 0x03, 0x20, 0x01};
    std::copy(std::begin(fpga), std::end(fpga), cfg.Bytes.begin() + SimUsbl::CfgDaughterFpgaAt);
    cfg.Bytes[SimUsbl::CfgTransponderAt] = 1;
    SetUserCfg(cfg);
    // The head asks for parameters until an mtQuorNavParams message of full size arrives.
    hasParams = false;
    needsParams = true;
}

bool TSimHead::handleUsbl(const TConMsgView& msg)
{
    std::vector<std::vector<uint8_t>> blocks;
    // Dereferences usbl, so the hub must be on. False hands any other message type back to the
    // caller.
    switch (msg.MsgType()) {
    case mtQuorNavParams:
        if (PayloadOf(msg).size() >= size_t(SimUsbl::ParamsSize)) {   // a shorter block is ignored
            usbl->TakeParams(msg.data() + ConMsgOffset::Payload);
            hasParams = true;
            needsParams = false;
            blocks = usbl->AfterParams(UsblRevision());
        }
        break;
    case mtQuorRuvelCmd:
        if (msg.Length() >= SimUsbl::CommandMsgSize)
            blocks = usbl->Command(msg.u8(SimUsbl::CommandAt), msg.data() + SimUsbl::ArgumentAt, UsblRevision());
        break;
    case mtSendData:
    case mtHeadCommand:
        break;   // a hub records on pings alone
    default:
        return false;
    }
    for (std::vector<uint8_t>& b : blocks)
        putOutBlock(std::move(b));
    return true;
}

void TSimHead::putOutBlock(std::vector<uint8_t> block)
{
    // One fault is taken per block, not per part: Drop loses the whole block, and Truncate cuts it
    // to arg bytes (negative as 0) before the split.
    const Fault f = takeFault(mtQuorNavRuvelHsData);
    if (f.kind == FaultKind::Drop)
        return;
    if (f.kind == FaultKind::Truncate)
        block.resize(std::min(block.size(), size_t(std::max(f.arg, 0))));
    const size_t total = block.size();
    // There is at least one part, so an empty block still goes out as a header-only message; 2.5 *
    // MaxPart bytes make 3 parts.
    const size_t count = std::max<size_t>(1, (total + SimUsbl::MaxPart - 1) / SimUsbl::MaxPart);
    std::vector<TConMsg> parts;
    for (size_t i = 0; i < count; ++i) {
        const size_t off = i * SimUsbl::MaxPart;
        const size_t n = std::min<size_t>(SimUsbl::MaxPart, total - off);
        TConMsg m = newMessage(uint16_t(ConMsgHeaderSize + n), mtQuorNavRuvelHsData);
        // The part index fills the low 7 bits and wraps past 127; only the last part carries
        // SeqLastBit.
        m.setSeq(uint8_t((i & 0x7F) | (i + 1 == count ? SeqLastBit : 0)));
        m.setBytes(ConMsgHeaderSize, block.data() + off, n);
        parts.push_back(std::move(m));
    }
    queueParts(std::move(parts), f);
}
