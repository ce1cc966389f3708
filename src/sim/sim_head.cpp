/*
 * Simulates a sonar head on the console's bus: it takes messages through receive, keeps its
 * configuration and program image in a simulated flash, and queues its answers for tests to
 * collect with TakeOutput or TakeAllOutput. sendLine plays the first role that is set, in this
 * order: engineering reply, mini attitude sensor, Tavix pod, bathy, Doppler log, profiler,
 * sidescan or sub-bottom, then a scanning sonar with a seabed scene, plain synthetic lines or
 * fast-scan data. tick drives time: it sends an alive each tick, pays owed lines when paced, and
 * sends unasked lines. Messages built here are queued through putOut, which applies any armed
 * fault and splits data lines into sequenced parts.
 */
#include "sim/sim_head.h"

#include "core/bin_files.h"
#include "core/device_defs.h"
#include "core/program_image.h"

#include <algorithm>
#include <cmath>

namespace {

// Bearings wrap modulo a full turn in bearing steps.
constexpr int Turn = HeadData::BearingSteps;
constexpr uint16_t CtlAdc8On = TCtrlSet::mask(adc8on);
constexpr uint16_t CtlToggleAdcMux = TCtrlSet::mask(toggleadcmux);
// No message goes out in more than this many parts: putOut widens the part size to stay within it.
constexpr int MaxParts = 128;
// Flash offsets of the user configuration and of the program image, which holds the version record
// read at reboot.
constexpr int CfgBlock = 768;
constexpr int ProgramBlock = 384;
// Tilt in its configuration: the flag of an analog board and the value of a digital one.
constexpr int CfgTiltFlagAt = 82, CfgTiltValueAt = 145;
constexpr int CfgInterleaveAt = 72;   // not 0: an analog board that can interleave its two channels

// The profiler block as the console's default leaves it: clockwise full circle in steps of 16,
// 2 m range (3.0 ms), lockout 500 us.
constexpr std::array<uint8_t, SonarParamsSize> ProfilerStartBytes = {
    0x04, 0x03, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x1E, 0x00, 0x14, 0x00, 0x00, 0x00, 0xFF, 0x18, 0x1C, 0x01, 0x64, 0x64, 0x64, 0x00, 0x64, 0x00,
    0x19, 0x10, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x40, 0x06, 0x00, 0x00, 0x00, 0x00,
    0x1C, 0x1C, 0x01, 0x01, 0x64, 0x64, 0x64, 0x64, 0x64, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00};

// Clamps rather than wraps: a limit of Turn or more becomes Turn - 1.
uint16_t limitBearing(uint16_t v) { return v >= Turn ? uint16_t(Turn - 1) : v; }

// Head command 16 (test) or 6 (sweep) of its whole length: the mode and the fields after the
// sub-command; false for any other command.
bool takeEngCommand(const TConMsgView& msg, TSimHead::TEngMode& mode, std::vector<uint8_t>& fields)
{
    // A test command needs at least 53 bytes and a sweep at least 35. Fields are copied from byte
    // 16 up to that length, so test mode keeps 37 field bytes, sweep mode keeps 19, and any longer
    // message's extra bytes are ignored.
    constexpr int SubAt = 15, FieldsAt = 16, TestLength = 53, SweepLength = 35;
    const uint8_t sub = msg.u8(SubAt);
    TSimHead::TEngMode m = TSimHead::TEngMode::None;
    if (sub == 16 && msg.Length() >= TestLength)
        m = TSimHead::TEngMode::Test;
    else if (sub == 6 && msg.Length() >= SweepLength)
        m = TSimHead::TEngMode::Spectrum;
    else
        return false;
    // mode and fields change only when the command is taken; a rejected command leaves both as
    // they were.
    mode = m;
    fields.assign(size_t((m == TSimHead::TEngMode::Test ? TestLength : SweepLength) - FieldsAt), 0);
    msg.copyOut(FieldsAt, fields.data(), fields.size());
    return true;
}

// One part of msg: its header with the part's own Length and Seq, and n payload bytes from off.
TConMsg partOf(const TConMsg& msg, uint8_t seq, int off, int n)
{
    // Each part repeats the whole header from Time on and then sets its own Seq. Its length covers
    // the header plus the n payload bytes.
    TConMsg part(uint16_t(ConMsgHeaderSize + n));
    part.setBytes(ConMsgOffset::Time, msg.data() + ConMsgOffset::Time, ConMsgHeaderSize - ConMsgOffset::Time);
    part.setSeq(seq);
    part.setBytes(ConMsgHeaderSize, msg.data() + ConMsgHeaderSize + off, size_t(n));
    return part;
}

// What the head scans with until it is told otherwise: a 30 m full circle, 100 bins.
TSonarParamsRec startParams(uint8_t headType)
{
    TSonarParamsRec p;
    p.SetHeadControls(TCtrlSet{adc8on, cont}.word());
    p.SetHeadType(headType);
    p.SetRange(300, 0);
    p.SetLeftLimit(0);
    p.SetRightLimit(Turn - 1);
    p.SetAdSpan(50);
    p.SetSelGain(0, 100);
    p.SetSelGain(1, 100);
    p.SetStep(16);
    p.SetAdInterval(107);
    p.SetBins(100);
    return p;
}

} // namespace

TSimHead::TSimHead(TNodes node_)
    : node(node_), versionWord(uint32_t(headType) << 8 | 0x15), params(startParams(headType))
{
    // The configuration goes to flash before anything reads it, since UserCfg reads it back from
    // flash.
    TUserCfg cfg;
    cfg.Bytes[TUserCfg::HeadTypeAt] = headType;   // length word 0: the head type's default length
    SetUserCfg(cfg);
    // The sweep starts at the left limit, and the head reports motoring for the same number of
    // ticks as after a reboot.
    bearing = params.LeftLimit();
    motoringLeft = motoringAfterReboot;
    // Four calibration channels until a test sets another count.
    SetCalibrationChannels(4);
}

TV4DateTime TSimHead::DefaultClock()
{
    TV4DateTime c;
    c.DayOfWeek = 7;
    c.Day = 0x01;
    c.Month = 0x01;
    return c;
}

void TSimHead::SetCalibrationChannels(int n)
{
    // Byte 1 of the calibration record holds the channel count, clamped to
    // 0..MaxCalibrationChannels. Every other byte is cleared, so an earlier calibration is lost.
    calibration = {};
    calibration.Bytes[1] = uint8_t(std::clamp(n, 0, MaxCalibrationChannels));
}

int16_t TSimHead::CalibrationValue(int k, int n)
{
    // The sign alternates by channel and the value rises with the calibration number n: in the
    // first calibration, channel 0 gives 101 and channel 1 gives -111.
    return int16_t((k % 2 == 0 ? 1 : -1) * (100 + 10 * k + n));
}

int16_t TSimHead::CalibrationQuality(int k) { return int16_t(95 - k); }

int TSimHead::PingTimeMs() const
{
    // Quick pings make the head free again at once.
    if (quickPings)
        return 0;
    if (bathyType != 0)   // a bathy head samples at its own pace
        return std::max(1, int(std::lround(bathyDive.SamplePeriod * 1000)));
    if (tavix)
        return tavixSampleMs;
    if (doppler)   // a Doppler log records at its own step
        return std::max(1, int(dopplerMotion.StepMs));
    // A profiler's line is a sweep: one ping a sample.
    if (profiler)
        return std::max(10, ProfileSampleCount(params) * PingPeriodMs(params));
    // A scanning head's ping lasts the two-way travel over its range at 1500 m/s, at least 10 ms:
    // a 30 m range gives 2 * 30 / 1500 s, which is 40 ms.
    const double metres = params.RangeValue() / 10.0 / TBasicSonarProcessor::RangeUnitFactor(params.RangeUnit());
    return std::max(10, int(2.0 * metres / 1500.0 * 1000.0 + 0.5));
}

std::chrono::steady_clock::time_point TSimHead::PingDoneAt(std::chrono::steady_clock::time_point now)
{
    // Pings queue one behind another: each starts when the one before it ends, or at now if that
    // is later. The queued count falls again when a send-data request takes one off.
    ++pingsQueued;
    pingBusyUntil = std::max(now, pingBusyUntil) + std::chrono::milliseconds(PingTimeMs());
    return pingBusyUntil;
}

uint8_t TSimHead::Sample(uint16_t bearing, int bin)
{
    // A fixed pattern of bearing and bin, so a test can predict each byte: bearing 8 and bin 2
    // give 56 + 26 + 1 * 2, which is 84.
    return uint8_t((bearing * 7u + unsigned(bin) * 13u + (bearing >> 3) * unsigned(bin)) & 0xFF);
}

void TSimHead::SetVersionRecord(const TVersionInfo& v)
{
    versionWord = v.Version;
    second = v.Second;
    checksum = v.Checksum;
}

TUserCfg TSimHead::UserCfg() const
{
    // The configuration is read from flash on each call, so every setter below reads the whole
    // record, changes it and writes it back.
    TUserCfg cfg;
    const std::vector<uint8_t> b = flash.Read(CfgBlock, HeadRec::UserCfgSize);
    std::copy(b.begin(), b.end(), cfg.Bytes.begin());
    return cfg;
}

void TSimHead::SetUserCfg(const TUserCfg& cfg)
{
    flash.Write(CfgBlock, cfg.Bytes.data(), int(cfg.Bytes.size()));
}

bool TSimHead::TakeOutput(TConMsg& msg)
{
    if (out.empty())
        return false;
    msg = std::move(out.front());
    out.pop_front();
    return true;
}

std::vector<TConMsg> TSimHead::TakeAllOutput()
{
    // Moves out every queued message in order and leaves the queue empty.
    std::vector<TConMsg> all(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    out.clear();
    return all;
}

int TSimHead::ReceivedCount(uint8_t msgType) const
{
    // Counts only the messages still in the log; nothing is logged while the limit is 0, and the
    // oldest entries drop once the limit is reached.
    return int(std::count_if(log.begin(), log.end(), [msgType](const TConMsg& m) { return m.MsgType() == msgType; }));
}

void TSimHead::SetLogLimit(size_t n)
{
    // Lowering the limit drops the oldest messages at once. A limit of 0 empties the log, and
    // receive then keeps none.
    logLimit = n;
    while (log.size() > logLimit)
        log.pop_front();
}

void TSimHead::SetFastScan(bool on)
{
    // Switching mode makes the next fast-scan line send its scan header again.
    if (on != fastScan)
        headerSent = false;
    fastScan = on;
}

bool TSimHead::SetHeadType(uint8_t type)
{
    // The type must fit the four bits at bits 8..11 of the version word. A larger type is refused,
    // and nothing changes.
    if (type > 15)
        return false;
    headType = type;
    // The type is written in three places: the version word, the configuration byte and the
    // parameter block.
    versionWord = (versionWord & ~0x0F00u) | uint32_t(type) << 8;
    TUserCfg cfg = UserCfg();
    cfg.Bytes[TUserCfg::HeadTypeAt] = type;
    SetUserCfg(cfg);
    params.SetHeadType(type);
    return true;
}

void TSimHead::SetChannelFrequencies(uint16_t kHz0, uint16_t kHz1)
{
    TUserCfg cfg = UserCfg();
    LE::put16(cfg.Bytes.data() + Channel0KHzAt, kHz0);
    LE::put16(cfg.Bytes.data() + Channel1KHzAt, kHz1);
    SetUserCfg(cfg);
}

void TSimHead::SetMiniAttSensor(bool on)
{
    miniAtt = on;
    // The stored headType is left alone, so turning the sensor off restores the version word and
    // configuration to that type.
    versionWord = on ? uint32_t(15 << 8 | 0x15) : uint32_t(headType) << 8 | 0x15;
    // The configuration is rebuilt from empty rather than edited, so any earlier calibration or
    // frequencies are cleared.
    TUserCfg cfg;
    cfg.Bytes[TUserCfg::HeadTypeAt] = on ? 15 : headType;
    if (on) {
        cfg.Bytes[TUserCfg::GenericSubtypeAt] = MiniAttSubtype;
        // A calibration the console can recognise: every byte after the subtype counts on.
        for (size_t i = TUserCfg::GenericSubtypeAt + 1; i < cfg.Bytes.size(); ++i)
            cfg.Bytes[i] = uint8_t(i * 3);
    }
    SetUserCfg(cfg);
}

TSonarParamsRec TSimHead::ProfilerStartParams()
{
    TSonarParamsRec p;
    p.assign(ProfilerStartBytes.data(), ProfilerStartBytes.size());
    return p;
}

void TSimHead::SetProfiler(bool on)
{
    profiler = on;
    // Turning off leaves the type, configuration and block as they were. Turning on makes an
    // analog board (type 1) with the profiler frequencies and tilt cleared, loads the console's
    // default profiler block, and starts the sweep at its left limit.
    if (!on)
        return;
    SetHeadType(1);
    SetChannelFrequencies(ProfilerKHz0, ProfilerKHz1);
    TUserCfg cfg = UserCfg();
    cfg.Bytes[CfgTiltFlagAt] = 0;
    cfg.Bytes[CfgTiltValueAt] = 0;
    SetUserCfg(cfg);
    params = ProfilerStartParams();
    restartSweep();
}

void TSimHead::SetProfilerOffset(double xMm, double yMm)
{
    prfX = xMm;
    prfY = yMm;
}

int TSimHead::ProfileSampleCount(const TSonarParamsRec& p)
{
    const int step = p.Step();
    if (step <= 0)
        return 1;
    // The span is the clockwise distance from the folded left limit to the folded right limit.
    // Samples cover it at whole steps with both ends included, capped at MaxProfileSamples. Equal
    // limits or a zero step give one sample.
    const int span = PosMod(Turn, PosMod(Turn, p.RightLimit()) - PosMod(Turn, p.LeftLimit()));
    return std::min(HeadData::MaxProfileSamples, span / step + 1);
}

std::vector<uint16_t> TSimHead::ProfileBearings(const TSonarParamsRec& p, bool clockwise)
{
    // A mirrored limit may say 6400: every limit is folded before it is used.
    const int left = PosMod(Turn, p.LeftLimit());
    const int right = PosMod(Turn, p.RightLimit());
    const int step = p.Step();
    const int n = ProfileSampleCount(p);
    std::vector<uint16_t> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        out[size_t(k)] = uint16_t(clockwise ? PosMod(Turn, left + k * step) : PosMod(Turn, right - k * step));
    return out;
}

uint16_t TSimHead::ProfileSample(const TProfilerScene& s, double x, double y, uint16_t bearing, const TSonarParamsRec& p)
{
    // A profiler reports the two-way time to the nearest surface, and 0 means no echo, whether
    // there is no surface or it lies out of the window.
    const double r = s.RangeAt(x, y, bearing);
    if (r <= 0)
        return 0;
    // r is in mm: at a sound speed of 1500 m/s, 1000 mm gives 2000000 / 1500, which is about 1333
    // us.
    const double us = r * 2000.0 / SoundSpeed;   // two-way, mm at m/s
    // The range-time word counts 100 us steps. An echo at or beyond it, or inside the block's
    // lockout, is not reported.
    if (us >= LE::get16(p.data() + RangeTimeAt) * 100.0 || us < p.Lockout())
        return 0;
    const bool tens = TPrfCtrlSet(p.HeadControls()).test(p_t10);
    // With p_t10 the time goes in tens of microseconds, rounded, and is capped to fit 16 bits.
    return uint16_t(std::min(std::nearbyint(tens ? us / 10 : us), 65535.0));
}

int TSimHead::PingPeriodMs(const TSonarParamsRec& p)
{
    // The range time is rounded up to whole milliseconds, at least 1: a word of 30 gives 3 ms and
    // 31 gives 4.
    return std::max(1, (LE::get16(p.data() + RangeTimeAt) + 9) / 10);
}

void TSimHead::SetSeabedScene(std::optional<uint32_t> seed)
{
    // The cached pings are dropped with the scene, so a new seed never serves pings of the old
    // one. Without a seed, scanning lines fall back to the synthetic pattern.
    scene.reset();
    pingsKept = {};
    if (seed)
        scene.emplace(*seed);
}

bool TSimHead::SetBathy(int imageType)
{
    // Only image types 2 and 4 are bathy heads, and any other type changes nothing.
    if (imageType != 2 && imageType != 4)
        return false;
    bathyType = imageType;
    // The type is set before the calibration is stored, because Store lays the coefficients out by
    // bathyType.
    SetHeadType(uint8_t(imageType));
    SetBathyCal(TSimBathyCal::Default());
    bathyDive = TSimBathyDive::Default();
    bathyParams = {};
    // These cycle counts hold until the console sends its own block with mtBathyParams.
    LE::put32(bathyParams.data() + SimBathy::ParamsAt::TempN, 40000);
    LE::put32(bathyParams.data() + SimBathy::ParamsAt::PressN, 10000);
    return true;
}

void TSimHead::SetBathyCal(const TSimBathyCal& cal)
{
    TUserCfg cfg = UserCfg();
    cal.Store(cfg, bathyType);
    SetUserCfg(cfg);
    // The CT probe's reference counts are kept only in the simulator, because the configuration
    // has no room for them.
    bathyZero = cal.ZeroCounts;
    bathyFull = cal.FullCounts;
}

TSimBathyCal TSimHead::BathyCal() const
{
    TSimBathyCal cal;
    cal.Load(UserCfg(), bathyType);
    cal.ZeroCounts = bathyZero;
    cal.FullCounts = bathyFull;
    return cal;
}

void TSimHead::SetDoppler(bool on)
{
    doppler = on;
    if (!on)
        return;
    SetHeadType(uint8_t(SimDoppler::ImageType));
    // The default record goes both into the configuration at byte 46 and into dopplerParams. An
    // mtDopplerParams message replaces only dopplerParams. Record numbering starts over.
    dopplerParams = SimDoppler::DefaultParams();
    TUserCfg cfg = UserCfg();
    std::copy(dopplerParams.begin(), dopplerParams.end(), cfg.Bytes.begin() + SimDoppler::CfgParamsAt);
    SetUserCfg(cfg);
    dopplerSamples = 0;
}

TConMsg TSimHead::DopplerDataFor(int n) const
{
    TConMsg m = newMessage(DopplerDataLength, mtDopplerData);
    // The record depends only on n, the block and the motion, so a test can predict record n.
    const SimDoppler::TData d = SimDopplerRecord(dopplerParams, dopplerMotion, n);
    m.setBytes(ConMsgOffset::Payload, d.data(), d.size());
    return m;
}

void TSimHead::sendDopplerData()
{
    putOut(DopplerDataFor(dopplerSamples));
    ++dopplerSamples;
}

TSimBathyWater TSimHead::BathyWater() const
{
    // Dive time is the sample count times the sample period: with the default 0.25 s, sample 9
    // (the tenth message) is at 2.25 s.
    return SimBathyWaterAt(bathyDive, bathySamples * bathyDive.SamplePeriod);
}

TConMsg TSimHead::BathyDataFor(const TSimBathyWater& water) const
{
    using At = SimBathy::DataAt;
    constexpr int P = ConMsgOffset::Payload;
    TSimBathyCal cal = BathyCal();
    // The HighZero fault is applied before the counts are computed, so the reported zero reference
    // and the counts derived from it both use 200.
    if (bathyFaults.HighZero)
        cal.ZeroCounts = 200;
    const uint32_t tempN = LE::get32(bathyParams.data() + SimBathy::ParamsAt::TempN);
    const uint32_t pressN = LE::get32(bathyParams.data() + SimBathy::ParamsAt::PressN);
    const TSimBathyCounts n = SimBathyCountsFor(cal, water, tempN, pressN, bathyDive.InternalWarmth);

    TConMsg m = newMessage(BathyDataLength, mtBathyData);
    // The foreign faults shift a serial number by one, so it no longer matches the stored
    // calibration.
    m.setU32(P + At::DqSerNo, cal.DqSerNo + (bathyFaults.ForeignQuartz ? 1 : 0));
    m.setU32(P + At::TempCounts, n.TempCounts);
    m.setU32(P + At::PressCounts, n.PressCounts);
    m.setU32(P + At::TempCycles, n.TempCycles);
    m.setU32(P + At::PressCycles, n.PressCycles);
    m.setU32(P + At::CtSerNo, cal.CtSerNo + (bathyFaults.ForeignCt ? 1 : 0));
    m.setU16(P + At::Cond, n.Cond);
    m.setU16(P + At::CtTemp, n.CtTemp);
    m.setU16(P + At::Zero, n.Zero);
    m.setU16(P + At::Full, n.Full);
    // The NoEcho fault replaces the echo count with the no-echo marker, whatever the altitude.
    m.setU32(P + At::Echo, bathyFaults.NoEcho ? SimBathy::NoEcho : n.Echo);
    m.setU16(P + At::Internal, uint16_t(n.Internal));
    // Head time is the dive time in ms, with negative times taken as 0, kept to 32 bits.
    m.setU32(P + At::HeadTime, uint32_t(std::llround(std::max(0.0, water.Seconds) * 1000) & 0xFFFFFFFF));
    return m;
}

void TSimHead::sendBathyData()
{
    putOut(BathyDataFor(BathyWater()));
    // The count advances after the message is sent, so the first message describes dive time 0.
    ++bathySamples;
}

// --- Tavix pod -----------------------------------------------------------------------------

void TSimHead::SetTavixPod(bool on)
{
    tavix = on;
    if (!on)
        return;
    // Like the other roles, turning on stores the default calibration in the configuration and
    // restarts the state, block and sample count. Turning off changes nothing else.
    SetHeadType(SimTavix::ImageType);
    SetTavixCal(TSimTavixCal::Default());
    tavixState = {};
    tavixParams = {};
    tavixSamples = 0;
}

void TSimHead::SetTavixCal(const TSimTavixCal& cal)
{
    TUserCfg cfg = UserCfg();
    cal.Store(cfg);
    SetUserCfg(cfg);
}

TSimTavixCal TSimHead::TavixCal() const
{
    TSimTavixCal cal;
    cal.Load(UserCfg());
    return cal;
}

TConMsg TSimHead::TavixDataFor(int sample) const
{
    TConMsg m = newMessage(TavixDataLength, mtTavixData);
    const auto r = SimTavixRecord(TavixCal(), tavixState, sample);
    m.setBytes(ConMsgOffset::Payload, r.data(), r.size());
    return m;
}

void TSimHead::sendTavixData()
{
    putOut(TavixDataFor(tavixSamples));
    ++tavixSamples;
}

// Only one fault is armed at a time, and arming another replaces it. Each fault applies to the
// next outgoing message of msgType, where mtNull means any type but an alive (see faultMatches).
void TSimHead::DropNext(uint8_t msgType) { fault = {FaultKind::Drop, msgType, 0}; }
void TSimHead::SkipPartOfNext(int part, uint8_t msgType) { fault = {FaultKind::SkipPart, msgType, part}; }
void TSimHead::AbortNextAfter(int parts, uint8_t msgType) { fault = {FaultKind::Abort, msgType, parts}; }
void TSimHead::TruncateNext(uint16_t length, uint8_t msgType) { fault = {FaultKind::Truncate, msgType, length}; }
void TSimHead::SwapPartsOfNext(int a, int b, uint8_t msgType) { fault = {FaultKind::Swap, msgType, a, b}; }

void TSimHead::receive(const TConMsgView& msg)
{
    // Invalid messages are only counted; they are neither logged nor handled.
    if (!msg.valid()) {
        ++invalidCount;
        return;
    }
    // Every valid message is logged whatever its receiver, even while the head is silent after a
    // reboot.
    if (logLimit > 0) {
        if (log.size() >= logLimit)
            log.pop_front();
        log.push_back(TConMsg::copyOf(msg));
    }
    // Only messages to this node are handled, and none while the reboot silence lasts.
    if (msg.Rx() != node || silentLeft > 0)
        return;
    handle(msg);
}

void TSimHead::handle(const TConMsgView& msg)
{
    // A USBL role gets first look, and a message it takes goes no further.
    if (usbl && handleUsbl(msg))
        return;
    switch (msg.MsgType()) {
    case mtReBoot:
        reboot();
        break;
    case mtSendVersion:
        queueVersion();
        break;
    case mtSendBBUser:
        queueUserCfg();
        break;
    case mtMiniAtt_Cmd:
        if (miniAtt) {
            msg.copyOut(ConMsgOffset::Payload, miniAttParams.data(), miniAttParams.size());
            hasParams = true;
            needsParams = false;
        }
        break;
    case mtHeadCommand:
        // An engineering command switches mode and clears the parameter request without counting
        // as a held block. A full parameter block ends any engineering mode, restarts the sweep
        // and makes fast scan resend its header. Anything else is read as a gains command.
        if (takeEngCommand(msg, engMode, engParams)) {
            needsParams = false;
        } else if (ReadParamsCommand(msg, params)) {
            engMode = TEngMode::None;
            // A whole block is what the head waits for; a gains command alone is not.
            hasParams = true;
            needsParams = false;
            headerSent = false;
            restartSweep();
        } else {
            ReadGainsCommand(msg, params);
        }
        break;
    case mtBathyParams:
        // A block shorter than the bathy block is ignored whole, and so is one sent to a head that
        // is not a bathy head.
        if (bathyType != 0 && PayloadOf(msg).size() >= bathyParams.size()) {
            msg.copyOut(ConMsgOffset::Payload, bathyParams.data(), bathyParams.size());
            hasParams = true;
            needsParams = false;
        }
        break;
    case mtTavixParams:
        if (tavix && PayloadOf(msg).size() >= tavixParams.size()) {
            msg.copyOut(ConMsgOffset::Payload, tavixParams.data(), tavixParams.size());
            hasParams = true;
            needsParams = false;
        }
        break;
    case mtDopplerParams:
        if (doppler && PayloadOf(msg).size() >= dopplerParams.size()) {
            msg.copyOut(ConMsgOffset::Payload, dopplerParams.data(), dopplerParams.size());
            hasParams = true;
            needsParams = false;
        }
        break;
    case mtSendData:
        // Each request takes one queued ping and owes one line. With a negative linesPerTick the
        // line goes out at once; otherwise tick pays it.
        if (pingsQueued > 0)
            --pingsQueued;
        ++linesRequested;
        if (linesPerTick < 0)
            sendLine();
        break;
    case mtSendFpgaVersion:
        queueFpgaVersion();
        break;
    case mtSetDateTime: {
        const auto p = PayloadOf(msg);
        if (p.size() >= size_t(TV4DateTime::Size))   // a short one sets nothing
            clock = TV4DateTime::decode(p.data());
        break;
    }
    case mtGetDateTime:
        queueDateTime();
        break;
    case mtFpgaDoCalibrate:
        calibrate(false);
        break;
    case mtZeroFpgaCalibration:
        calibrate(true);
        break;
    case mtChangeVersionData: {
        const auto p = PayloadOf(msg);
        // The record takes effect only at the next reboot, through takeNewRecord.
        changedRecord = TVersionInfo::decode(p.data(), p.size());
        hasChangedRecord = true;
        break;
    }
    default:
        // Programming messages go to the flash, and each reply it gives becomes an
        // acknowledgement.
        if (TSimHeadFlash::IsProgramming(msg.MsgType()))
            queueAcks(flash.Handle(msg));
        break;
    }
}

void TSimHead::takeNewRecord()
{
    TVersionInfo rec;
    // A record sent with mtChangeVersionData wins. Otherwise, if the program image was written
    // since the last boot, the record is read from the image in flash at the offset for its
    // firmware kind. A kind below 2, an unknown offset or an erased record leaves the version as
    // it was.
    if (hasChangedRecord) {
        rec = changedRecord;
    } else if (flash.ProgramWrites() != imageWritesAtBoot) {
        const int type = int(versionWord >> 8 & 0x0F);
        const int kind = BinFiles::FirmwareKindOf(type, node, UserCfg().Bytes[76]).ImageKind;
        const int at = TProgramImage::RecordOffsetOf(kind, 0);
        if (kind < 2 || at < 0)
            return;
        const std::vector<uint8_t> b = flash.Read(ProgramBlock, at + HeadRec::VersionSize);
        if (std::all_of(b.begin() + at, b.end(), [](uint8_t x) { return x == 0xFF; }))
            return;   // never written
        rec = TVersionInfo::decode(b.data() + at, HeadRec::VersionSize);
    } else {
        return;
    }
    hasChangedRecord = false;
    // Remembering the write count stops the same image from being read again at the next reboot.
    imageWritesAtBoot = flash.ProgramWrites();
    SetVersionRecord(rec);
    // A record with a non-zero node moves the head to that node, which receive then answers to.
    if (rec.Node != 0)
        node = rec.Node;
}

void TSimHead::reboot()
{
    ++reboots;
    // The queue, owed lines and engineering mode are cleared, the head asks for parameters again,
    // and the boot alive, motoring and silence counters start over.
    bootAlivesLeft = BootAlives;
    takeNewRecord();
    out.clear();
    linesRequested = 0;
    needsParams = true;
    headerSent = false;
    motoringLeft = motoringAfterReboot;
    silentLeft = rebootSilence;
    engMode = TEngMode::None;
    unasked = false;
    restartSweep();
}

void TSimHead::restartSweep()
{
    if (profiler) {
        // A profiler folds its left limit, since a mirrored limit may equal a full turn; a scanner
        // clamps it instead.
        bearing = uint16_t(PosMod(Turn, params.LeftLimit()));
        prfNextClockwise = true;
        return;
    }
    bearing = limitBearing(params.LeftLimit());
    sweepPos = 0;
    sweepDir = 1;
}

void TSimHead::tick()
{
    // A silent head sends no alives and pays no lines; each tick counts the silence down by one.
    if (silentLeft > 0) {
        --silentLeft;
        return;
    }
    queueAlive();
    if (motoringLeft > 0)
        --motoringLeft;
    if (linesPerTick > 0) {
        // Paced mode pays up to linesPerTick owed lines a tick, and never a line that was not
        // asked for.
        for (int i = 0; i < linesPerTick && linesRequested > 0; ++i)
            sendLine();
    }
    if (unasked && engMode == TEngMode::None) {
        const int owed = linesRequested;   // an unasked line answers no request
        sendLine();
        linesRequested = owed;
    }
}

TConMsg TSimHead::newMessage(uint16_t length, uint8_t msgType) const
{
    TConMsg m(length);
    m.setTx(node);
    m.setRx(NodeConsole);
    SetMsgType(m, msgType, node);
    return m;
}

void TSimHead::queueAlive()
{
    if (bootAlivesLeft > 0)
        --bootAlivesLeft;
    // Each message built here goes from this node to the console.
    TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::AliveSize, mtAlive);
    // Byte 0 holds the lines owed plus the pings queued, capped at 127.
    m.setU8(ConMsgOffset::Payload, uint8_t(std::min(linesRequested + pingsQueued, 127)));
    uint8_t flags = 0;
    if (holdsCfg)
        flags |= TAliveRec::SentCfgFlag;
    if (needsParams)
        flags |= TAliveRec::NeedsParamsFlag;
    if (motoringLeft > 0)
        flags |= TAliveRec::MotoringFlag;
    if (usbl && usbl->TransceiverAnswers)
        flags |= SimUsbl::TransceiverFlag;
    m.setU8(ConMsgOffset::Payload + 7, flags);
    if (profiler)
        m.setU16(ConMsgOffset::Payload + 5, bearing);
    putOut(std::move(m));
}

void TSimHead::queueVersion()
{
    TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::VersionSize, mtVersionData);
    VersionRecord().encode(m.data() + ConMsgOffset::Payload);
    putOut(std::move(m));
}

void TSimHead::queueUserCfg()
{
    TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::UserCfgSize, mtBBUserData);
    const TUserCfg cfg = UserCfg();
    m.setBytes(ConMsgOffset::Payload, cfg.Bytes.data(), cfg.Bytes.size());
    putOut(std::move(m));
    // An FPGA head follows its configuration with its FPGA version.
    if (hasFpga)
        queueFpgaVersion();
}

void TSimHead::queueFpgaVersion()
{
    if (!hasFpga)
        return;
    TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::FpgaVersionSize, mtFpgaVersion);
    const TFpgaVersionInfo& r = flash.FpgaRecord(2);
    m.setBytes(ConMsgOffset::Payload, r.Bytes.data(), r.Bytes.size());
    putOut(std::move(m));
}

void TSimHead::queueAcks(const std::vector<TPrgReplyRec>& acks)
{
    for (const TPrgReplyRec& a : acks) {
        TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::PrgReplySize, mtPrgAck);
        m.setU8(ConMsgOffset::Payload, a.Code);
        m.setU16(ConMsgOffset::Payload + 1, a.Value);
        putOut(std::move(m));
    }
}

void TSimHead::queueDateTime()
{
    TConMsg m = newMessage(ConMsgHeaderSize + TV4DateTime::Size, mtDateTime);
    clock.encode(m.data() + ConMsgOffset::Payload);
    putOut(std::move(m));
}

void TSimHead::calibrate(bool zero)
{
    // Only the channel count survives. A zero calibration leaves every other byte 0. A real one
    // sets byte 0 to 1 and writes values for this calibration number, so the second calibration
    // gives channel 0 the value 102.
    const int channels = calibration.Bytes[1];
    calibration = {};
    calibration.Bytes[1] = uint8_t(channels);
    if (!zero) {
        ++calibrations;
        calibration.Bytes[0] = 1;
        for (int k = 0; k < channels; ++k) {
            LE::put16(calibration.Bytes.data() + CalibrationValuesAt + 2 * k, uint16_t(CalibrationValue(k, calibrations)));
            LE::put16(calibration.Bytes.data() + CalibrationQualityAt + 2 * k, uint16_t(CalibrationQuality(k)));
        }
    }
    TConMsg m = newMessage(ConMsgHeaderSize + HeadRec::FpgaCalibrationSize, mtFpgaCalibrationData);
    m.setBytes(ConMsgOffset::Payload, calibration.Bytes.data(), calibration.Bytes.size());
    putOut(std::move(m));
}

// The settings part of a head-data header (bytes 17..45 but for bearing and D), shared by
// whole lines and fast-scan headers.
void TSimHead::writeLineHeader(TConMsg& m) const
{
    const TSonarParamsRec& p = params;
    // The channel selected by chan2 supplies the frequency, gain and slope fields.
    const int ch = p.HeadControlBit(chan2) ? 1 : 0;
    m.setU8(HeadData::HeadType, p.HeadType());
    m.setU8(HeadData::Flags, 0);   // no sub-records
    m.setU8(19, 0);
    // One channel of one-byte samples, whatever the block asked for.
    m.setU16(HeadData::Control, uint16_t((p.HeadControls() | CtlAdc8On) & ~CtlToggleAdcMux));
    m.setU16(HeadData::Range, p.RangeWord());
    m.setU32(24, p.TxDds(ch));
    m.setU8(28, p.ChanGain(ch));
    m.setU16(29, p.ChanSlope(ch));
    m.setU8(HeadData::AdSpan, p.AdSpan());
    m.setU8(HeadData::AdLow, p.AdLow());
    m.setU16(35, p.AdInterval());
    // Limits are clamped like the bearing, so a header never carries a full turn.
    m.setU16(HeadData::LeftLimit, limitBearing(p.LeftLimit()));
    m.setU16(HeadData::RightLimit, limitBearing(p.RightLimit()));
    m.setU8(HeadData::Step, p.Step());
}

void TSimHead::sendMiniAttData()
{
    TConMsg m = newMessage(ConMsgHeaderSize + MiniAttDataSize, mtMiniAtt_Data);
    m.setU32(ConMsgOffset::Payload, uint32_t(linesSent));
    m.setU8(ConMsgOffset::Payload + MiniAttCommandAt, miniAttParams[0]);
    for (int k = 0; k < 12; ++k)
        m.setU16(size_t(ConMsgOffset::Payload + MiniAttChannelsAt + 2 * k), uint16_t(int16_t(linesSent * 10 + k - 6)));
    putOut(std::move(m));
    // This role counts its own line, because sendLine returns without counting it.
    ++linesSent;
}

void TSimHead::sendLine()
{
    // A line is paid off when one is owed. tick puts the count back after an unasked line.
    if (linesRequested > 0)
        --linesRequested;
    if (engMode != TEngMode::None) {
        sendEngReply();
        ++linesSent;
        return;
    }
    if (miniAtt) {
        sendMiniAttData();
        return;
    }
    if (tavix) {
        sendTavixData();
        ++linesSent;
        return;
    }
    if (bathyType != 0) {
        sendBathyData();
        ++linesSent;
        return;
    }
    if (doppler) {
        sendDopplerData();
        ++linesSent;
        return;
    }
    if (profiler) {
        sendProfile();
        ++linesSent;
        return;
    }
    if (sideKind != TSideKind::None && !fastScan) {
        sendSideLine();
        ++linesSent;
        return;
    }
    const int maxSamples = ConMsgMaxLength - HeadDataHeaderSize;
    // Bins are capped at what fits in the largest console message after the header.
    const int bins = std::min<int>(params.Bins(), maxSamples);

    if (scene && !fastScan) {
        const bool eightBit = params.HeadControlBit(adc8on);
        const int ch = params.HeadControlBit(chan2) ? 1 : 0;
        const double range = params.RangeValue() / 10.0 / TBasicSonarProcessor::RangeUnitFactor(params.RangeUnit());
        // The ping for this bearing is built once and kept, so a second pass of the same bearing
        // sends the same bytes.
        const std::vector<uint8_t>& data = scenePing(bearing, bins, range, params.ChanGain(ch), eightBit);
        const std::vector<double> echoes = TSeabedScene::Echoes(bearing, range);
        const int d = int(data.size());
        // The detections record is added only when the scene has echoes within range.
        const int records = echoes.empty() ? 0 : HeadData::RecordSize(5);
        TConMsg m = newMessage(uint16_t(HeadDataHeaderSize + d + records), mtHeadData);
        m.setU16(HeadData::N, uint16_t(HeadData::SonarOverhead + d + records));
        writeLineHeader(m);
        // writeLineHeader always sets the eight-bit bit, so a four-bit ping clears it again.
        if (!eightBit)
            m.setU16(HeadData::Control, uint16_t(m.view().u16(HeadData::Control) & ~CtlAdc8On));
        m.setU16(HeadData::Bearing, bearing);
        m.setU16(HeadData::D, uint16_t(d));
        m.setBytes(HeadDataHeaderSize, data.data(), data.size());
        if (records > 0)
            writeEchoList(m, HeadDataHeaderSize + d, echoes);
        putOut(std::move(m));
    } else if (!fastScan) {
        TConMsg m = newMessage(uint16_t(HeadDataHeaderSize + bins), mtHeadData);
        m.setU16(HeadData::N, uint16_t(HeadData::SonarOverhead + bins));
        writeLineHeader(m);
        m.setU16(HeadData::Bearing, bearing);
        m.setU16(HeadData::D, uint16_t(bins));
        uint8_t* s = m.data() + HeadDataHeaderSize;
        for (int i = 0; i < bins; ++i)
            s[i] = Sample(bearing, i);
        putOut(std::move(m));
    } else {
        // The first fastZeros bins are left out of each data line and announced once in the scan
        // header. The header goes again after a mode switch or a new block.
        const int zeros = std::min<int>(fastZeros, bins);
        if (!headerSent) {
            TConMsg h = newMessage(HeadDataHeaderSize, mtScanHeader);
            h.setU16(HeadData::N, HeadData::SonarOverhead);
            writeLineHeader(h);
            h.setU16(HeadData::ZeroSamples, uint16_t(zeros));
            putOut(std::move(h));
            headerSent = true;
        }
        const int count = bins - zeros;
        TConMsg m = newMessage(uint16_t(ScanDataHeaderSize + count), mtScanData);
        m.setU16(15, uint16_t(9 + count));
        m.setU8(17, params.HeadType());
        m.setU16(20, bearing);
        m.setU16(22, uint16_t(count));
        uint8_t* s = m.data() + ScanDataHeaderSize;
        for (int i = 0; i < count; ++i)
            s[i] = Sample(bearing, zeros + i);
        putOut(std::move(m));
    }
    // Only the scanning kinds reach here, count their line and move the bearing; the other roles
    // returned above.
    ++linesSent;
    advanceBearing();
}

void TSimHead::sendProfile()
{
    const TSonarParamsRec& p = params;
    uint16_t control = p.HeadControls();
    bool clockwise = TPrfCtrlSet(control).test(p_right);
    if (TPrfCtrlSet(control).test(p_alt)) {   // to and fro: the line says which way it went
        clockwise = prfNextClockwise;
        prfNextClockwise = !clockwise;
        control = TPrfCtrlSet(control).set(p_right, clockwise).word();
    }
    const std::vector<uint16_t> bearings = ProfileBearings(p, clockwise);
    const int n = int(bearings.size());
    const bool pingTimes = TPrfCtrl2Set(LE::get16(p.data() + PrfControls2At)).test(PRF_PingTimes);
    // A status record goes out with ping times or with any sync bits set. The ping-time record
    // adds a type byte and one word per sample, so 5 samples add RecordSize(1) + 11 bytes.
    const bool status = pingTimes || prfSyncBits != 0;
    const int records = (status ? HeadData::RecordSize(1) : 0) + (pingTimes ? 1 + 2 * n : 0);
    const int ch = TPrfCtrlSet(control).test(p_chan2) ? 1 : 0;

    TConMsg m = newMessage(uint16_t(ProfileAt::Samples + 2 * n + records), mtHeadData);
    m.setU16(HeadData::N, uint16_t(HeadData::ProfileOverhead + 2 * n + records));
    m.setU8(HeadData::HeadType, HeadData::ProfileHeadType);
    // A simulated motor error shows only in the status byte; the samples are computed as usual.
    m.setU8(ProfileAt::Status, prfMotorError ? ProfilerStatusMotorError : 0);
    m.setU16(ProfileAt::Control, control);
    m.setU16(ProfileAt::Range, p.RangeWord());
    m.setU32(ProfileAt::TxDds, p.TxDds(ch));
    m.setU8(ProfileAt::Gain, p.ChanGain(ch));
    m.setU16(ProfileAt::Slope, p.ChanSlope(ch));
    m.setU16(ProfileAt::LeftLimit, p.LeftLimit());   // as sent: a mirrored 6400 stays on the wire
    m.setU16(ProfileAt::RightLimit, p.RightLimit());
    m.setU8(ProfileAt::Step, p.Step());
    m.setU16(ProfileAt::Count, uint16_t(n));
    for (int k = 0; k < n; ++k)
        m.setU16(size_t(ProfileAt::Samples + 2 * k), ProfileSample(prfScene, prfX, prfY, bearings[size_t(k)], p));

    int at = ProfileAt::Samples + 2 * n;
    const int period = PingPeriodMs(p);
    if (status) {
        m.setU8(size_t(at), 1);
        m.setU32(size_t(at + HeadData::Type1TimeBase), prfClock);
        m.setU8(size_t(at + 9), prfSyncBits);
        at += HeadData::RecordSize(1);
    }
    if (pingTimes) {
        m.setU8(size_t(at), 7);
        // Ping k is timed at k periods after the first, capped to fit 16 bits.
        for (int k = 0; k < n; ++k)
            m.setU16(size_t(at + 1 + 2 * k), uint16_t(std::min(k * period, 0xFFFF)));
    }
    // The clock moves on by the sweep's length, so the next line's time base follows on: 100
    // samples at 3 ms move it 300 ms.
    prfClock += uint32_t(n * period);
    // The bearing stays where the sweep ended, which is what the alive reports.
    bearing = bearings.back();
    putOut(std::move(m));
}

// The detections record: how many echoes, then each echo's two-way time in sampling ticks.
void TSimHead::writeEchoList(TConMsg& m, int at, const std::vector<double>& echoes)
{
    // This flag tells the console that a record follows the samples.
    m.setU8(HeadData::Flags, HeadData::RecordsFollow);
    m.setU8(size_t(at), 5);
    // At most MaxEchoes echoes are written, although callers size the record as RecordSize(5)
    // either way.
    const int n = std::min<int>(int(echoes.size()), MaxEchoes);
    m.setU16(size_t(at + HeadData::Type5Valid), uint16_t(n));
    for (int k = 0; k < n; ++k)
        m.setU32(size_t(at + HeadData::Type5Interval + 4 * k), EchoTicks(echoes[size_t(k)]));
}

uint32_t TSimHead::EchoTicks(double metres)
{
    static_assert(TSidescanScene::SoundSpeed == SoundSpeed, "one speed of sound for every simulated echo");
    return TSidescanScene::Ticks(metres);
}

// --- sidescan and sub-bottom heads ---------------------------------------------------------

TSonarParamsRec TSimHead::SidescanStartParams()
{
    // A type-3 block with a port and a starboard limit that pings the two sides in turn.
    TSonarParamsRec p = startParams(3);
    p.SetHeadControls(TCtrlSet{adc8on, raw, pingpong, ReplyASL}.word());
    p.SetRange(500, 0);
    p.SetLeftLimit(PortBearing);
    p.SetRightLimit(StarboardBearing);
    p.SetBins(500);
    for (int ch = 0; ch < 2; ++ch) {
        p.SetChanAdSpan(ch, 50);
        p.SetChanGain(ch, 50);
    }
    return p;
}

const std::vector<uint8_t>& TSimHead::scenePing(uint16_t bearing, int bins, double range, uint8_t gain, bool eightBit)
{
    TPingsKept& k = pingsKept;
    // A turn of long pings at fine steps would not fit: past a few megabytes it starts afresh.
    constexpr size_t MaxBytes = size_t(8) << 20;
    // A change of bins, range, gain or bit depth drops the cache, and so does growing past
    // MaxBytes. Pings are then rebuilt on demand.
    if (k.bins != bins || k.range != range || k.gain != gain || k.eightBit != eightBit || k.bytes > MaxBytes)
        k = {bins, range, gain, eightBit, 0, {}};
    auto it = k.byBearing.find(bearing);
    if (it == k.byBearing.end()) {
        // A new bearing's ping is built from the scene and its size is added to the cache total.
        it = k.byBearing.emplace(bearing, scene->Ping(bearing, bins, range, gain, eightBit)).first;
        k.bytes += it->second.size();
    }
    return it->second;
}

void TSimHead::SetSidescan(TSideKind kind, uint32_t sceneSeed)
{
    sideKind = kind;
    // The scene is replaced even when the role is turned off.
    sideScene = TSidescanScene(sceneSeed);
    if (kind == TSideKind::None)
        return;
    // An analog scanning board with two channels; the block it runs with makes it a sidescan
    // (head type 3), as the console's block does.
    SetHeadType(1);
    if (kind == TSideKind::Sidescan)
        SetChannelFrequencies(SidescanKHz0, SidescanKHz1);
    else
        SetChannelFrequencies(SubBottomKHz0, SubBottomKHz1);
    TUserCfg cfg = UserCfg();
    // Both boards sample their two channels through the multiplexer, so the SB pane shows LF and
    // HF of one ping together.
    cfg.Bytes[CfgInterleaveAt] = 1;
    cfg.Bytes[CfgTiltFlagAt] = 0;
    cfg.Bytes[CfgTiltValueAt] = 0;
    SetUserCfg(cfg);
    params = SidescanStartParams();
    // Pingpong starts on the port side.
    sideNextStarboard = false;
}

std::vector<uint8_t> TSimHead::SideSamples(TSideKind kind, const TSidescanScene& s, int ping, int ch, int bins,
                                           double rangeMetres, uint8_t gain)
{
    // A sub-bottom head takes each channel from the scene's downward profile, told only whether it
    // is channel 0. A sidescan takes the side view for the channel.
    if (kind == TSideKind::SubBottom)
        return s.Down(ping, ch == 0, bins, rangeMetres, gain);
    return s.Side(ping, ch, bins, rangeMetres, gain);
}

std::vector<double> TSimHead::SideEchoes(TSideKind kind, const TSidescanScene& s, int ping,
                                         const std::vector<int>& channels, double rangeMetres)
{
    std::vector<double> out;
    const double bottom = s.Altitude(ping);
    // The bottom is listed when it lies within range. A sidescan then adds each of the line's
    // channels' targets, nearest first after sorting, cut to MaxEchoes.
    if (bottom <= rangeMetres)
        out.push_back(bottom);
    if (kind == TSideKind::Sidescan)
        for (const int ch : channels) {
            const std::vector<double> t = s.TargetRanges(ping, ch, rangeMetres);
            out.insert(out.end(), t.begin(), t.end());
        }
    std::sort(out.begin(), out.end());
    if (out.size() > size_t(MaxEchoes))
        out.resize(size_t(MaxEchoes));
    return out;
}

void TSimHead::sendSideLine()
{
    const TSonarParamsRec& p = params;
    TCtrlSet ctl(p.HeadControls());
    const bool eightBit = ctl.test(adc8on);
    const bool mux = ctl.test(toggleadcmux);
    std::vector<int> channels;
    uint16_t lineBearing = PortBearing;
    // With the multiplexer both channels share one line at the port bearing, and the side bit is
    // cleared. Otherwise pingpong alternates the sides and writes the side into chan2, or chan2
    // alone picks the side.
    if (mux) {
        channels = {0, 1};
        ctl.reset(chan2);
    } else {
        const bool starboard = ctl.test(pingpong) ? sideNextStarboard : ctl.test(chan2);
        if (ctl.test(pingpong)) {
            sideNextStarboard = !sideNextStarboard;
            ctl.set(chan2, starboard);
        }
        channels = {starboard ? 1 : 0};
        lineBearing = starboard ? StarboardBearing : PortBearing;
    }

    // As many samples as fit the largest line a console takes.
    const int perSample = eightBit ? int(channels.size()) : 1;   // bytes per sample (of each channel)
    int bins = std::min<int>(p.Bins(), HeadData::MaxSonarSampleBytes / perSample);
    if (!eightBit && !mux)
        bins = std::min(bins, 2 * HeadData::MaxSonarSampleBytes);
    const double range = p.RangeValue() / 10.0 / TBasicSonarProcessor::RangeUnitFactor(p.RangeUnit());
    std::vector<std::vector<uint8_t>> chans;
    for (const int ch : channels)
        chans.push_back(SideSamples(sideKind, sideScene, sidePing, ch, bins, range, p.ChanGain(ch)));

    std::vector<uint8_t> data;
    // Muxed eight-bit lines interleave the bytes of channels 0 and 1, sample by sample.
    if (mux && eightBit) {
        data.resize(size_t(2 * bins));
        for (int i = 0; i < bins; ++i) {
            data[size_t(2 * i)] = chans[0][size_t(i)];
            data[size_t(2 * i + 1)] = chans[1][size_t(i)];
        }
    } else if (mux) {
        // Muxed four-bit lines use one byte a sample: channel 0's high nibble over channel 1's, so
        // 0xAB and 0xCD give 0xAC.
        data.resize(size_t(bins));
        for (int i = 0; i < bins; ++i)
            data[size_t(i)] = uint8_t((chans[0][size_t(i)] & 0xF0) | chans[1][size_t(i)] >> 4);
    } else if (eightBit) {
        data = chans[0];
    } else {
        // A four-bit single channel packs two samples a byte, with the even sample in the high
        // nibble, so 5 bins give 3 bytes.
        data.assign(size_t((bins + 1) / 2), 0);
        for (int i = 0; i < bins; ++i)
            data[size_t(i / 2)] |= uint8_t((chans[0][size_t(i)] >> 4) << (i % 2 == 0 ? 4 : 0));
    }

    const std::vector<double> echoes = SideEchoes(sideKind, sideScene, sidePing, channels, range);
    const int d = int(data.size());
    const int records = echoes.empty() ? 0 : HeadData::RecordSize(5);
    TConMsg m = newMessage(uint16_t(HeadDataHeaderSize + d + records), mtHeadData);
    m.setU16(HeadData::N, uint16_t(HeadData::SonarOverhead + d + records));
    writeLineHeader(m);
    m.setU16(HeadData::Control, ctl.word());   // as the block says, but for the side bit
    // The frequency and gain fields are those of the line's first channel.
    m.setU32(24, p.TxDds(channels.front()));
    m.setU8(28, p.ChanGain(channels.front()));
    m.setU16(HeadData::Bearing, lineBearing);
    m.setU16(HeadData::D, uint16_t(d));
    m.setBytes(HeadDataHeaderSize, data.data(), data.size());
    if (records > 0)
        writeEchoList(m, HeadDataHeaderSize + d, echoes);
    // sidePing counts lines, so the scene moves on one ping per line, whichever side it shows.
    ++sidePing;
    putOut(std::move(m));
}

void TSimHead::advanceBearing()
{
    const int step = params.Step();
    const int left = limitBearing(params.LeftLimit());
    if (params.HeadControlBit(cont)) {   // continuous: round and round
        bearing = uint16_t((bearing + step) % Turn);
        return;
    }
    // The width is the clockwise distance from left to right, and the sweep bounces between 0 and
    // it. With left 100, right 300 and step 64 the bearings run 164, 228, 292, 300, then back
    // through 236, 172, 108 to 100. Equal limits hold the bearing at the left limit.
    const int width = (limitBearing(params.RightLimit()) - left + Turn) % Turn;
    sweepPos += sweepDir * step;
    if (sweepPos >= width) {
        sweepPos = width;
        sweepDir = -1;
    } else if (sweepPos <= 0) {
        sweepPos = 0;
        sweepDir = 1;
    }
    bearing = uint16_t((left + sweepPos) % Turn);
}

bool TSimHead::faultMatches(uint8_t msgType) const
{
    if (fault.kind == FaultKind::None)
        return false;
    // A fault armed for mtNull takes the next message of any type but an alive.
    return fault.msgType == mtNull ? msgType != mtAlive : msgType == fault.msgType;
}

TSimHead::Fault TSimHead::takeFault(uint8_t msgType)
{
    Fault f;
    if (faultMatches(msgType)) {
        f = fault;
        // A matched fault is cleared, so it hits one message only.
        fault = {};
    }
    return f;
}

void TSimHead::putOut(TConMsg msg)
{
    const Fault f = takeFault(msg.MsgType());
    if (f.kind == FaultKind::Drop)
        return;
    if (f.kind == FaultKind::Truncate)
        msg.setLength(uint16_t(std::clamp<int>(f.arg, ConMsgHeaderSize, msg.Length())));

    // Only data lines travel in parts: the console joins those and takes the rest whole.
    const bool splits = msg.MsgType() == mtHeadData || msg.MsgType() == mtScanData || msg.MsgType() == mtTestData ||
                        msg.MsgType() == mtSpectData;
    const int payload = msg.Length() - ConMsgHeaderSize;
    // Data lines split into maxPart-byte parts when maxPart is set, and other messages go as one
    // part. The part size then grows so no message needs more than MaxParts parts: a 1000-byte
    // payload with maxPart 5 uses 125 parts of 8 bytes.
    int k = maxPart > 0 && splits ? maxPart : payload;
    k = std::max(k, (payload + MaxParts - 1) / MaxParts);
    const int parts = k > 0 ? (payload + k - 1) / k : 1;

    // A single part goes whole, and a SkipPart of part 0 drops it. An abort fault still goes
    // through the parts path, so its abort part follows.
    if (parts <= 1 && f.kind != FaultKind::Abort) {
        if (f.kind != FaultKind::SkipPart || f.arg != 0)
            out.push_back(std::move(msg));
        return;
    }
    std::vector<TConMsg> pieces;
    for (int i = 0; i < parts; ++i) {
        // The last part carries SeqLastBit with its index, so three parts go as 0, 1, then 2 with
        // the bit.
        const uint8_t seq = uint8_t(i == parts - 1 ? (SeqLastBit | i) : i);
        pieces.push_back(partOf(msg, seq, i * k, std::min(k, payload - i * k)));
    }
    queueParts(std::move(pieces), f);
}

// The parts of one message as a fault leaves them: one left out, two swapped, or the first few
// followed by an abort.
void TSimHead::queueParts(std::vector<TConMsg> parts, const Fault& f)
{
    const int n = int(parts.size());
    // A swap is ignored when its two indexes are equal or when either is out of range.
    if (f.kind == FaultKind::Swap && f.arg != f.arg2 && f.arg >= 0 && f.arg < n && f.arg2 >= 0 && f.arg2 < n)
        std::swap(parts[size_t(f.arg)], parts[size_t(f.arg2)]);
    // An abort sends at most n - 1 parts, so the message is never complete before the abort part
    // arrives.
    const int sent = f.kind == FaultKind::Abort ? std::clamp(f.arg, 0, std::max(n - 1, 0)) : n;
    const bool abort = f.kind == FaultKind::Abort && n > 0;
    // The abort part takes part 0's header now, because the loop below moves the parts out.
    const TConMsg abortPart = abort ? partOf(parts[0], SeqAbort, 0, 0) : TConMsg();
    for (int i = 0; i < sent; ++i) {
        if (f.kind == FaultKind::SkipPart && f.arg == i)
            continue;
        out.push_back(std::move(parts[size_t(i)]));
    }
    if (abort)
        out.push_back(abortPart);
}

// --- engineering modes ------------------------------------------------------------------------

std::vector<uint8_t> TSimHead::TestReply()
{
    std::vector<uint8_t> p(size_t(TestReplySize), 0);
    constexpr int SamplesAt = 6, DetectsAt = 506;
    for (int i = 0; i < 500; ++i) {
        // The samples follow a fixed ripple, plus 150 over the seven samples around
        // TestEchoSample, so each value stays within a byte.
        const int echo = std::abs(i - TestEchoSample) < 4 ? 150 : 0;
        p[size_t(SamplesAt + i)] = uint8_t(60 + (i * 37) % 17 + echo);
    }
    LE::put32(p.data() + DetectsAt, TestEchoTicks);
    LE::put32(p.data() + DetectsAt + 4, TestLateTicks);
    return p;
}

std::array<uint8_t, 3> TSimHead::SpectLevels(uint32_t Hz)
{
    const double d = (double(Hz) - 455000.0 - SpectPeakHz) / 20000.0;
    // A bump of height 100 on a floor of 120, centred SpectPeakHz above 455000 with a 20000 width.
    // At the peak the average is 220, the minimum 200 and the maximum 240.
    const int avg = 120 + int(std::lround(100 * std::exp(-d * d)));
    return {uint8_t(avg - 20), uint8_t(std::min(avg + 20, 255)), uint8_t(avg)};
}

std::vector<uint8_t> TSimHead::SpectReply(uint32_t StartWord, uint32_t StepWord, int Count)
{
    // The reply has a 10-byte header (start word, step word, point count) and then three level
    // bytes a point.
    const int n = std::clamp(Count, 0, MaxSpectPoints);
    std::vector<uint8_t> p(size_t(10 + 3 * n), 0);
    LE::put32(p.data(), StartWord);
    LE::put32(p.data() + 4, StepWord);
    LE::put16(p.data() + 8, uint16_t(n));
    for (int k = 0; k < n; ++k) {
        const uint32_t word = uint32_t(uint64_t(StartWord) + uint64_t(StepWord) * uint64_t(k));
        const std::array<uint8_t, 3> l = SpectLevels(DdsWordToFreq(word, 1));
        std::copy(l.begin(), l.end(), p.begin() + 10 + 3 * k);
    }
    return p;
}

void TSimHead::sendEngReply()
{
    std::vector<uint8_t> p;
    uint8_t type = mtTestData;
    if (engMode == TEngMode::Test) {
        p = TestReply();
        // A short test reply is cut to ShortTestReply bytes.
        if (shortEng)
            p.resize(size_t(ShortTestReply));
    } else {
        type = mtSpectData;
        const uint32_t start = LE::get32(engParams.data()), step = LE::get32(engParams.data() + 4);
        const uint32_t stop = LE::get32(engParams.data() + 8);
        // The point count is the number of whole steps from start to stop, capped. A zero step, or
        // a stop not above the start, gives none: start 1000, step 100 and stop 1550 give 5.
        const int count = step == 0 || stop <= start ? 0 : int(std::min<uint32_t>((stop - start) / step, MaxSpectPoints));
        // The reply is rebuilt only when the sweep changes, and otherwise is sent again as kept.
        if (spectKept.start != start || spectKept.step != step || spectKept.count != count)
            spectKept = {start, step, count, SpectReply(start, step, count)};
        p = spectKept.reply;
        if (shortEng && count > 0) {   // announces all, carries half
            p.resize(size_t(10 + 3 * (count / 2)));
        }
    }
    TConMsg m = newMessage(uint16_t(ConMsgHeaderSize + p.size()), type);
    m.setBytes(ConMsgHeaderSize, p.data(), p.size());
    putOut(std::move(m));
}
