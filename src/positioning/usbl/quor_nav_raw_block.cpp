/*
 * Reads one raw block's header in the layout of its firmware revision and serves the fields and
 * samples straight from the caller's bytes, without copying the samples. Parse first resets every
 * field, then copies the parameter block into params and keeps a pointer to the samples, which
 * must happen before any sample reader is used. The getters decode params, Header re-encodes the
 * fields in the current layout, and LoadInto fills a TUSBLProcessor.
 */
#include "positioning/usbl/quor_nav_raw_block.h"

#include "core/byte_order.h"
#include "positioning/usbl/usbl_processor.h"

#include <cmath>
#include <cstring>

namespace {

// The copy follows the four-byte length word, so an offset inside it plus 4 gives its place in the
// block: PulseLenAt 23 is byte 27.
constexpr int ParamsAt = 4;
// Inside the parameter copy.
constexpr int PulseLenAt = 23, SampleRateAt = 27, WindowLenAt = 31, PostTrigLenAt = 35, PingIDAt = 41,
              DataPostTrigLenAt = 91;
// With this shorter copy the last four bytes of params stay zero, and DataPostTrigLen returns 0
// for these revisions anyway.
constexpr int OldParamsSize = 91;

} // namespace

int TQuorNavRawBlock::HeaderSize(int Revision)
{
    if (Revision < 2)
        return 0;
    if (Revision <= 4)
        return 105;
    if (Revision == 5)
        return 109;
    return CurrentHeaderSize;
}

TQuorNavRawBlock::TParse TQuorNavRawBlock::Parse(const uint8_t* Data, size_t Size, int Revision)
{
    *this = TQuorNavRawBlock{};
    revision = Revision;
    samplesAt = HeaderSize(Revision);
    if (samplesAt == 0) {
        trace = QStringLiteral("raw block from firmware revision %1 ignored").arg(Revision);
        return rbOldRevision;
    }
    if (!Data || Size < size_t(samplesAt)) {
        trace = QStringLiteral("raw block of %1 bytes is shorter than its header (%2)").arg(Size).arg(samplesAt);
        return rbShortHeader;
    }
    data = Data;
    size = Size;
    length = LE::get32(Data);
    const bool old = Revision <= 4;
    std::memcpy(params.data(), Data + ParamsAt, old ? OldParamsSize : ParamsSize);
    // The trailing fields follow the copy: TrigPos is at 99 for revision 5 and later, and at 95
    // for revisions 2 to 4.
    const int after = ParamsAt + (old ? OldParamsSize : ParamsSize);
    trigPos = LE::get32(Data + after);
    sampleCount = LE::get32(Data + after + 4);
    hubWord = LE::get16(Data + after + 8);
    hubWord2 = Revision >= 6 ? LE::get32(Data + after + 10) : 0;

    if (SampleRate() == 0) {
        trace = QStringLiteral("raw block with sample rate 0 ignored");
        return rbNoSampleRate;
    }
    if (sampleCount < 1) {
        trace = QStringLiteral("raw block without samples ignored");
        return rbNoSamples;
    }
    // Four channels of 2-byte samples plus 2-byte modem samples, summed in 64 bits so large header
    // values cannot wrap: 1000 samples and 500 modem samples at revision 6 need 113 + 8000 + 1000
    // = 9113 bytes.
    const uint64_t needed = uint64_t(samplesAt) + 8ull * sampleCount + 2ull * DataPostTrigLen();
    if (needed > Size) {
        trace = QStringLiteral("raw block of %1 bytes is short: its header names %2 samples and %3 modem samples (%4 bytes)")
                    .arg(Size)
                    .arg(sampleCount)
                    .arg(DataPostTrigLen())
                    .arg(needed);
        return rbShortBlock;
    }
    return rbOk;
}

uint32_t TQuorNavRawBlock::PulseLen() const { return LE::get32(params.data() + PulseLenAt); }
uint32_t TQuorNavRawBlock::SampleRate() const { return LE::get32(params.data() + SampleRateAt); }
uint32_t TQuorNavRawBlock::WindowLen() const { return LE::get32(params.data() + WindowLenAt); }
uint32_t TQuorNavRawBlock::PostTrigLen() const { return LE::get32(params.data() + PostTrigLenAt); }
uint16_t TQuorNavRawBlock::PingID() const { return LE::get16(params.data() + PingIDAt); }

uint32_t TQuorNavRawBlock::DataPostTrigLen() const
{
    return revision >= 5 ? LE::get32(params.data() + DataPostTrigLenAt) : 0;
}

std::array<uint8_t, TQuorNavRawBlock::CurrentHeaderSize> TQuorNavRawBlock::Header() const
{
    std::array<uint8_t, CurrentHeaderSize> h{};
    LE::put32(h.data(), length);
    std::memcpy(h.data() + ParamsAt, params.data(), ParamsSize);
    LE::put32(h.data() + 99, trigPos);
    LE::put32(h.data() + 103, sampleCount);
    LE::put16(h.data() + 107, hubWord);
    LE::put32(h.data() + 109, hubWord2);
    return h;
}

int16_t TQuorNavRawBlock::Sample(int Channel, int i) const
{
    // Samples lie channel by channel: with 1000 samples per channel, channel 2 sample 5 is 2 ×
    // 2005 bytes past the header.
    return LE::getI16(data + samplesAt + 2 * (size_t(Channel) * sampleCount + size_t(i)));
}

int16_t TQuorNavRawBlock::ModemSample(int i) const
{
    return LE::getI16(data + samplesAt + 2 * (4 * size_t(sampleCount) + size_t(i)));
}

int64_t TQuorNavRawBlock::RefPos() const
{
    // Microseconds times Hz over 1e6 gives the pulse in samples: 10000 µs at 48000 Hz is 480, so
    // TrigPos 5000, WindowLen 1000 and PostTrigLen 200 give 4680.
    const double pulse = std::round(double(PulseLen()) * double(SampleRate()) / 1e6);
    return int64_t(trigPos) - int64_t(WindowLen()) + int64_t(pulse) + int64_t(PostTrigLen());
}

bool TQuorNavRawBlock::LoadInto(TUSBLProcessor& Processor) const
{
    if (!data)
        return false;
    const int n = int(sampleCount);
    Processor.SetSampleLength(n);
    TChanReals& m = Processor.Samples();
    // Dividing by 32768 maps the int16 range onto -1 up to just under 1.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < n; ++i)
            m[size_t(i)][size_t(ch)] = Sample(ch, i) / 32768.0;
    const int modem = int(DataPostTrigLen());
    // The sample matrix is already filled when this returns false; only the modem array is left
    // untouched.
    if (modem <= 0)
        return false;
    Processor.SetModemLength(n + modem);
    TChan0Reals& a = Processor.Modem();
    for (int i = 0; i < n; ++i)
        a[size_t(i)] = m[size_t(i)][0];
    for (int i = 0; i < modem; ++i)
        a[size_t(n + i)] = ModemSample(i) / 32768.0;
    return true;
}
