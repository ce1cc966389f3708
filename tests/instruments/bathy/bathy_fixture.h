#pragma once

// Bathy controllers on an exchange: head keys and the application key in an in-memory hive, a
// clock and a tick list the test drives, a logger stand-in, our own global values, and a
// recorder on node 255 in the links' place that keeps what the heads are sent. The head is
// played by the test: it delivers alives, version, configuration and data to node 40.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_profile.h"
#include "instruments/bathy/con_bathy.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "support/head_fixture.h"
#include "support/head_keys_rig.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"
#include "support/test_msg.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <memory>
#include <vector>

namespace BathyFixture {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

constexpr TNodes HeadNode = 40;
inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString AppKey = QStringLiteral("Apps\\Bathy\\Bathy");
inline const QString MasterKey = QStringLiteral("Heads\\Bathy 40");
inline const QString PeerKey = QStringLiteral("Heads\\Bathy 40 Peer");
inline const QString Peer2Key = QStringLiteral("Heads\\Bathy 40 Peer2");

// The probe: values a float32 holds exactly, so both board generations carry the same ones.
// 20 MHz; U0 5, Y1 100, C1 -20000, D1 0.02, T1 30: 4,080,000 counts over 40,000 cycles give
// 10 °C, 5,800,000 over 10,000 give 1405.06 psi.
struct Probe {
    uint32_t DqSerial = 1234;
    std::array<float, 14> Dq = {5.0f, 100.0f, 0, 0, -20000.0f, 0, 0, 0.02f, 0, 30.0f, 0, 0, 0, 0};
    uint32_t ClockHz = 20000000;
    uint32_t CtSerial = 5678;
    // Tl, Th, Cl, Ch, K, temperature span, conductivity span, count scale.
    std::array<double, 8> Ct = {-2.0, 32.0, 0.0, 60.0, 1.5, 34.0, 60.0, 0.001220703125};
    std::array<uint32_t, 3> Extra = {0x11111111, 0x22222222, 0x33333333};
};

// A 250-byte user configuration of image type 2: the record as float64s from byte 46.
inline std::vector<uint8_t> cfgType2(const Probe& p = {})
{
    std::vector<uint8_t> b(250, 0);
    LE::put32(b.data() + 46, p.DqSerial);
    for (int i = 0; i < 14; ++i)
        LE::putF64(b.data() + 50 + 8 * i, double(p.Dq[size_t(i)]));
    LE::putF64(b.data() + 162, double(p.ClockHz));
    LE::put32(b.data() + 170, p.CtSerial);
    for (int i = 0; i < 8; ++i)
        LE::putF64(b.data() + 174 + 8 * i, p.Ct[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        LE::put32(b.data() + 238 + 4 * i, p.Extra[size_t(i)]);
    return b;
}

// The same probe as image type 4 writes it: the quartz coefficients as float32s.
inline std::vector<uint8_t> cfgType4(const Probe& p = {})
{
    std::vector<uint8_t> b(250, 0);
    LE::put32(b.data() + 46, p.DqSerial);
    for (int i = 0; i < 14; ++i)
        LE::putF32(b.data() + 50 + 4 * i, p.Dq[size_t(i)]);
    LE::put32(b.data() + 106, p.ClockHz);
    LE::put32(b.data() + 110, p.CtSerial);
    for (int i = 0; i < 8; ++i)
        LE::putF64(b.data() + 114 + 8 * i, p.Ct[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        LE::put32(b.data() + 178 + 4 * i, p.Extra[size_t(i)]);
    return b;
}

// One data record of the probe: 10 °C, pressure counts as given (5,800,000: 1405.06 psi).
inline TBathyData dataRecord(uint32_t pressCounts = 5800000, const Probe& p = {})
{
    TBathyData d;
    d.SetDQSN(p.DqSerial);
    d.SetTempCounts(4080000);
    d.SetPressCounts(pressCounts);
    d.SetTempCycles(40000);
    d.SetPressCycles(10000);
    d.SetCTSN(p.CtSerial);
    d.SetCondCounts(1500);
    d.SetCTTempCounts(1000);
    d.SetZeroCounts(100);
    d.SetFullCounts(2000);
    d.SetEcho(50000);
    d.SetIntTemp(200);
    d.SetHeadTime(0xA1B2C3D4);
    // What the controller overwrites: rubbish from the head.
    for (int i = TBathyData::DensityAt; i < TBathyData::HeadTimeAt; ++i)
        d.Bytes[size_t(i)] = 0xEE;
    return d;
}

inline TConMsg dataMsg(const TBathyData& d, int length = BathyMsg::DataMsgSize, TNodes nd = HeadNode)
{
    std::vector<uint8_t> payload(d.Bytes.begin(), d.Bytes.end());
    payload.resize(size_t(std::max(0, length - ConMsgHeaderSize)), 0);
    return HeadFixture::fromHead(mtBathyData, payload, SeqSingle, nd);
}

using TestSupport::hexOf;

struct Rig : TestSupport::THeadKeysRig
{
    TConGlobals globals;

    Rig() : THeadKeysRig(HeadNode, VelkorPath) {}

    // A controller on key, not yet active.
    std::unique_ptr<TConBathy> make(const QString& key, const QString& name = QStringLiteral("bathy"))
    {
        auto b = std::make_unique<TConBathy>();
        b->setObjectName(name);
        b->RegCtrl = &reg;
        b->Key = key;
        b->TimeNow = &clock;
        b->TimerList = &timers;
        b->Globals = &globals;
        b->SetConnection(&ex);
        return b;
    }

    // Events as short texts.
    void record(TConBathy& b)
    {
        const QString n = b.objectName();
        b.OnBathyData = [this, n](TConBathy*, const TBathyData&) { events << n + QStringLiteral(" BathyData"); };
        b.OnData = [this, n](TConHead*, TNodes, const TConMsgView&) { events << n + QStringLiteral(" Data"); };
        b.OnDensityMode = [this, n](TConBathy*, TBathyMode m) { events << n + QStringLiteral(" Density %1").arg(int(m)); };
        b.OnBarometerMode = [this, n](TConBathy*, TBathyMode m) { events << n + QStringLiteral(" Barometer %1").arg(int(m)); };
        b.OnLocVOSMode = [this, n](TConBathy*, TBathyMode m) { events << n + QStringLiteral(" VOS %1").arg(int(m)); };
        b.OnDepthAlarm = [this, n](TConBathy*) { events << n + QStringLiteral(" Alarm"); };
        b.OnProfileLoaded = [this, n](TConBathy*) { events << n + QStringLiteral(" ProfileLoaded"); };
    }
};

// A ".BP3" text of rows 0..top whose every column differs from row to row.
inline QByteArray profileText(int top)
{
    QByteArray t = " BP3 " + QByteArray::number(top).leftJustified(10, ' ') + "\r\n";
    for (int i = 0; i <= top; ++i) {
        QByteArray line = " " + QByteArray::number(i).leftJustified(14, ' ');
        const double v[8] = {1.02 + i * 1e-4, 1.02, double(i > 15 ? i - 15 : 0), 12.5 - i * 0.01,
                             35.0 + i * 0.001, 1500.0 + i * 0.1, 1500.0, 0.5 * i};
        for (double x : v)
            line += QByteArray::number(x, 'f', 6).leftJustified(14, ' ');
        t += line + "\r\n";
    }
    return t;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace BathyFixture
