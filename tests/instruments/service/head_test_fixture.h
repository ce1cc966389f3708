#pragma once

// The test and spectrum controllers on an exchange of their own: a clock, a tick list the test
// drives, and a recorder on node 255 in the links' place that keeps what the controllers send.
// Heads are played by the test: alives, version, configuration and replies from any node.

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/service/con_band_sweep.h"
#include "instruments/service/con_test.h"
#include "support/head_fixture.h"
#include "support/recording_node.h"

#include <QString>

#include <vector>

namespace HeadTestFixture {

using HeadFixture::fromHead;

constexpr TNodes TestHeadNode = 20, OtherHeadNode = 30;
constexpr uint8_t NeedsParams = TAliveRec::NeedsParamsFlag, SentCfg = TAliveRec::SentCfgFlag;

inline TConMsg aliveFrom(TNodes nd, uint8_t flags, uint8_t willSend = 0)
{
    return fromHead(mtAlive, {willSend, 0, 0, 0, 0, 0, 0, flags}, SeqSingle, nd);
}

// A scanning head's version (image type 1) and a configuration naming its two frequencies.
inline TConMsg versionFrom(TNodes nd, int imageType = 1)
{
    std::vector<uint8_t> p(11, 0);
    LE::put32(p.data(), uint32_t(imageType) << 8 | 5);
    p[10] = nd;
    return fromHead(mtVersionData, p, SeqSingle, nd);
}

inline TConMsg bbUserFrom(TNodes nd, uint16_t kHz1, uint16_t kHz2, uint8_t channelByte = 2)
{
    std::vector<uint8_t> p(250, 0);
    p[6] = 1;
    p[76] = channelByte;
    LE::put16(p.data() + HeadTest::CfgKHz1At, kHz1);
    LE::put16(p.data() + HeadTest::CfgKHz2At, kHz2);
    return fromHead(mtBBUserData, p, SeqSingle, nd);
}

// A test reply of Size payload bytes: sample i = i mod 251, detections as given.
inline TConMsg testReplyFrom(TNodes nd, std::vector<uint32_t> detects, int size = HeadTest::ReplySize,
                             uint8_t seq = SeqSingle)
{
    std::vector<uint8_t> p(size_t(HeadTest::ReplySize), 0);
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        p[size_t(HeadTest::SamplesAt + i)] = uint8_t(i % 251);
    for (size_t k = 0; k < detects.size() && k < size_t(HeadTest::DetectCount); ++k)
        LE::put32(p.data() + HeadTest::DetectsAt + 4 * k, detects[k]);
    p.resize(size_t(size));
    return fromHead(mtTestData, p, seq, nd);
}

// A spectrum reply announcing Count points and carrying Bytes level bytes (3 per point).
inline TConMsg spectReplyFrom(TNodes nd, uint32_t start, uint32_t step, uint16_t count, int bytes)
{
    std::vector<uint8_t> p(size_t(10 + bytes), 0);
    LE::put32(p.data(), start);
    LE::put32(p.data() + 4, step);
    LE::put16(p.data() + 8, count);
    for (int i = 0; i < bytes; ++i)
        p[size_t(10 + i)] = uint8_t(100 + i);
    return fromHead(mtSpectData, p, SeqSingle, nd);
}

struct Bench
{
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TestSupport::TRecordingNode link{"link", NodeConsole, 128};

    Bench()
    {
        timers.SetInterval(24 * 3600 * 1000);
        link.SetConnection(&ex);
        link.SetActive(true);
    }

    void attach(TConHead& h)
    {
        h.SetConnection(&ex);
        h.TimerList = &timers;
        h.TimeNow = &clock;
    }

    // A message from a head, as a link hands it to the head's list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }

    // Head nd from its reboot to the point where it asks for its parameters: two alives, the
    // version and configuration the controller asks for, then an alive that holds them.
    void bringUp(TNodes nd, uint16_t kHz1 = 325, uint16_t kHz2 = 325)
    {
        deliver(aliveFrom(nd, NeedsParams));
        deliver(aliveFrom(nd, NeedsParams));
        deliver(versionFrom(nd));
        deliver(bbUserFrom(nd, kHz1, kHz2));
        deliver(aliveFrom(nd, SentCfg | NeedsParams));
    }

    std::vector<TConMsg> sent(uint8_t type) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : link.Messages())
            if (m.MsgType() == type)
                out.push_back(TConMsg::copyOf(m.view()));
        return out;
    }
    // The receivers of every message of that type sent down, in order.
    std::vector<int> receivers(uint8_t type) const
    {
        std::vector<int> out;
        for (const TConMsg& m : link.Messages())
            if (m.MsgType() == type)
                out.push_back(m.Rx());
        return out;
    }
    int sentTo(TNodes rx) const
    {
        int n = 0;
        for (const TConMsg& m : link.Messages())
            n += m.Rx() == rx;
        return n;
    }
};

inline QString hexOf(const TConMsg& m)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(m.data()), m.Length()).toHex());
}

} // namespace HeadTestFixture
