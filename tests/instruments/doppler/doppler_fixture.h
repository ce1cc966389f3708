#pragma once

// Doppler log controllers on an exchange: head keys in an in-memory hive, a clock and a tick
// list the test drives, a logger stand-in, and a recorder on node 255 in the links' place that
// keeps what the head is sent. The head is played by the test (alives, version, configuration,
// records to node 70) or by the simulated log.

#include "instruments/doppler/con_doppler.h"
#include "support/head_fixture.h"
#include "support/head_keys_rig.h"
#include "support/test_msg.h"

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

struct Rig : TestSupport::THeadKeysRig
{
    Rig() : THeadKeysRig(HeadNode, VelkorPath) {}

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
};

} // namespace DopplerFixture
