#include "core/fast_scan_processor.h"

#include "core/head_records.h"

#include <QLoggingCategory>

#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcFastScan, "velkor.core.fastscan", QtInfoMsg)

constexpr int HeaderFrom = 18;          // message offset of the kept header
constexpr int ZeroCountAt = 33;         // u16 in the kept header: zero samples first
constexpr int DataSamples = 24;         // samples of scan data; its header is THeadReplyScanDataHdrRec
constexpr int LineN = 15, LineHeadType = 17, LineFlags = 18, LineBearing = 42, LineD = 44, LineSamples = 46;
constexpr int LineOverhead = 37;        // total = N' + P + 37
} // namespace

uint16_t TFastScanProcessor::ZeroSamples() const
{
    return LE::get16(header.data() + (ZeroCountAt - HeaderFrom));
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
    if (n < DataSamples - LineN || LineN + n > Msg.Length()) {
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
    LE::put16(out + LineN, uint16_t(total - LineN));
    out[LineHeadType] = in.HeadType;
    out[LineFlags] = in.Flags[0];
    out[LineFlags + 1] = in.Flags[1];
    LE::put16(out + LineD, uint16_t(count));
    LE::put16(out + LineBearing, in.Bearing);
    std::memset(out + LineSamples, 0, size_t(p));
    std::memcpy(out + LineSamples + p, Msg.data() + DataSamples, size_t(n - (DataSamples - LineN)));
    buildOk = true;
    return true;
}
