#include "core/fast_scan_processor.h"

#include "core/head_records.h"

#include <QLoggingCategory>

#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcFastScan, "velkor.core.fastscan", QtInfoMsg)

using namespace HeadData;
constexpr int HeaderFrom = Flags;       // message offset of the kept header
constexpr int DataSamples = 24;         // samples of scan data; its header is THeadReplyScanDataHdrRec
constexpr int LineOverhead = Samples - (DataSamples - N);   // total = N' + P + 37
} // namespace

uint16_t TFastScanProcessor::ZeroSamples() const
{
    return LE::get16(header.data() + (HeadData::ZeroSamples - HeaderFrom));
}

void TFastScanProcessor::SetHeader(const TConMsgView& Msg)
{
    if (Msg.Length() < MinHeaderLength) {
        hasHeader = false;
        qCDebug(lcFastScan, "Scan header too short, Len=%d", int(Msg.Length()));
        return;
    }
    std::memcpy(header.data(), Msg.data() + HeaderFrom, HeaderBytes);
    hasHeader = true;
}

bool TFastScanProcessor::Build(const TConMsgView& Msg)
{
    buildOk = false;
    if (!hasHeader) {
        qCDebug(lcFastScan, "Scan data without header");
        return false;
    }
    if (Msg.MsgType() != mtScanData) {
        qCDebug(lcFastScan, "Not scan data, type=%d", int(Msg.MsgType()));
        return false;
    }
    const THeadReplyScanDataHdrRec in = THeadReplyScanDataHdrRec::decode(Msg);
    const int n = in.N;   // N': bytes from offset 15 on, samples from 24
    if (n < DataSamples - N || N + n > Msg.Length()) {
        qCDebug(lcFastScan, "Scan data N=%d does not fit Len=%d", n, int(Msg.Length()));
        return false;
    }
    const int p = ZeroSamples();
    const int total = n + p + LineOverhead;
    const int count = in.Samples + p;
    if (total > ConMsgMaxLength || count > 0xFFFF) {
        qCDebug(lcFastScan, "Scan line too long, total=%d, samples=%d", total, count);
        return false;
    }

    buf.reserve(size_t(total));
    uint8_t* out = buf.data();
    std::memcpy(out + HeaderFrom, header.data(), HeaderBytes);
    std::memcpy(out, Msg.data(), ConMsgOffset::MsgType);   // Length (rewritten below), Time, Tx, Rx
    LE::put16(out, uint16_t(total));
    out[ConMsgOffset::MsgType] = mtHeadData;
    out[ConMsgOffset::Seq] = Msg.Seq();
    out[ConMsgOffset::Node] = Msg.Node();
    LE::put16(out + N, uint16_t(total - N));
    out[HeadType] = in.HeadType;
    out[Flags] = in.Flags[0];
    out[Flags + 1] = in.Flags[1];
    LE::put16(out + D, uint16_t(count));
    LE::put16(out + Bearing, in.Bearing);
    std::memset(out + Samples, 0, size_t(p));
    std::memcpy(out + Samples + p, Msg.data() + DataSamples, size_t(n - (DataSamples - N)));
    buildOk = true;
    return true;
}
