#pragma once

// Builds head-data lines (mtHeadData) for tests: a sonar or profile header, samples and a
// chain of sub-records, with N and Length made to match unless a test says otherwise.

#include "core/byte_order.h"
#include "core/con_msg.h"
#include "core/sonar_processor.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace TestSupport {

using Bytes = std::vector<uint8_t>;

// A sub-record of size bytes: its type byte, then size - 1 bytes counting up from fill.
inline Bytes subRecord(int type, int size, uint8_t fill = 0x40)
{
    Bytes r(size_t(size), 0);
    r[0] = uint8_t(type);
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = uint8_t(fill + i);
    return r;
}

// A head's aux text (mtAuxData) from head tx, as it arrives on the head's list: the text's
// length at 15, the text from 17.
inline TConMsg auxText(TNodes tx, const QByteArray& Text)
{
    TConMsg m(uint16_t(17 + Text.size()));
    m.setTx(tx);
    m.setRx(NodeConsole);
    SetMsgType(m, mtAuxData, tx);
    m.setU16(15, uint16_t(Text.size()));
    m.setBytes(17, Text.constData(), size_t(Text.size()));
    return m;
}

inline void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A detections record (type 5): how many there are, then each two-way time in 0.64 us ticks
// (the first 20), the rest zero.
inline Bytes detectionsRecord(const std::vector<uint32_t>& Ticks)
{
    Bytes r(size_t(HeadData::RecordSize(5)), 0);
    r[0] = 5;
    LE::put16(r.data() + HeadData::Type5Valid, uint16_t(Ticks.size()));
    for (size_t i = 0; i < Ticks.size() && i < 20; ++i)
        LE::put32(r.data() + HeadData::Type5Interval + 4 * i, Ticks[i]);
    return r;
}

// A head-data message of len bytes from head tx: header, N, head type and range word.
inline TConMsg headDataMsg(int len, TNodes tx, uint8_t headType, uint16_t range)
{
    TConMsg m{uint16_t(len)};
    m.setTx(tx);
    m.setRx(NodeConsole);
    m.setMsgType(mtHeadData);
    m.setSeq(SeqSingle);
    m.setNode(tx);
    m.setU16(HeadData::N, uint16_t(len - HeadData::N));
    m.setU8(HeadData::HeadType, headType);
    m.setU16(HeadData::Range, range);
    return m;
}

struct SonarLine {
    uint8_t headType = 1;
    uint16_t control = HeadData::CtlEightBit;
    uint16_t range = 300;   // 30 m
    uint16_t bearing = 0;
    uint8_t step = 0;
    uint16_t leftLimit = 0, rightLimit = 0;
    uint16_t adInterval = 0;
    uint8_t adSpan = 60;
    uint8_t adLow = 10;
    TNodes tx = 2;
    Bytes samples;
    Bytes records;

    TConMsg build() const
    {
        const int d = int(samples.size());
        TConMsg m = headDataMsg(HeadData::Samples + d + int(records.size()), tx, headType, range);
        m.setU8(HeadData::Flags, records.empty() ? 0 : HeadData::RecordsFollow);
        m.setU16(HeadData::Control, control);
        m.setU8(HeadData::AdSpan, adSpan);
        m.setU8(HeadData::AdLow, adLow);
        m.setU16(HeadData::Bearing, bearing);
        m.setU8(HeadData::Step, step);
        m.setU16(HeadData::LeftLimit, leftLimit);
        m.setU16(HeadData::RightLimit, rightLimit);
        m.setU16(HeadData::AdInterval, adInterval);
        m.setU16(HeadData::D, uint16_t(d));
        m.setBytes(HeadData::Samples, samples.data(), samples.size());
        m.setBytes(size_t(HeadData::Samples + d), records.data(), records.size());
        return m;
    }
};

struct ProfileLine {
    uint16_t range = 500;
    TNodes tx = 5;
    std::vector<uint16_t> samples;
    Bytes records;

    TConMsg build() const
    {
        const int s = int(samples.size());
        TConMsg m = headDataMsg(HeadData::ProfileSamples + 2 * s + int(records.size()), tx, HeadData::ProfileHeadType,
                                range);
        m.setU8(HeadData::ProfileMark, 1);
        m.setU16(HeadData::ProfileCount, uint16_t(s));
        for (int i = 0; i < s; ++i)
            m.setU16(size_t(HeadData::ProfileSamples + 2 * i), samples[size_t(i)]);
        m.setBytes(size_t(HeadData::ProfileSamples + 2 * s), records.data(), records.size());
        return m;
    }
};

// The line cut short by n bytes: Length and N both shrink, as a head that sent less would.
inline TConMsg cutBy(TConMsg m, int n)
{
    m.setLength(uint16_t(m.Length() - n));
    m.setU16(HeadData::N, uint16_t(m.u16(HeadData::N) - n));
    return m;
}

} // namespace TestSupport
