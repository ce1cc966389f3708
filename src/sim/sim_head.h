#pragma once

// A simulated scanning sonar head: the device end of the generic head protocol, with no
// transport of its own. Messages go in through receive(), the head's replies collect in an
// output queue, and tick() stands for one alive period (the head sends one alive per tick).
// Everything is deterministic: the same inputs give the same bytes out.
//
// Reuse: whatever carries node messages puts this model at the far end.
//   - In-process: TSimHeadNode (sim_head_node.h) registers it on the exchange.
//   - Later transports (a pseudo-terminal speaking the serial frame, a simulated card on a
//     simulated LAN) do the same three things: decode each incoming message and call
//     receive(), call tick() from their own clock, and write out every message that
//     TakeOutput() yields. The model never needs to know which one it sits behind.
//
// All messages it writes carry Tx = its node, Rx = 255, Node = its node and time 0 (the
// receiving link stamps them). Data lines (head data, fast-scan data) longer than the part size
// go out as several parts (Seq 0, 1, 2 ..., the last with bit 7 set), each a complete message
// with its own header; everything else goes whole.
//
// Faults for tests: silence (no alives, no answers), and one-shot faults on the next outgoing
// message of a chosen type: drop it, leave out one part, abort it with Seq 255, cut it short.
//
// Programming: the head keeps its user configuration in flash blocks 768-769 and answers the
// programming messages from its flash and FPGA stores (TSimHeadFlash). After a reboot it runs
// with the record last sent by mtChangeVersionData, else with the one programmed into its
// image (a zero node there keeps its number). With an FPGA it sends its FPGA version after
// every configuration.
//
// As a profiler (one head of a pair) it looks at a TProfilerScene from its own offset and answers
// each data request with one profile line (see SetProfiler).
//
// Services of every kind: a clock (mtSetDateTime sets it, mtGetDateTime reads it back in
// mtDateTime) and an FPGA calibration (mtFpgaDoCalibrate and mtZeroFpgaCalibration each answer
// with mtFpgaCalibrationData).

#include "core/con_msg.h"
#include "core/head_records.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "core/sys_utils.h"
#include "sim/profiler_scene.h"
#include "sim/seabed_scene.h"
#include "sim/sidescan_scene.h"
#include "sim/sim_bathy.h"
#include "sim/sim_doppler.h"
#include "sim/sim_head_flash.h"
#include "sim/sim_tavix.h"
#include "sim/sim_usbl_hub.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

class TSimHead
{
public:
    static constexpr int HeadDataHeaderSize = HeadData::Samples;   // samples start here
    static constexpr int ScanDataHeaderSize = 24;
    // Where its configuration holds the transmit frequency of each channel, in kHz.
    static constexpr int Channel0KHzAt = 88, Channel1KHzAt = 90;
    // Speed of sound the head times its echo lists with (m/s), and the most echoes a list holds.
    static constexpr double SoundSpeed = 1475;
    static constexpr int MaxEchoes = 20;

    explicit TSimHead(TNodes node = 2);

    // ---- identity
    TNodes Node() const { return node; }
    uint8_t HeadType() const { return headType; }
    uint32_t VersionWord() const { return versionWord; }
    void SetVersionWord(uint32_t v) { versionWord = v; }
    // The record it reports: version word, second word, checksum and its node.
    TVersionInfo VersionRecord() const { return {versionWord, second, checksum, node}; }
    void SetVersionRecord(const TVersionInfo& v);   // all but the node
    TUserCfg UserCfg() const;                        // from flash
    void SetUserCfg(const TUserCfg& cfg);
    TSimHeadFlash& Flash() { return flash; }
    const TSimHeadFlash& Flash() const { return flash; }
    // With an FPGA: its version (the record of target 2) follows each configuration.
    void SetHasFpga(bool on) { hasFpga = on; }
    // Any head type 0..15: bits 8-11 of the version word and byte 6 of the block both become
    // it; the rest of both is kept, so a type-15 subtype (byte 46) is set with SetUserCfg
    // before or after. A type above 15 does not fit the version word: refused, nothing changes.
    bool SetHeadType(uint8_t type);
    // A two-channel head (a second frequency other than 0); the AD-low offsets stay 0.
    void SetChannelFrequencies(uint16_t kHz0, uint16_t kHz1);

    // ---- as a mini attitude sensor: board type 15 with the attitude subtype and a calibration
    // in its configuration; it takes its parameter block (mtMiniAtt_Cmd) where a sonar takes
    // head command 29 and answers each data request with one reading (mtMiniAtt_Data: the
    // count of readings sent before in the four leading bytes, the block's mode as the
    // command byte, twelve channels).
    static constexpr int MiniAttSubtype = 23;
    static constexpr int MiniAttParamsSize = 117;
    static constexpr int MiniAttDataSize = 29;
    static constexpr int MiniAttCommandAt = 4;
    static constexpr int MiniAttChannelsAt = 5;
    void SetMiniAttSensor(bool on);
    bool MiniAttSensor() const { return miniAtt; }
    const std::array<uint8_t, MiniAttParamsSize>& MiniAttParams() const { return miniAttParams; }

    // ---- as a bathy head (image type 2 or 4): its probes' calibration in its configuration, in
    // that type's layout (see TSimBathyCal); it needs its parameters until mtBathyParams arrives
    // (a block shorter than 42 bytes is ignored; a reboot asks again) and answers each data
    // request with one mtBathyData (85 bytes) for the next sample of its dive, counted with the
    // cycles of the block last received (40000 and 10000 before any). Serials come from its
    // configuration; the head time (payload byte 66) is the dive's time in ms. Its data requests
    // take one sample period each.
    static constexpr int BathyDataLength = ConMsgHeaderSize + SimBathy::DataSize;
    // Image type 2 or 4: head type, default calibration and dive; false, and nothing changes,
    // for any other type.
    bool SetBathy(int imageType);
    int BathyImageType() const { return bathyType; }   // 0: not a bathy head
    // Written into its configuration in its type's layout (type 4 keeps float32 coefficients),
    // and read back from there, so a configuration set with SetUserCfg is what it counts with.
    void SetBathyCal(const TSimBathyCal& cal);
    TSimBathyCal BathyCal() const;
    void SetBathyDive(const TSimBathyDive& dive) { bathyDive = dive; }
    const TSimBathyDive& BathyDive() const { return bathyDive; }
    int BathySamples() const { return bathySamples; }   // data sent: the next is at samples * period
    void SetBathySamples(int n) { bathySamples = n < 0 ? 0 : n; }
    TSimBathyWater BathyWater() const;                  // the next sample's water
    const std::array<uint8_t, SimBathy::ParamsSize>& BathyParams() const { return bathyParams; }
    // Faults in every data message from now on: another quartz or CT serial than the
    // configuration's, no altimeter echo, a CT zero reference of 200 counts. Truncation and
    // silence are TruncateNext(n, mtBathyData) and Silence.
    struct TBathyFaults
    {
        bool ForeignQuartz = false, ForeignCt = false, NoEcho = false, HighZero = false;
    };
    void SetBathyFaults(const TBathyFaults& f) { bathyFaults = f; }
    const TBathyFaults& BathyFaults() const { return bathyFaults; }
    // The data message for one sample with the head's calibration, block and faults.
    TConMsg BathyDataFor(const TSimBathyWater& water) const;

    // ---- as a Tavix pod (image type 8): its calibration in its configuration (TSimTavixCal); it
    // needs its parameters until an mtTavixParams with all 7 bytes arrives (a shorter one is
    // ignored; a reboot asks again, the bytes are kept) and answers each data request with one
    // mtTavixData (51 bytes) for the next sample of its scripted state. A pod reporting another
    // image type is SetHeadType(t) on it (the mode and its configuration stay). Truncation and
    // silence are TruncateNext(n, mtTavixData) and Silence; AttValid and CpValid 0 are state.
    static constexpr int TavixDataLength = ConMsgHeaderSize + SimTavix::RecordSize;
    static constexpr int TavixSampleMs = 100;   // a data request takes this long to answer
    void SetTavixSampleMs(int ms) { tavixSampleMs = ms < 1 ? 1 : ms; }   // a quicker pod for road tests
    // On: head type 8, default calibration and state, parameters all 0, sample count 0.
    // Off: leaves them, and the head answers as a sonar again.
    void SetTavixPod(bool on = true);
    bool TavixPod() const { return tavix; }
    // Written into its configuration and read back from there, so a configuration set with
    // SetUserCfg is what it counts with.
    void SetTavixCal(const TSimTavixCal& cal);
    TSimTavixCal TavixCal() const;
    void SetTavixState(const TSimTavixState& s) { tavixState = s; }
    const TSimTavixState& TavixState() const { return tavixState; }
    int TavixSamples() const { return tavixSamples; }   // data sent: the next message's sample
    void SetTavixSamples(int n) { tavixSamples = n < 0 ? 0 : n; }
    // The 7 parameter bytes last received (SimTavix::ParamAt): the camera and CP state.
    const std::array<uint8_t, SimTavix::ParamsSize>& TavixParams() const { return tavixParams; }
    // The data message for one sample with the pod's calibration and state.
    TConMsg TavixDataFor(int sample) const;

    // ---- as a Doppler log (see sim_doppler.h): image type 15 with subtype 8 and its record in its
    // configuration; it needs its parameters until mtDopplerParams arrives (a record shorter
    // than 85 bytes is ignored) and then counts with that record. Each data request gets one
    // mtDopplerData (151 bytes) for the next record of its motion, one StepMs apart.
    static constexpr int DopplerDataLength = ConMsgHeaderSize + SimDoppler::DataSize;
    void SetDoppler(bool on);   // on: identity, configuration, record, count 0; off keeps them
    bool Doppler() const { return doppler; }
    void SetDopplerMotion(const TSimDopplerMotion& m) { dopplerMotion = m; }
    const TSimDopplerMotion& DopplerMotion() const { return dopplerMotion; }
    const SimDoppler::TParams& DopplerParams() const { return dopplerParams; }
    int DopplerSamples() const { return dopplerSamples; }   // records sent: the next is record n
    TConMsg DopplerDataFor(int n) const;

    // ---- as the positioning hub (see sim_usbl_hub.h): image type 15 with hub subtype 13 in its
    // configuration (19 and 27 through SetUserCfg), firmware revision 6 in the version word's low
    // byte (SetUsblRevision: 2-4 and 5 send the older block headers), its daughter board's FPGA
    // version at configuration bytes 55..68 and byte 71 set (addressable transponders usable). Its
    // alives ask for parameters until an mtQuorNavParams of 95 bytes arrives (kept; a reboot asks
    // again) and carry SimUsbl::TransceiverFlag while Usbl().TransceiverAnswers. It answers no data
    // requests: a ping (mtQuorRuvelCmd 2) gets one raw block for the pinged ID from Usbl().Targets,
    // a modem text (command 4) one block with DataPostTrigLen modem samples (waiting for
    // parameters that ask for them), each as mtQuorNavRuvelHsData parts of at most 4096 bytes.
    // The one-shot faults apply to a block's parts (TruncateNext cuts the block to that many bytes);
    // Usbl() adds faults of the next block's header.
    // On: that identity and configuration, the hub's state fresh, parameters wanted. Off: the
    // hub's state goes and it answers as a sonar again; identity and configuration stay.
    void SetUsblHub(bool on);
    bool UsblHub() const { return usbl.has_value(); }
    TSimUsblHub& Usbl() { return *usbl; }   // only in hub mode
    const TSimUsblHub& Usbl() const { return *usbl; }
    void SetUsblRevision(int r) { versionWord = (versionWord & ~0xFFu) | uint32_t(r & 0xFF); }
    int UsblRevision() const { return int(versionWord & 0xFF); }

    // ---- as a profiler: one head of a profiler pair. Its identity stays a scanning head's (image
    // type 1, two channels, no tilt): the console makes it a profiler by the block it sends (head
    // type 5), and it keeps its command 29/30 block as any head does. Its alives carry the
    // transducer bearing in the word at byte 5. Each data request gets one profile line (head
    // type 5): status (motor error), control word, range word, transmit word, gain and slope of
    // the active channel, limits and step echoed from the block; then S samples, one per step
    // from the left limit (control bit 2 set) or the right limit (clear), each the two-way time
    // in microseconds (tens with p_t10) to the scene seen from the head's offset; 0 where nothing
    // answers within the block's range time (word 37, 0.1 ms) or inside its lockout (word 43,
    // us). With p_alt the direction changes every line, and bit 2 of the line says which it
    // took. With PRF_PingTimes (bit 2 of word 41) the line ends in a status record (type 1: the
    // ping clock, sync-error bits at byte 9) and a ping-times record (type 7: each sample's
    // ping in ms after it); sync-error bits alone send the status record too.
    static constexpr int ProfilerKHz0 = 600, ProfilerKHz1 = 1100;
    static constexpr uint8_t ProfilerStatusMotorError = 0x22;   // bits 1 and 5 of the status byte
    static constexpr uint8_t PingSyncError = 0x01, SyncError = 0x02;   // status record byte 9
    // Profile line offsets (message bytes).
    struct ProfileAt
    {
        static constexpr int Status = 18, Control = 20, Range = 22, TxDds = 24, Gain = 28, Slope = 29,
                             LeftLimit = 33, RightLimit = 35, Step = 37, Count = 40, Samples = 42;
    };
    // Block words the profiler reads beside the sonar's fields.
    static constexpr int RangeTimeAt = 37;      // u16, two-way time of the range in 0.1 ms
    static constexpr int PrfControls2At = 41;   // u16: bit 2 PRF_PingTimes
    // The block a profiler runs with until the console sends one: the console's default.
    static TSonarParamsRec ProfilerStartParams();
    // Switching it on gives the profiler identity and start block; switching it off leaves them
    // as they are. Scene (seed 1 until set) and offset ((0, 0) until set) are kept either way.
    void SetProfiler(bool on);
    bool Profiler() const { return profiler; }
    void SetProfilerScene(const TProfilerScene& s) { prfScene = s; }
    const TProfilerScene& ProfilerScene() const { return prfScene; }
    // Where the head sits in the scene (mm): the heads of a pair sit at different X.
    void SetProfilerOffset(double xMm, double yMm);
    double ProfilerX() const { return prfX; }
    double ProfilerY() const { return prfY; }
    // Sync-error bits for byte 9 of every status record from now on (PingSyncError, SyncError).
    void SetSyncErrorBits(uint8_t bits) { prfSyncBits = bits; }
    // While set, every line's status byte reports a motor error.
    void SetMotorError(bool on) { prfMotorError = on; }
    // The head's millisecond clock: the time base of the next line's status record; each line
    // moves it on by its pings (S pings of PingPeriodMs).
    void SetPingClock(uint32_t ms) { prfClock = ms; }
    uint32_t PingClock() const { return prfClock; }

    // What a profiler with block p sends, as pure functions a test can predict pictures with.
    // The samples' bearings in order: S = min(800, width / step + 1) for the sector width from
    // the left to the right limit, both folded into 0..6399 first (so a mirrored 6400 is 0); one
    // sample at the start bearing when the step is 0.
    static int ProfileSampleCount(const TSonarParamsRec& p);   // ProfileBearings(p, ..).size()
    static std::vector<uint16_t> ProfileBearings(const TSonarParamsRec& p, bool clockwise);
    // The sample word for one bearing from a head at (x, y) in the scene.
    static uint16_t ProfileSample(const TProfilerScene& s, double x, double y, uint16_t bearing, const TSonarParamsRec& p);
    // The ms between two pings: the range time rounded up to whole ms, at least 1.
    static int PingPeriodMs(const TSonarParamsRec& p);

    // ---- as a sidescan or sub-bottom profiler head: an analog scanning board (image type 1)
    // with two channels (the sidescan's can interleave them) running a head-type-3 block, towed
    // over a TSidescanScene one ping further along the track per line. Each data request gets, by the
    // block's control word: with toggleadcmux one line of both channels interleaved (byte by byte
    // for 8-bit samples; for 4-bit samples one byte per sample pair, channel 0 in the high
    // nibble), control bit 6 set and chan2 clear; else with pingpong a port line (bearing 1600,
    // chan2 clear) and a starboard line (4800, chan2 set) in turn; else one line of the side
    // chan2 picks. Samples are 8-bit or 4-bit (high nibble first) by adc8on; range word, AD span
    // and low, limits and step are echoed. A detections record (type 5) ends each line: the
    // bottom's two-way time first, then the near faces of the targets the line's sides cross,
    // in ticks of 0.64 us (at most MaxEchoes). A sidescan head looks to both sides (channel 0
    // port, 1 starboard); a sub-bottom head looks down with both, channel 0 (LF) seeing the
    // layers below the seabed and channel 1 (HF) the seabed only.
    enum class TSideKind : uint8_t { None, Sidescan, SubBottom };
    static constexpr uint16_t PortBearing = 1600, StarboardBearing = 4800;
    static constexpr int SidescanKHz0 = 325, SidescanKHz1 = 780;
    static constexpr int SubBottomKHz0 = 20, SubBottomKHz1 = 200;
    // Switching it on sets that identity, the two frequencies and a start block (head type 3,
    // both sides ping-pong, 8-bit, 50 m, 500 bins); off leaves them. The ping count runs on
    // either way.
    void SetSidescan(TSideKind kind, uint32_t sceneSeed = 1);
    TSideKind SideKind() const { return sideKind; }
    const TSidescanScene& SideScene() const { return sideScene; }
    int SidePings() const { return sidePing; }   // lines sent: the index of the next line's ping
    void SetSidePings(int n) { sidePing = n < 0 ? 0 : n; }
    static TSonarParamsRec SidescanStartParams();
    // What channel ch of ping n carries as raw levels (before any packing), and the slant
    // ranges its detections record lists: pure, so tests predict lines and pictures.
    static std::vector<uint8_t> SideSamples(TSideKind kind, const TSidescanScene& s, int ping, int ch, int bins,
                                            double rangeMetres, uint8_t gain);
    static std::vector<double> SideEchoes(TSideKind kind, const TSidescanScene& s, int ping,
                                          const std::vector<int>& channels, double rangeMetres);
    // Two-way time of a slant range in ticks of 0.64 us, as every detections record holds it.
    static uint32_t EchoTicks(double metres);

    // ---- engineering modes of a scanning head: head command 16 (test, 53 bytes) or 6 (spectrum
    // sweep, 35 bytes) puts it in that mode, needing nothing more, until a parameter block or a
    // reboot. Each data request then gets one mtTestData (TestReply) or one mtSpectData
    // (SpectReply of the sweep's words), in parts on a link with a part size. Short replies: the
    // test reply is cut to ShortTestReply bytes and the sweep's count announces twice the points
    // it carries. Unasked lines: one normal head-data line every tick, asked or not, until the
    // next reboot.
    enum class TEngMode : uint8_t { None, Test, Spectrum };
    static constexpr int TestReplySize = 526, ShortTestReply = 300;
    static constexpr int TestEchoSample = 200;
    static constexpr uint32_t TestEchoTicks = 156250, TestLateTicks = 406250;   // samples 200 and 520
    static constexpr uint32_t SpectPeakHz = 325000;
    static constexpr int MaxSpectPoints = 4000;
    TEngMode EngMode() const { return engMode; }
    const std::vector<uint8_t>& EngParams() const { return engParams; }   // as received, from byte 16
    void SetShortEngReplies(bool on) { shortEng = on; }
    void SetUnaskedLines(bool on) { unasked = on; }
    bool UnaskedLines() const { return unasked; }
    static std::vector<uint8_t> TestReply();   // the payload
    // Levels (min, max, average) at receive frequency Hz (transmit + 455 kHz).
    static std::array<uint8_t, 3> SpectLevels(uint32_t Hz);
    // The payload for a sweep from StartWord in Count steps of StepWord.
    static std::vector<uint8_t> SpectReply(uint32_t StartWord, uint32_t StepWord, int Count);

    // ---- its clock: the record last set, read back unchanged (it does not run, so a reading
    // is what was set). SetClock takes any bytes: a test can make it answer a non-BCD date.
    static TV4DateTime DefaultClock();   // Saturday 1 January 2000, 00:00:00
    const TV4DateTime& Clock() const { return clock; }
    void SetClock(const TV4DateTime& c) { clock = c; }

    // ---- its FPGA calibration (byte 0 calibrated, byte 1 channel count, 16 int16 values from
    // byte 2, 16 int16 quality figures from byte 34). Calibrating fills the channels in use with
    // values that change with each calibration; zeroing clears all but the channel count.
    static constexpr int MaxCalibrationChannels = 16;
    static constexpr int CalibrationValuesAt = 2, CalibrationQualityAt = 34;
    const TFpgaCalibrationData& Calibration() const { return calibration; }
    void SetCalibrationChannels(int n);   // 0..16, default 4; clears the calibration
    int Calibrations() const { return calibrations; }
    // The value and quality channel k gets from the n-th calibration (from 1).
    static int16_t CalibrationValue(int k, int n);
    static int16_t CalibrationQuality(int k);

    // ---- the protocol
    // One incoming message. Every valid message is logged; only those addressed to this head
    // (Rx = its node) are acted on. An invalid view is counted and otherwise ignored.
    void receive(const TConMsgView& msg);
    // One alive period: one alive, then the data lines due this tick (see SetLinesPerTick).
    // The alive goes first so that it reports the requests outstanding before this tick's
    // lines, as a head that pings between its alives does; a master that re-requests after
    // each line then has exactly one request outstanding.
    void tick();

    bool HasOutput() const { return !out.empty(); }
    size_t OutputCount() const { return out.size(); }
    // Takes the oldest queued message; false when none is queued.
    bool TakeOutput(TConMsg& msg);
    std::vector<TConMsg> TakeAllOutput();

    // ---- what it received (the latest LogLimit messages; older ones are let go so that a
    // head left running does not grow without end)
    const std::deque<TConMsg>& Received() const { return log; }
    int ReceivedCount(uint8_t msgType) const;
    void ClearReceived() { log.clear(); }
    int InvalidReceived() const { return invalidCount; }
    static constexpr size_t DefaultLogLimit = 100000;
    void SetLogLimit(size_t n);   // 0 keeps none

    // ---- its state
    bool NeedsParams() const { return needsParams; }
    bool HasParams() const { return hasParams; }
    bool Motoring() const { return motoringLeft > 0; }
    const TSonarParamsRec& Params() const { return params; }
    uint16_t Bearing() const { return bearing; }
    int LinesRequested() const { return linesRequested; }   // requested and not yet sent
    int LinesSent() const { return linesSent; }
    int Reboots() const { return reboots; }
    // True for its first BootAlives alives after a reboot (or from the start): the alives that
    // carry the console's start-up, which a transport may send sooner.
    static constexpr int BootAlives = 6;
    bool Booting() const { return bootAlivesLeft > 0; }
    // One ping's travel time at the range of its parameters (at least 10 ms): a transport that
    // answers data requests after it gives lines at a head's pace. With quick pings: 0.
    int PingTimeMs() const;
    // Data requests answered as soon as they are heard, whatever the kind: a road test that
    // sends many lines need not wait out their pings.
    void SetQuickPings(bool on) { quickPings = on; }
    // When a data request heard at `now` is answered: the head pings once at a time, so a
    // request heard while it pings waits for that ping to end.
    std::chrono::steady_clock::time_point PingDoneAt(std::chrono::steady_clock::time_point now);
    // Requests a transport holds until their ping ends count as owed lines in the alives, as a
    // head counts the request it is pinging for; a transport that drops them says so.
    void DropQueuedPings() { pingsQueued = 0; }
    bool Silent() const { return silentLeft > 0; }

    // The sample at one bin of the line at one bearing: what every line carries.
    static uint8_t Sample(uint16_t bearing, int bin);

    // ---- options
    void SetHoldsCfg(bool on) { holdsCfg = on; }
    // Alives reported as motoring after each reboot.
    void SetMotoringAlives(int n) { motoringAfterReboot = n < 0 ? 0 : n; }
    // Ticks of silence after each reboot.
    void SetRebootSilence(int ticks) { rebootSilence = ticks < 0 ? 0 : ticks; }
    // Largest payload of one part of a data line; 0 = one part. A line is never split into
    // more than 128 parts (the part size grows as needed).
    void SetMaxPartPayload(int k) { maxPart = k < 0 ? 0 : k; }
    // -1 (default): each data request is answered at once. n >= 0: requests are counted and
    // at most n lines go out per tick, after the alive (0 holds them all).
    void SetLinesPerTick(int n) { linesPerTick = n < 0 ? -1 : n; }
    // Fast-scan replies: a scan header (again after a reboot, new parameters or a mode
    // change), then one scan-data message per line.
    void SetFastScan(bool on);
    bool FastScan() const { return fastScan; }
    // Head-data lines echo a seabed scene of this seed for the block's range, bins, gain and
    // adc8on (clear: two 4-bit samples per byte) instead of Sample's pattern; nullopt: the pattern.
    // A line whose bearing crosses one of the scene's targets ends in a detections record.
    void SetSeabedScene(std::optional<uint32_t> seed);
    // Zero samples that a fast-scan header asks to be put before the data; the data then
    // carry bins - zeros samples, so the rebuilt line still has the bins count.
    void SetFastScanZeros(uint16_t n) { fastZeros = n; headerSent = false; }

    // ---- faults
    void Silence(int ticks) { silentLeft = ticks < 0 ? 0 : ticks; }
    // One-shot faults on the next outgoing message of msgType; mtNull means the next message
    // that is not an alive.
    void DropNext(uint8_t msgType = mtNull);
    void SkipPartOfNext(int part, uint8_t msgType = mtNull);
    void AbortNextAfter(int parts, uint8_t msgType = mtNull);    // parts sent, then Seq 255
    void TruncateNext(uint16_t length, uint8_t msgType = mtNull); // Length cut (not below 15)
    // Parts a and b of the next message sent in parts change places (each keeps its Seq).
    void SwapPartsOfNext(int a, int b, uint8_t msgType = mtNull);
    bool FaultPending() const { return fault.kind != FaultKind::None; }

private:
    enum class FaultKind { None, Drop, SkipPart, Abort, Truncate, Swap };
    struct Fault
    {
        FaultKind kind = FaultKind::None;
        uint8_t msgType = mtNull;
        int arg = 0;
        int arg2 = 0;
    };

    void handle(const TConMsgView& msg);
    void reboot();
    void queueAlive();
    void queueVersion();
    void queueUserCfg();
    void queueFpgaVersion();
    void queueAcks(const std::vector<TPrgReplyRec>& acks);
    void queueDateTime();
    void calibrate(bool zero);
    void takeNewRecord();   // at reboot
    void sendLine();
    void sendMiniAttData();
    void sendBathyData();
    void sendTavixData();
    void sendDopplerData();
    void sendProfile();
    void sendSideLine();
    void sendEngReply();
    void advanceBearing();
    void restartSweep();   // back to the left limit, sweeping right
    void writeLineHeader(TConMsg& m) const;
    static void writeEchoList(TConMsg& m, int at, const std::vector<double>& echoes);
    TConMsg newMessage(uint16_t length, uint8_t msgType) const;
    // Applies a due fault, splits into parts and queues.
    void putOut(TConMsg msg);
    // A raw block of the hub: the due fault, then parts of at most SimUsbl::MaxPart bytes.
    void putOutBlock(std::vector<uint8_t> block);
    void queueParts(std::vector<TConMsg> parts, const Fault& f);
    bool handleUsbl(const TConMsgView& msg);   // false: not the hub's to answer
    bool faultMatches(uint8_t msgType) const;
    Fault takeFault(uint8_t msgType);

    TNodes node;
    uint8_t headType = 1;
    uint32_t versionWord;
    uint32_t second = 0;
    uint16_t checksum = 0;
    TSimHeadFlash flash;
    bool hasFpga = false;
    bool hasChangedRecord = false;
    TVersionInfo changedRecord;
    int imageWritesAtBoot = 0;

    TSonarParamsRec params;
    bool hasParams = false;
    bool needsParams = true;
    bool holdsCfg = true;
    int motoringAfterReboot = 0;
    int motoringLeft = 0;
    int rebootSilence = 0;
    int silentLeft = 0;
    int maxPart = 0;
    int linesPerTick = -1;
    bool fastScan = false;
    bool headerSent = false;
    uint16_t fastZeros = 0;
    std::optional<TSeabedScene> scene;
    bool miniAtt = false;
    bool profiler = false;
    TProfilerScene prfScene = TProfilerScene::Seeded(1);
    double prfX = 0, prfY = 0;
    uint8_t prfSyncBits = 0;
    bool prfMotorError = false;
    uint32_t prfClock = 0;
    TSideKind sideKind = TSideKind::None;
    TSidescanScene sideScene;
    int sidePing = 0;
    bool sideNextStarboard = false;   // pingpong: the side of the next line
    bool prfNextClockwise = true;   // the next line's direction with p_alt
    std::array<uint8_t, MiniAttParamsSize> miniAttParams{};
    TV4DateTime clock = DefaultClock();
    TFpgaCalibrationData calibration;
    int calibrations = 0;
    TEngMode engMode = TEngMode::None;
    std::vector<uint8_t> engParams;
    bool shortEng = false;
    // The last sweep's reply, kept while its words and count hold: a sweep repeats without end.
    struct TSpectKept { uint32_t start = 0, step = 0; int count = -1; std::vector<uint8_t> reply; };
    TSpectKept spectKept;
    // The scene's pings by bearing, kept while the block's bins, range, gain and sample size
    // hold: a turn repeats the same bearings, and a ping is a pure function of them.
    struct TPingsKept
    {
        int bins = -1;
        double range = 0;
        uint8_t gain = 0;
        bool eightBit = false;
        size_t bytes = 0;
        std::unordered_map<uint16_t, std::vector<uint8_t>> byBearing;
    };
    TPingsKept pingsKept;
    const std::vector<uint8_t>& scenePing(uint16_t bearing, int bins, double range, uint8_t gain, bool eightBit);
    bool unasked = false;
    int bathyType = 0;
    TSimBathyDive bathyDive;
    std::array<uint8_t, SimBathy::ParamsSize> bathyParams{};
    int bathySamples = 0;
    TBathyFaults bathyFaults;
    uint16_t bathyZero = 100, bathyFull = 65000;   // the CT probe's references
    bool tavix = false;
    TSimTavixState tavixState;
    std::array<uint8_t, SimTavix::ParamsSize> tavixParams{};
    int tavixSamples = 0;
    int tavixSampleMs = TavixSampleMs;
    bool doppler = false;
    TSimDopplerMotion dopplerMotion;
    SimDoppler::TParams dopplerParams{};
    int dopplerSamples = 0;
    std::optional<TSimUsblHub> usbl;

    uint16_t bearing = 0;
    int sweepPos = 0;    // position inside the sector, 0 .. width
    int sweepDir = 1;

    int linesRequested = 0;
    int pingsQueued = 0;   // requests a transport holds until their ping ends
    int linesSent = 0;
    std::chrono::steady_clock::time_point pingBusyUntil{};
    bool quickPings = false;
    int reboots = 0;
    int bootAlivesLeft = BootAlives;

    Fault fault;
    std::deque<TConMsg> out;
    std::deque<TConMsg> log;
    size_t logLimit = DefaultLogLimit;
    int invalidCount = 0;
};
