#pragma once

// Readers of the head-data line (mtHeadData) that scanning, profiling and sidescan heads send
// for each ping: a header echoing the head's settings, the echo samples, then a chain of typed
// sub-records. This is the one home of that layout; everything that builds or reads a line
// takes its offsets from HeadData.
//
// The processors work on a line in place (they limit its bearings and may write the roll into
// a profile), so they take the bytes of an owned message: a receiver holding a read-only view
// copies the line into a buffer it reuses. Offsets they report are into that line and hold only
// while it lives. Nothing here allocates per line, and nothing is read past the line's Length.

#include "core/con_msg.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace HeadData {
// Sonar and sidescan line.
constexpr int N = 15;               // u16: bytes from offset 15 to the end
constexpr int HeadType = 17;
constexpr int Flags = 18;           // bit 7: sub-records follow the samples
constexpr int Control = 20;         // u16 control word
constexpr int Range = 22;           // u16: bits 0-13 tenths of the unit, 14-15 the unit
constexpr int AdSpan = 31;
constexpr int AdLow = 32;
constexpr int ZeroSamples = 33;     // u16, in a fast-scan header
constexpr int AdInterval = 35;      // u16, ticks of 0.64 us
constexpr int LeftLimit = 37;       // u16, 1/6400 turn
constexpr int RightLimit = 39;
constexpr int Step = 41;
constexpr int Bearing = 42;         // u16, 1/6400 turn
constexpr int D = 44;               // u16: sample bytes
constexpr int Samples = 46;
constexpr int SonarOverhead = Samples - N;   // N = 31 + D + sub-record bytes
constexpr int MaxSonarSampleBytes = 4096;

// Profiler line.
constexpr int ProfileMark = 37;     // non-zero in a profile
constexpr int ProfileCount = 40;    // u16 S: two-byte samples
constexpr int ProfileSamples = 42;
constexpr int ProfileOverhead = ProfileSamples - N;   // N = 27 + 2S + sub-record bytes
constexpr int MaxProfileSamples = 800;

constexpr uint8_t RecordsFollow = 0x80;                      // in Flags
constexpr uint16_t CtlEightBit = 0x0001, CtlTwoChannels = 0x0040, CtlSecondChannel = 0x0080,
                   CtlSplit = 0x0800;
constexpr int RangeUnitShift = 14;
constexpr uint16_t RangeValueMask = 0x3FFF;
constexpr int BearingSteps = 6400;

// Sub-records: each begins with its type byte (1..15).
constexpr int RecordTypes = 15;
constexpr int Type8Size = 38;       // second channel; plus L bytes unless mode 1
constexpr int Type8Mode = 1, Type8Offset = 6, Type8Length = 8;
constexpr int Type1TimeBase = 1;    // u32 ms
constexpr int Type5Valid = 9, Type5Interval = 11;
// Size of a record of Type, the type byte included; for 7 and 13 the fixed part (1 + 2S in
// all), for 8 the fixed 38. 0 for a type that does not exist.
constexpr int RecordSize(int Type)
{
    constexpr std::array<uint8_t, RecordTypes + 1> sizes = {0, 10, 5, 13, 14, 91, 5, 1, 38, 17, 25, 16, 7, 1, 9, 5};
    return Type >= 1 && Type <= RecordTypes ? sizes[size_t(Type)] : 0;
}

bool IsSonarHeadType(int Type);     // 1-4, 6, 17
constexpr int ProfileHeadType = 5;

// A whole (single-part) sonar or profile line checks out: its N reaches exactly to the message
// end and its sub-record chain, as the processors walk it, ends there. Other messages are not
// judged (true). Reads nothing past the message's Length; changes nothing.
bool LineChecksOut(const TConMsgView& Msg);
} // namespace HeadData

class TBasicSonarProcessor
{
public:
    virtual ~TBasicSonarProcessor() = default;

    // Locates header, samples and sub-records of the line in Data (Held bytes held); returns
    // Valid. The base only resets and takes the transmitting node.
    virtual bool Process(uint8_t* Data, size_t Held);
    bool Process(TConMsg& Msg) { return Process(Msg.data(), Msg.capacity()); }
    // Walks the sub-records of a valid line: remembers the last record of each type, then sets
    // BinSize. A record that does not fit, a type outside 1..15 or a variable record this
    // class does not take makes the line not valid.
    void ParseRecords();

    bool Valid() const { return valid; }
    TNodes TxNode() const { return txNode; }
    int BlockSize() const { return blockSize; }       // N
    int HeadType() const { return headType; }
    int RangeUnit() const { return rangeUnit; }
    int RangeValue() const { return rangeValue; }
    double Range() const { return range; }            // metres
    double BinSize() const { return binSize; }        // metres per sample, 0 when unknown
    int Records() const { return records; }           // offset of the first sub-record, -1 none
    int RecordBytes() const { return recordBytes; }
    int RecordOffset(int Type) const;                 // the last record of Type, -1 none
    const std::array<int, HeadData::RecordTypes + 1>& RecordOffsets() const { return recordAt; }   // by type
    const uint8_t* Record(int Type) const;
    int Chan2Offset() const { return chan2; }         // second channel's samples, -1 none
    const uint8_t* Line() const { return line; }
    int Length() const { return length; }

    // The line's header when it is a sonar or sidescan line (over 45 bytes, type 2, a sonar
    // head type) or a profile line (type 2, head type 5, header complete); null otherwise.
    static const uint8_t* GetSonarHeader(const uint8_t* Data, size_t Held);
    static const uint8_t* GetProfileHeader(const uint8_t* Data, size_t Held);
    // Metres per range unit (0 metres, 1 feet, 2 fathoms, 3 yards).
    static double RangeUnitFactor(int Unit);

protected:
    // A variable-size record at Pos: true when taken (Pos and Left then lie past its variable
    // part). The base takes none.
    virtual bool ProcessType8(int& Pos, int& Left);
    virtual bool ProcessType7(int& Pos, int& Left);
    virtual bool ProcessType13(int& Pos, int& Left);

    void reset(uint8_t* Data, size_t Held);   // keeps the line when its Length fits in Held
    void takeRange();
    void remember(int Type, int Pos) { recordAt[size_t(Type)] = Pos; }
    uint8_t u8(int Off) const { return line[Off]; }
    uint16_t u16(int Off) const { return LE::get16(line + Off); }

    uint8_t* line = nullptr;
    int length = 0;
    bool valid = false;
    TNodes txNode = 0;
    int blockSize = 0, headType = 0, rangeUnit = 0, rangeValue = 0;
    double range = 0, binSize = 0;
    int records = -1, recordBytes = 0, chan2 = -1;
    std::array<int, HeadData::RecordTypes + 1> recordAt{};
};

class TSonarProcessor : public TBasicSonarProcessor
{
public:
    using TBasicSonarProcessor::Process;
    bool Process(uint8_t* Data, size_t Held) override;

    bool LimitData = true;   // lines of more than 4096 sample bytes are refused
    int Samples() const { return samples; }
    bool EightBit() const { return eightBit; }
    int SampleBytes() const { return sampleBytes; }   // D

    // Copies Src's sub-records over Dst's when both are sonar lines of equal N, head type and
    // D (D at most 1500, N - D over 31), each whole within its bytes. False when not copied.
    static bool CopyTrailer(const uint8_t* Src, size_t SrcHeld, uint8_t* Dst, size_t DstHeld);

protected:
    bool ProcessType8(int& Pos, int& Left) override;

private:
    int samples = 0, sampleBytes = 0;
    bool eightBit = false;
};

class TProfileProcessor : public TBasicSonarProcessor
{
public:
    using TBasicSonarProcessor::Process;
    bool Process(uint8_t* Data, size_t Held) override;

    bool AddRoll = false;    // write the vehicle roll at each sample's time into the line
    int SampleCount() const { return sampleCount; }   // S

protected:
    bool ProcessType7(int& Pos, int& Left) override;
    bool ProcessType13(int& Pos, int& Left) override;

private:
    void insertRoll(int Pos);
    int sampleCount = 0;
};

// Turns a two-channel sonar line into two one-channel lines.
class TDualSonarSplitter
{
public:
    bool Split(uint8_t* Data, size_t Held);
    bool Split(TConMsg& Msg) { return Split(Msg.data(), Msg.capacity()); }
    TConMsgView GetChannel(int Index) const;   // invalid out of range or before a split

    bool CopyRecordsToBoth = false;
    bool KeepBit11Clear = false;
    bool FixedBearings = false;
    std::array<uint8_t, 2> AdSpan{};
    std::array<uint8_t, 2> AdLow{};

    const TSonarProcessor& Processor() const { return processor; }

private:
    TSonarProcessor processor;
    std::array<TConMsg, 2> channels;
    bool split = false;
};
