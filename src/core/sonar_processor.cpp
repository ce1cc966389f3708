/*
 * Reads head-data lines in place. lineLength bounds every read by the line's own Length, and
 * GetSonarHeader or GetProfileHeader decides which layout applies. Each processor's Process fills
 * the header fields and the span of the sub-record chain. ParseRecords must follow a successful
 * Process; it walks that chain and calls the virtual ProcessType7/8/13 hooks for variable records,
 * so what a line may carry depends on the subclass. LineChecksOut repeats the same walk on a
 * read-only view and keeps nothing. TDualSonarSplitter runs a TSonarProcessor and writes two
 * one-channel lines into its own buffers.
 */
#include "core/sonar_processor.h"

#include "core/sonar_environment.h"
#include "core/sonar_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace HD = HeadData;

namespace {
// The line's Length when its header is there and the Length fits in what is held, else 0.
int lineLength(const uint8_t* Data, size_t Held)
{
    if (!Data || Held < size_t(ConMsgHeaderSize))
        return 0;
    const int len = LE::get16(Data);
    // Example: Held 100 with a Length word of 120 gives 0, as does a Length below the header size;
    // callers treat 0 as no line.
    return len >= ConMsgHeaderSize && size_t(len) <= Held ? len : 0;
}

void clampBearing(uint8_t* p)
{
    if (LE::get16(p) >= HD::BearingSteps)
        LE::put16(p, HD::BearingSteps - 1);
}
} // namespace

bool HeadData::IsSonarHeadType(int Type)
{
    return (Type >= 1 && Type <= 4) || Type == 6 || Type == 17;
}

bool HeadData::LineChecksOut(const TConMsgView& Msg)
{
    // Only single-part head-data lines are judged; anything else passes.
    if (!Msg.valid() || Msg.MsgType() != mtHeadData || Msg.Seq() != SeqSingle)
        return true;
    const uint8_t* p = Msg.data();
    const int len = Msg.Length();
    const bool sonar = TBasicSonarProcessor::GetSonarHeader(p, size_t(len)) != nullptr;
    // The profile mark must be non-zero, as TProfileProcessor::Process demands, or the line is not
    // judged.
    const bool profile = !sonar && TBasicSonarProcessor::GetProfileHeader(p, size_t(len)) && p[ProfileMark] != 0;
    if (!sonar && !profile)
        return true;
    const int n = LE::get16(p + N);
    // N counts from offset N itself, so N + n is the end: n = 300 needs a Length of exactly 315.
    if (N + n != len)
        return false;
    const int s = profile ? LE::get16(p + ProfileCount) : 0;
    int pos = 0, left = 0;
    if (sonar) {
        const int d = LE::get16(p + D);
        pos = Samples + d;
        // Records start after the samples and get what N leaves: n = 300 and D = 200 leave 300 -
        // 200 - 31 = 69 bytes.
        left = n - d - SonarOverhead;
    } else {
        pos = ProfileSamples + 2 * s;
        left = n - 2 * s - ProfileOverhead;
    }
    if (left < 0)
        return false;
    while (left > 0) {
        const int type = p[pos];
        int size = RecordSize(type);
        // The fixed part must fit before any of the variable part is read.
        if (size == 0 || size > left)
            return false;
        if (type == 8 && sonar) {
            // A mode-1 type 8 points into the samples, so only other modes add their L bytes.
            if (p[pos + Type8Mode] != 1)
                size += LE::get16(p + pos + Type8Length);
        } else if ((type == 7 || type == 13) && profile) {
            // Profile types 7 and 13 carry one two-byte word per sample.
            size += 2 * s;
        } else if (type == 7 || type == 8 || type == 13) {
            return false;   // a variable record this kind of line does not carry
        }
        if (size > left)
            return false;
        pos += size;
        left -= size;
    }
    return true;
}

// --- TBasicSonarProcessor --------------------------------------------------------------------

double TBasicSonarProcessor::RangeUnitFactor(int Unit)
{
    constexpr std::array<double, 4> factors = {1.0, 3.2808399, 0.5468067, 1.0936130};
    // Only the low two bits index the table, so any Unit picks one of the four factors.
    return factors[size_t(Unit & 3)];
}

const uint8_t* TBasicSonarProcessor::GetSonarHeader(const uint8_t* Data, size_t Held)
{
    const int len = lineLength(Data, Held);
    // A Length of at least Samples bytes puts every header field up to D inside the held bytes.
    if (len < HD::Samples || Data[ConMsgOffset::MsgType] != mtHeadData || !HD::IsSonarHeadType(Data[HD::HeadType]))
        return nullptr;
    return Data;
}

const uint8_t* TBasicSonarProcessor::GetProfileHeader(const uint8_t* Data, size_t Held)
{
    const int len = lineLength(Data, Held);
    if (len < HD::ProfileSamples || Data[ConMsgOffset::MsgType] != mtHeadData
        || Data[HD::HeadType] != HD::ProfileHeadType)
        return nullptr;
    return Data;
}

void TBasicSonarProcessor::reset(uint8_t* Data, size_t Held)
{
    // Clears every result first, so a failed Process leaves nothing from the previous line; the
    // pointer is kept only when lineLength accepted the line.
    valid = false;
    blockSize = headType = rangeUnit = rangeValue = 0;
    range = binSize = 0;
    records = -1;
    recordBytes = 0;
    chan2 = -1;
    recordAt.fill(-1);
    length = lineLength(Data, Held);
    line = length > 0 ? Data : nullptr;
    txNode = line ? line[ConMsgOffset::Tx] : 0;
}

bool TBasicSonarProcessor::Process(uint8_t* Data, size_t Held)
{
    reset(Data, Held);
    return valid;
}

void TBasicSonarProcessor::takeRange()
{
    // Example: a word of 0x4000 | 1000 gives unit 1 and value 1000, so range = 1000 / 3.2808399 /
    // 10, about 30.48.
    const uint16_t word = u16(HD::Range);
    rangeUnit = word >> HD::RangeUnitShift;
    rangeValue = word & HD::RangeValueMask;
    range = rangeValue / RangeUnitFactor(rangeUnit) / 10.0;
}

int TBasicSonarProcessor::RecordOffset(int Type) const
{
    // Types outside 1..15 give -1 instead of reading outside recordAt.
    return Type >= 1 && Type <= HD::RecordTypes ? recordAt[size_t(Type)] : -1;
}

const uint8_t* TBasicSonarProcessor::Record(int Type) const
{
    const int at = RecordOffset(Type);
    return at >= 0 && line ? line + at : nullptr;
}

void TBasicSonarProcessor::ParseRecords()
{
    // Needs a successful Process first, which is what sets records and recordBytes.
    if (!valid || recordBytes <= 0 || records < 0)
        return;
    int pos = records;
    int left = recordBytes;
    while (left > 0) {
        const int type = u8(pos);
        const int size = HD::RecordSize(type);
        if (size == 0) {   // no such type: the walk stops at once
            valid = false;
            return;
        }
        // The whole fixed part must lie inside the chain before any of it is read.
        if (size > left)
            break;
        // The base hooks refuse all three variable types, so a base processor meeting one ends not
        // valid.
        if (type == 7 || type == 8 || type == 13) {
            const bool taken = type == 7 ? ProcessType7(pos, left) : type == 8 ? ProcessType8(pos, left)
                                                                               : ProcessType13(pos, left);
            if (!taken)
                break;
        } else {
            // A later record of the same type overwrites the offset, so the last one wins.
            remember(type, pos);
            if (type == 15 && u16(pos + 1) == 0 && u16(pos + 3) == 0)
                recordAt[15] = -1;   // both words 0: absent
        }
        pos += size;
        left -= size;
    }
    // Valid only when the chain ends exactly at the block's end; any break above leaves left above
    // 0.
    valid = left == 0;
    binSize = 0;
    // BinSize comes from the last type-5 record, and only when its valid word is non-zero.
    if (const uint8_t* r5 = Record(5); valid && r5 && LE::get16(r5 + HD::Type5Valid) != 0)
        binSize = AdIntervalToBinSize(LE::get32(r5 + HD::Type5Interval));
}

bool TBasicSonarProcessor::ProcessType8(int&, int&)
{
    return false;
}

bool TBasicSonarProcessor::ProcessType7(int&, int&)
{
    return false;
}

bool TBasicSonarProcessor::ProcessType13(int&, int&)
{
    return false;
}

// --- TSonarProcessor -------------------------------------------------------------------------

bool TSonarProcessor::Process(uint8_t* Data, size_t Held)
{
    reset(Data, Held);
    samples = sampleBytes = 0;
    eightBit = false;
    if (!GetSonarHeader(Data, Held))
        return false;
    const int d = u16(HD::D);
    const int n = u16(HD::N);
    // Refuses a D over the limit, an N too short for 31 overhead bytes plus D, or a block running
    // past Length.
    if ((LimitData && d > HD::MaxSonarSampleBytes) || n < d + HD::SonarOverhead || HD::N + n > length)
        return false;
    blockSize = n;
    headType = u8(HD::HeadType);
    takeRange();
    const uint16_t control = u16(HD::Control);
    sampleBytes = d;
    eightBit = control & HD::CtlEightBit;
    // Example: D = 400 of 4-bit samples gives 800 samples, or 400 with two channels.
    samples = eightBit ? d : 2 * d;
    if (control & HD::CtlTwoChannels)
        samples /= 2;
    records = HD::Samples + d;
    recordBytes = n - d - HD::SonarOverhead;
    valid = recordBytes >= 0;
    // Bearings of 6400 or more are written back into the line as 6399.
    if (valid)
        for (int at : {HD::LeftLimit, HD::RightLimit, HD::Bearing})
            clampBearing(line + at);
    return valid;
}

bool TSonarProcessor::ProcessType8(int& Pos, int& Left)
{
    // Remembered before the checks, so a refused type 8 keeps its offset while the line ends not
    // valid.
    remember(8, Pos);
    if (u8(Pos + HD::Type8Mode) == 1) {
        // The second channel lies inside the main block; 4-bit samples count two to a byte.
        int offset = u16(Pos + HD::Type8Offset);
        if (!eightBit)
            offset /= 2;
        if (offset >= sampleBytes)
            return false;
        chan2 = HD::Samples + offset;
        return true;
    }
    const int l = u16(Pos + HD::Type8Length);
    // ParseRecords has checked the fixed 38 bytes; the L bytes behind them must fit too.
    if (HD::Type8Size + l > Left)
        return false;
    chan2 = Pos + HD::Type8Size;
    // Only the variable part is stepped over here; ParseRecords adds the fixed 38 afterwards.
    Pos += l;
    Left -= l;
    return true;
}

bool TSonarProcessor::CopyTrailer(const uint8_t* Src, size_t SrcHeld, uint8_t* Dst, size_t DstHeld)
{
    constexpr int MaxCopyD = 1500;
    struct Shape {
        int n = -1, d = -1, type = -1;
    };
    auto shapeOf = [](const uint8_t* p, size_t held) {
        Shape s;
        if (!GetSonarHeader(p, held))
            return s;
        const int n = LE::get16(p + HD::N), d = LE::get16(p + HD::D);
        // D is capped at 1500 here whatever LimitData says, and the block must fit in the held
        // bytes.
        if (d > MaxCopyD || n < d + HD::SonarOverhead || HD::N + n > lineLength(p, held))
            return s;
        return Shape{n, d, p[HD::HeadType]};
    };
    const Shape src = shapeOf(Src, SrcHeld), dst = shapeOf(Dst, DstHeld);
    if (src.n < 0 || dst.n < 0 || src.n != dst.n || src.d != dst.d || src.type != dst.type
        || src.n - src.d <= HD::SonarOverhead)
        return false;
    const int from = HD::Samples + src.d;
    // Example: N = 500 and D = 400 copy 69 bytes from offset 446; memmove copes with Src equal to
    // Dst. Dst's header and Flags stay as they were.
    std::memmove(Dst + from, Src + from, size_t(src.n - src.d - HD::SonarOverhead));
    return true;
}

// --- TProfileProcessor -----------------------------------------------------------------------

bool TProfileProcessor::Process(uint8_t* Data, size_t Held)
{
    reset(Data, Held);
    sampleCount = 0;
    if (!GetProfileHeader(Data, Held))
        return false;
    const int s = u16(HD::ProfileCount);
    const int n = u16(HD::N);
    // Refuses more than 800 samples, a zero profile mark, an N too short for 27 overhead bytes
    // plus 2S, or a block past Length.
    if (s > HD::MaxProfileSamples || u8(HD::ProfileMark) == 0 || n < 2 * s + HD::ProfileOverhead || HD::N + n > length)
        return false;
    sampleCount = s;
    blockSize = n;
    headType = u8(HD::HeadType);
    takeRange();
    records = HD::ProfileSamples + 2 * s;
    recordBytes = n - 2 * s - HD::ProfileOverhead;
    valid = recordBytes >= 0;
    return valid;
}

bool TProfileProcessor::ProcessType7(int& Pos, int& Left)
{
    // The type byte plus S two-byte words must fit in what is left.
    if (1 + 2 * sampleCount > Left)
        return false;
    remember(7, Pos);
    // The roll is written during the walk, so it uses a type-1 record only if one came earlier in
    // the chain.
    if (AddRoll)
        insertRoll(Pos);
    // Steps over the words only; ParseRecords then adds the one-byte fixed part.
    Pos += 2 * sampleCount;
    Left -= 2 * sampleCount;
    return true;
}

bool TProfileProcessor::ProcessType13(int& Pos, int& Left)
{
    if (1 + 2 * sampleCount > Left)
        return false;
    remember(13, Pos);
    Pos += 2 * sampleCount;
    Left -= 2 * sampleCount;
    return true;
}

// The sample times of the type-7 record become the vehicle roll at those times (roll x 100).
void TProfileProcessor::insertRoll(int Pos)
{
    const TRollHistory& globals = RollHistory();
    const uint8_t* r1 = Record(1);
    // Without fresh attitude or an earlier type-1 record the record stays type 7, untouched.
    if (!globals.AttitudeFresh() || !r1)
        return;
    const uint32_t base = LE::get32(r1 + HD::Type1TimeBase);
    // The type byte becomes 13, and the offset moves from 7 to 13 below, so RecordOffset(7) then
    // gives -1.
    line[Pos] = 13;
    for (int i = 0; i < sampleCount; ++i) {
        uint8_t* word = line + Pos + 1 + 2 * i;
        uint32_t time = 0;
        float roll = 0;
        globals.GetAttitudeAt(base + LE::get16(word), time, roll);
        // Example: a roll of 1.234 gives 123; a roll of 400 gives 40000, clamped to 32767 to fit a
        // signed 16-bit word.
        const double r = std::clamp(std::nearbyint(double(roll) * 100), -32768.0, 32767.0);
        LE::put16(word, uint16_t(int16_t(r)));
    }
    recordAt[7] = -1;
    recordAt[13] = Pos;
}

// --- TDualSonarSplitter ----------------------------------------------------------------------

TConMsgView TDualSonarSplitter::GetChannel(int Index) const
{
    // Split clears split before trying, so after a failed split both channels give an invalid
    // view.
    if (!split || Index < 0 || Index > 1)
        return {};
    return channels[size_t(Index)].view();
}

bool TDualSonarSplitter::Split(uint8_t* Data, size_t Held)
{
    split = false;
    // Only Process runs, not ParseRecords, so the sub-records are copied byte for byte.
    if (!processor.Process(Data, Held))
        return false;
    const uint8_t* src = processor.Line();
    const uint16_t control = LE::get16(src + HD::Control);
    const bool eightBit = control & HD::CtlEightBit;
    const int d = processor.SampleBytes();
    // Eight-bit samples must pair up, so D must be even.
    if (!(control & HD::CtlTwoChannels) || (eightBit && d % 2 != 0))
        return false;

    const int h = d / 2;
    const int recBytes = processor.RecordBytes();
    const bool second = control & HD::CtlSecondChannel;
    // By default the records go to one channel only: channel 0 when the source lacks the
    // second-channel bit, channel 1 when it has it.
    const std::array<bool, 2> withRecords = {CopyRecordsToBoth || !second, CopyRecordsToBoth || second};
    for (int c = 0; c < 2; ++c) {
        const bool recs = withRecords[size_t(c)] && recBytes > 0;
        // Example: D = 400 and 20 record bytes give h = 200, a Length of 46 + 200 + 20 = 266 and N
        // = 200 + 31 + 20 = 251.
        const int size = HD::Samples + h + (recs ? recBytes : 0);
        TConMsg& out = channels[size_t(c)];
        out.reserve(size_t(size));
        uint8_t* p = out.data();
        std::memcpy(p, src, HD::Samples);
        LE::put16(p, uint16_t(size));
        LE::put16(p + HD::D, uint16_t(h));
        LE::put16(p + HD::N, uint16_t(h + HD::SonarOverhead + (recs ? recBytes : 0)));
        uint16_t ctl = control & ~(HD::CtlTwoChannels | HD::CtlSplit | HD::CtlSecondChannel);
        if (c == 1)
            ctl |= HD::CtlSecondChannel;
        if (!KeepBit11Clear)
            ctl |= HD::CtlSplit;
        LE::put16(p + HD::Control, ctl);
        if (FixedBearings)
            LE::put16(p + HD::Bearing, c == 0 ? 1600 : 4800);
        // Bit 7 of Flags is made to match whether this channel got the records.
        p[HD::Flags] = uint8_t((src[HD::Flags] & ~HD::RecordsFollow) | (recs ? HD::RecordsFollow : 0));
        p[HD::AdSpan] = AdSpan[size_t(c)];
        p[HD::AdLow] = AdLow[size_t(c)];
        uint8_t* s = p + HD::Samples;
        const uint8_t* in = src + HD::Samples;
        for (int i = 0; i < h; ++i) {
            // Four-bit samples: channel 0 takes the high nibbles and channel 1 the low ones, so b0
            // = 0x3A and b1 = 0x7C give 0x73 and 0xCA.
            const uint8_t b0 = in[2 * i], b1 = in[2 * i + 1];
            if (eightBit)
                s[i] = c == 0 ? b0 : b1;
            else if (c == 0)
                s[i] = uint8_t((b0 >> 4) | (b1 & 0xF0));
            else
                s[i] = uint8_t((b0 & 0x0F) | (b1 << 4));
        }
        if (recs)
            std::memcpy(s + h, src + processor.Records(), size_t(recBytes));
    }
    split = true;
    return true;
}
