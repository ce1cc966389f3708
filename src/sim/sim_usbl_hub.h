#pragma once

// The positioning hub as a simulated head speaks it, and what its four hydrophones hear.
//
// SimUsbl: the hub's records (its 95-byte parameter block, the raw block's header by firmware
// revision, the command message) and the pure synthesis of one ping: every channel carries the
// parameters' linear-FM sweep, reaching each element of the array at its own time for a target
// at a position in the hydrophone frame, with Gaussian noise at a signal-to-noise ratio and seed;
// a modem reply adds a synchronisation symbol and one symbol per bit behind the pulse. Pure
// functions, so tests predict every sample.
//
// TSimUsblHub: the hub's state behind TSimHead's hub mode (see TSimHead::SetUsblHub): the last
// parameters received, a table of targets that answer pings, the modem reply, and one-shot
// faults of the next block's header.
//
// Timing: the block places the pulse at element 0 some way into the record and sets TrigPos so
// that a processor's reference position d = TrigPos - WindowLen + round(PulseLen * Fs / 1e6) +
// PostTrigLen lies, from that arrival, exactly the travel of the target's range: one way after
// the responder's DelayMs for the responder (ID 0), there and back less TwoWayOffset for a
// transponder. Travel is timed at the VOS of the parameters; the elements' delays at the array's
// own wave speed.

#include "core/con_defs.h"

#include <Eigen/Core>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SimUsbl {

constexpr TNodes HubNode = 90;
constexpr uint8_t HeadType = 15;
constexpr uint8_t DefaultSubtype = 13;   // 19 and 27 are hubs too
constexpr int Revision = 6;              // firmware revision: the version word's low byte
constexpr int MinRevision = 2, MaxRevision = 6;

// The configuration bytes a hub fills: its daughter board's FPGA version record and the flag
// that addressable transponders can be used.
constexpr int CfgDaughterFpgaAt = 55, CfgTransponderAt = 71;
constexpr uint8_t TransceiverFlag = 0x02;   // alive byte 7: the transceiver behind the hub answers

// The hub parameter block.
constexpr int ParamsSize = 95;
struct ParamsAt
{
    static constexpr int VOS = 0, Range = 4, ReplyTimeout = 8, TransponderPing = 12, BandF1 = 15, BandF2 = 19,
                         PulseLen = 23, SampleRate = 27, WindowLen = 31, PostTrigLen = 35, HubThreshold = 39,
                         PingID = 41, TransponderMode = 43, IDCodeIdx = 57, IDSet = 59, DataPostTrigLen = 91;
};
using TParams = std::array<uint8_t, ParamsSize>;
// The block a positioning node starts with: 1475 m/s, 200 m, 28 to 20 kHz over 50 ms at
// 100 kHz, a window of 10000 samples with 2500 after the trigger, the responder in the ID set.
TParams DefaultParams();

// mtQuorRuvelCmd: a command byte and its 21-byte argument.
constexpr int CommandMsgSize = 37;
constexpr int CommandAt = 15, ArgumentAt = 16, ArgumentSize = 21;
constexpr uint8_t CmdPing = 2, CmdModemAck = 3, CmdModemText = 4;

// The raw block: at most 128 parts of 4096 bytes.
constexpr uint32_t MaxBlock = 524288;
constexpr int MaxPart = 4096;
struct TBlockLayout
{
    int ParamsCopy;      // bytes of the parameter copy from byte 4
    int TrigPosAt, SampleCountAt, SamplesAt;
    bool Modem;          // DataPostTrigLen in the copy, modem samples behind the channels
};
// Revisions 2-4, 5, and 6 or later.
TBlockLayout LayoutOf(int revision);

// The array: element 0 at the origin, the wave speed across it.
struct TArray
{
    std::array<Eigen::Vector3d, 4> Elements;
    double WaveVos = 1605;
};
TArray HubArray();     // three orthogonal 30 mm baselines, 1605 m/s
TArray ScopeArray();   // the same directions 33 mm apart, 1485 m/s

// What a processor counts the travel with.
constexpr double ResponderDelayMs = 1.0;
constexpr double TwoWayOffset = 0.00267;
// Seconds between the reference position and the arrival for a target at range R (m).
double ReferenceTime(double R, double vos, bool twoWay);

// The modem's symbols: 25 ms each, a 20 to 24 kHz up-sweep for 1, the down-sweep for 0.
constexpr double SymbolLen = 0.025, SymbolF1 = 20000, SymbolF2 = 24000;
// The synchronisation symbol, then each byte of text (at most four) least significant bit first.
std::vector<bool> ModemSymbols(const std::string& text);

// One ping as the hydrophones hear it.
struct TSignal
{
    double F1 = 28000, F2 = 20000;   // the sweep, Hz
    double PulseLen = 0.05;          // s
    double Fs = 100000;              // Hz
    TArray Array = HubArray();
    Eigen::Vector3d Pos{0, 0, -50};  // the target in the hydrophone frame, m
    double Onset = 1000;             // sample (fraction allowed) where the pulse reaches element 0
    double Amplitude = 0.5;          // full scale 1
    std::optional<double> SnrDb = 20.0;   // pulse power over noise power; none: no noise
    uint32_t Seed = 1;
    std::vector<bool> Symbols;       // modem symbols right after the pulse (ModemSymbols)
};
// Channel c (0..3), samples first .. first + n - 1, full scale 1. Noise is drawn per channel
// from the seed, so a channel read in pieces is the channel read whole.
std::vector<double> Channel(const TSignal& s, int c, int first, int n);
// As signed 16-bit samples (x 32768, limited), and as the scope's offset binary (x 32768 + 32768).
int16_t ToI16(double v);
uint16_t ToOffsetU16(double v);

// A target answering pings with its ID: 0 the responder (one way), 1..15 transponders (two way).
struct TTarget
{
    int Id = 0;
    Eigen::Vector3d Pos{0, 0, -50};
    double SnrDb = 20;
    uint32_t Seed = 1;
};

// What goes into one block.
struct TBlockContent
{
    TParams Params = DefaultParams();   // as the hub holds them; PingID is set from Id
    int Revision = SimUsbl::Revision;
    int Id = 0;                          // the ping's ID
    const TTarget* Target = nullptr;     // none: noise only
    int SampleCount = 0;                 // per channel; 0: the parameters' WindowLen
    std::string ModemText;               // with DataPostTrigLen: the reply's text
    uint32_t Sequence = 0;               // blocks sent before: varies the noise
    std::optional<uint32_t> LengthWord, SampleCountWord;   // header words past the data (faults)
};
// The whole raw block. The sample count is cut so that the block stays within MaxBlock.
std::vector<uint8_t> Block(const TBlockContent& b);
// Where the pulse reaches element 0 in a block of n samples per channel whose pulse is p samples
// long and which records post samples after the trigger.
double NominalOnset(int n, int p, int post);

} // namespace SimUsbl

class TSimUsblHub
{
public:
    // The targets that answer pings, by ID (a later target with the same ID is not heard).
    std::vector<SimUsbl::TTarget> Targets;
    // Per channel of every block; 0: the parameters' WindowLen.
    int SampleCount = 0;
    bool TransceiverAnswers = true;
    // The modem reply: its text (empty: the text of the command), from the target with this ID
    // (none listed: the first target).
    std::string ModemReply;
    int ModemId = -1;

    // The last mtQuorNavParams (the positioning node's defaults until one arrives).
    const SimUsbl::TParams& Params() const { return params; }
    bool HasParams() const { return hasParams; }
    void TakeParams(const uint8_t* p);

    int Pings() const { return pings; }
    int LastPingId() const { return lastPingId; }
    int ModemCommands() const { return modemCommands; }
    int ModemAcks() const { return modemAcks; }
    const std::string& ModemText() const { return modemText; }   // of the last modem command
    bool ModemPending() const { return modemPending; }
    uint32_t BlocksSent() const { return blocks; }

    // One-shot faults of the next block: its length word or its sample count says more than it
    // carries.
    void LengthPastDataNext(uint32_t L) { lengthWord = L; }
    void SampleCountPastDataNext(uint32_t N) { sampleCountWord = N; }

    // A command (mtQuorRuvelCmd's byte 15 and argument): the blocks it is answered with.
    std::vector<std::vector<uint8_t>> Command(uint8_t cmd, const uint8_t* arg, int revision);
    // After new parameters: a modem reply that waited for its DataPostTrigLen.
    std::vector<std::vector<uint8_t>> AfterParams(int revision);
    const SimUsbl::TTarget* TargetOf(int id) const;

private:
    std::vector<uint8_t> block(int id, const std::string& modem, int revision);
    std::vector<uint8_t> modemBlock(int revision);

    SimUsbl::TParams params = SimUsbl::DefaultParams();
    bool hasParams = false;
    int pings = 0;
    int lastPingId = -1;
    int modemCommands = 0;
    int modemAcks = 0;
    std::string modemText;
    bool modemPending = false;
    uint32_t blocks = 0;
    std::optional<uint32_t> lengthWord, sampleCountWord;
};
