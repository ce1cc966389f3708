#pragma once

// A head object on an exchange, with a recorder on node 255 standing in for the links: it keeps
// every message the head sends down and hands messages "from the head" to the head's node list.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/lan_processor.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

namespace HeadFixture {

constexpr TNodes HeadNode = 20;

class TestHead : public TConHead
{
public:
    explicit TestHead(const QString& name, TNodes nd = HeadNode, TPriority prio = 100) : TConHead(nullptr)
    {
        setObjectName(name);
        SetNode(nd);
        Priority = prio;
    }
    ~TestHead() override { SetActive(false); }
    using TConHead::Lan;

    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
    void ProcessHeadData(const TConMsgView& Msg) override
    {
        processed.push_back(Msg.Length());
        if (onProcess)
            onProcess(*this);
        TConHead::ProcessHeadData(Msg);
    }
    void ReplayHeadData(const TConMsgView& Msg) override { replayed.push_back(Msg.MsgType()); }
    void HandleSpectData(const TConMsgView& Msg) override { spect.push_back(Msg.Length()); }
    void HandleTestData(const TConMsgView& Msg) override { test.push_back(Msg.Length()); }

    std::function<void(TestHead&)> onProcess;   // runs inside ProcessHeadData
    std::vector<int> processed;
    std::vector<int> replayed;
    std::vector<int> spect;
    std::vector<int> test;
};

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

// A message from head nd: Tx nd, Rx 255, Node nd.
inline TConMsg fromHead(uint8_t type, std::vector<uint8_t> payload, uint8_t seq = SeqSingle, TNodes nd = HeadNode)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload.size()));
    m.setTx(nd);
    m.setRx(NodeConsole);
    m.setMsgType(type);
    m.setSeq(seq);
    m.setNode(nd);
    m.setBytes(ConMsgHeaderSize, payload.data(), payload.size());
    return m;
}

constexpr uint8_t AliveSentCfg = 0x80, AliveNeedsParams = 0x40, AliveMotoring = 0x04;

inline TConMsg alive(uint8_t flags, uint8_t willSend = 0, TNodes nd = HeadNode)
{
    return fromHead(mtAlive, {willSend, 0, 0, 0, 0, 0, 0, flags}, SeqSingle, nd);
}

inline TConMsg version(int headType, int firmware = 5, TNodes nd = HeadNode)
{
    std::vector<uint8_t> p(11, 0);
    const uint32_t word = uint32_t(firmware) | (uint32_t(headType) << 8);
    LE::put32(p.data(), word);
    LE::put32(p.data() + 4, 0x1234);
    LE::put16(p.data() + 8, 0xBEEF);
    p[10] = nd;
    return fromHead(mtVersionData, p, SeqSingle, nd);
}

inline std::vector<uint8_t> userCfgBytes(uint16_t lengthWord, uint8_t headType = 0, uint8_t subtype = 0)
{
    std::vector<uint8_t> p(250, 0);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(i * 3);
    LE::put16(p.data() + 4, lengthWord);
    p[6] = headType;
    p[46] = subtype;
    return p;
}

inline TConMsg bbUser(uint16_t lengthWord, uint8_t headType = 0, uint8_t subtype = 0, TNodes nd = HeadNode)
{
    return fromHead(mtBBUserData, userCfgBytes(lengthWord, headType, subtype), SeqSingle, nd);
}

// A 62-byte head-data line (16 samples), or one part of a line.
inline TConMsg headData(int payload = 47, uint8_t seq = SeqSingle, uint8_t fill = 0)
{
    std::vector<uint8_t> p(size_t(payload), 0);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(fill + i);
    return fromHead(mtHeadData, p, seq);
}

// Exchange, clock, timer list, links and one head on node 20 (master unless told otherwise).
struct Rig
{
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingLogger logger;
    QStringList events;
    TRecordingNode link{"link", NodeConsole, 128};   // the links' place: keeps what the head sends down
    TestHead head{"head"};

    Rig()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
        link.SetConnection(&ex);
        link.SetActive(true);
        setUp(head);
        record(head);
    }
    ~Rig()
    {
        ex.SetLogger(nullptr);
    }

    void setUp(TestHead& h)
    {
        h.SetConnection(&ex);
        h.TimerList = &timers;
        h.TimeNow = &clock;
    }

    void record(TestHead& h)
    {
        const QString who = h.objectName() == "head" ? QString() : h.objectName() + ":";
        h.OnAlive = [this, who](TConHead*, TNodes nd, const TAliveRec&) { events << who + QString("Alive %1").arg(nd); };
        h.OnVersion = [this, who](TConHead*, TNodes nd, const TVersionInfo&) { events << who + QString("Version %1").arg(nd); };
        h.OnBBUser = [this, who](TConHead*, TNodes nd, const TUserCfg&) { events << who + QString("BBUser %1").arg(nd); };
        h.OnFpgaVersion = [this, who](TConHead*, TNodes nd, const TFpgaVersionInfo&) {
            events << who + QString("FpgaVersion %1").arg(nd);
        };
        h.OnData = [this, who](TConHead*, TNodes nd, const TConMsgView& m) {
            events << who + QString("Data %1 len=%2").arg(nd).arg(m.Length());
        };
        h.OnTimeout = [this, who](TConHead*, TNodes nd) { events << who + QString("Timeout %1").arg(nd); };
        h.OnInvalidate = [this, who](TConHead*, TNodes nd) { events << who + QString("Invalidate %1").arg(nd); };
        h.OnParams = [this, who](TConHead*, TNodes nd) { events << who + QString("Params %1").arg(nd); };
        h.OnMaster = [this, who](TConHead*, TNodes nd) { events << who + QString("Master %1").arg(nd); };
    }

    // A message from the head, as a link delivers it to the head's node list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }

    // What a head says from its first alive to its first line, whoever listens: two alives,
    // version, configuration, two alives holding it, one 62-byte line.
    void deliverStartUpTraffic()
    {
        deliver(alive(0));
        deliver(alive(0));
        deliver(version(1));
        deliver(bbUser(0));
        deliver(alive(AliveSentCfg));
        deliver(alive(AliveSentCfg));
        deliver(headData());
    }

    // Registers the head and walks it through the start-up until it has its configuration and
    // has sent parameters; then clears what was recorded.
    void bringUp(int headType = 1)
    {
        head.SetActive(true);
        deliver(alive(0));
        deliver(alive(0));
        deliver(version(headType));
        deliver(bbUser(0));
        deliver(alive(AliveSentCfg, 1));   // parameters go out here
        link.Clear();
        events.clear();
    }
};

} // namespace HeadFixture

