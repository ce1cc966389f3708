#pragma once

// Doppler log controllers on an exchange: head keys in an in-memory hive, a clock and a tick
// list the test drives, a logger stand-in, and a recorder on node 255 in the links' place that
// keeps what the head is sent. The head is played by the test (alives, version, configuration,
// records to node 70) or by the simulated log.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/con_doppler.h"
#include "platform/reg_tree.h"
#include "support/head_fixture.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"
#include "support/test_msg.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

namespace DopplerFixture {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

constexpr TNodes HeadNode = 70;
inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString HeadKey = QStringLiteral("Heads\\Doppler");
inline const QString PeerKey = QStringLiteral("Heads\\Doppler Peer");

// A record with both count sets of every beam alike.
inline TDopplerData countsRecord(uint32_t ticks, uint32_t cycles = 400, uint32_t check = 400, uint32_t echo = 18856)
{
    TDopplerData d;
    for (int i = 0; i < 4; ++i) {
        d.SetTicks1(i, ticks + uint32_t(i));
        d.SetCycles1(i, cycles);
        d.SetCheck1(i, check);
        d.SetTicks2(i, ticks - uint32_t(i));
        d.SetCycles2(i, cycles);
        d.SetCheck2(i, check);
        d.SetEchoTime(i, echo);
        d.SetAux16(i, uint16_t(100 + i));
        d.SetAux8(i, uint8_t(200 + i));
    }
    d.SetTime1(3723004);
    d.SetTime2(3723005);
    d.SetTime3(3723006);
    return d;
}

inline TConMsg dataMsg(const TDopplerData& d, int length = DopplerMsg::DataMsgSize)
{
    std::vector<uint8_t> payload(d.Bytes.begin(), d.Bytes.end());
    payload.resize(size_t(std::max(0, length - ConMsgHeaderSize)), 0);
    return HeadFixture::fromHead(mtDopplerData, payload, SeqSingle, HeadNode);
}

// A 250-byte configuration of head type 15 holding rec from byte 46, its first byte the subtype.
inline std::vector<uint8_t> cfgWith(uint8_t subtype, const TDopplerParams& rec)
{
    std::vector<uint8_t> b(250, 0);
    b[6] = 15;
    std::copy(rec.Bytes.begin(), rec.Bytes.end(), b.begin() + DopplerMsg::UserCfgParamsAt);
    b[DopplerMsg::UserCfgParamsAt] = subtype;
    return b;
}

// A record a head might hold: the default one with a 50 MHz clock and 200 cycles.
inline TDopplerParams headRecord()
{
    TDopplerParams p = TDopplerParams::Default();
    p.SetClockFrequency(50000000);
    p.SetCycleCount(200);
    return p;
}

using TestSupport::hexOf;

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingLogger logger;
    TRecordingNode link{"link", NodeConsole, 128};   // the links' place
    QStringList events;

    Rig()
    {
        reg.SetRegPath(VelkorPath);
        ex.AllowRemoteConnects = false;
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        logger.logging = true;
        ex.SetLogger(&logger);
        link.SetConnection(&ex);
        link.SetActive(true);
    }
    ~Rig()
    {
        link.SetActive(false);
        ex.SetLogger(nullptr);
    }

    void writeHead(const QString& key, TPriority prio)
    {
        reg.WriteInteger(key, QStringLiteral("Node"), HeadNode);
        reg.WriteInteger(key, QStringLiteral("Priority"), prio);
    }

    // A controller on key, not yet active, its events recorded as short texts.
    std::unique_ptr<TConDoppler> make(const QString& key, const QString& name = QStringLiteral("dop"))
    {
        auto d = std::make_unique<TConDoppler>();
        d->setObjectName(name);
        d->RegCtrl = &reg;
        d->Key = key;
        d->TimeNow = &clock;
        d->TimerList = &timers;
        d->SetConnection(&ex);
        d->OnDopData = [this, name](TConDoppler*, const TDopplerData& r) {
            events << name + QStringLiteral(" DopData %1").arg(r.Time1());
        };
        d->OnData = [this, name](TConHead*, TNodes, const TConMsgView& m) {
            events << name + QStringLiteral(" Data %1").arg(m.Length());
        };
        d->OnBBUser = [this, name](TConHead*, TNodes nd, const TUserCfg&) { events << name + QStringLiteral(" BBUser %1").arg(nd); };
        d->OnParams = [this, name](TConHead*, TNodes nd) { events << name + QStringLiteral(" Params %1").arg(nd); };
        return d;
    }

    // A message from the head, as a link hands it to the head's node list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }

    // Start-up up to the parameters: alives, version of the image type, configuration, then an
    // alive that holds the configuration and asks for parameters.
    void startHead(int imageType, const std::vector<uint8_t>& cfg)
    {
        using namespace HeadFixture;
        deliver(alive(0, 0, HeadNode));
        deliver(alive(0, 0, HeadNode));
        deliver(version(imageType, 5, HeadNode));
        deliver(fromHead(mtBBUserData, cfg, SeqSingle, HeadNode));
        deliver(alive(AliveSentCfg | AliveNeedsParams, 1, HeadNode));
    }

    // What went to the links' place, by message type.
    std::vector<TConMsg> sent(uint8_t msgType) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : link.Messages())
            if (m.MsgType() == msgType)
                out.push_back(m);
        return out;
    }
    size_t loggedOf(uint8_t msgType) const
    {
        return size_t(std::count_if(logger.logged.begin(), logger.logged.end(),
                                    [msgType](const TConMsg& m) { return m.MsgType() == msgType; }));
    }
};

} // namespace DopplerFixture
