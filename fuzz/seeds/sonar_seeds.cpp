// Writes the seed inputs of the sonar targets: what the simulated head sends a sonar controller
// from its start, the commands a master sends it (as a passive console sees them echoed), and
// hand-made lines with every kind of sub-record.
//   sonar_seeds <fuzz/corpus folder>

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "core/byte_order.h"
#include "sonar/aco_zoom.h"
#include "sim/sim_vusk.h"
#include "sonar/con_mini_att_sen.h"
#include "sonar/con_sonar.h"
#include "support/head_line.h"
#include "support/recording_node.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

using namespace TestSupport;
constexpr TNodes HeadNode = 2;

QByteArray concat(uint8_t scene, const std::vector<TConMsg>& msgs)
{
    QByteArray out(1, char(scene));
    for (const TConMsg& m : msgs)
        out.append(reinterpret_cast<const char*>(m.data()), m.Length());
    return out;
}

bool write(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The head's side of a controller's start: every message the head sent, and every command it took.
void simulatedStart(std::vector<TConMsg>& fromHead, std::vector<TConMsg>& toHead)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    const QString key = QStringLiteral("Heads\\Sonar");
    reg.WriteInteger(key, QStringLiteral("Node"), HeadNode);
    reg.WriteInteger(key, QStringLiteral("Priority"), 100);
    reg.WriteString(key, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
    TBasicConExchange ex;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); }};
    TSimHeadNode sim{HeadNode};
    sim.SetConnection(&ex);
    sim.Synchronous = true;
    sim.Head().SetLinesPerTick(1);
    sim.Head().SetChannelFrequencies(325, 675);
    sim.SetActive(true);
    TRecordingNode rec{"rec", HeadNode, 0};   // a passive object on the head's list hears the head
    rec.SetConnection(&ex);
    rec.SetActive(true);
    TConSonar sonar;
    sonar.RegCtrl = &reg;
    sonar.Key = key;
    sonar.TimeNow = &clock;
    sonar.SetConnection(&ex);
    sonar.SetActive(true);
    for (int i = 0; i < 6; ++i)
        sim.tick();
    for (const TConMsg& m : rec.Messages())
        fromHead.push_back(m);
    for (const TConMsg& m : sim.Head().Received())
        toHead.push_back(m);
    sonar.SetActive(false);
    rec.SetActive(false);
    sim.SetActive(false);
}

Bytes samples(int n, int seed)
{
    Bytes s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = uint8_t((i * 37 + seed * 11) & 0xFF);
    return s;
}

// Lines of a sweep, each carrying a different sub-record (7 and 13 take a sample count of 0).
std::vector<TConMsg> sweep(bool twoChannels)
{
    std::vector<TConMsg> lines;
    for (int type = 1; type <= HeadData::RecordTypes; ++type) {
        SonarLine l;
        l.bearing = uint16_t(type * 16);
        l.step = 16;
        l.leftLimit = 0;
        l.rightLimit = 6399;
        l.adInterval = 200;
        l.samples = samples(8, type);
        if (twoChannels)
            l.control = HeadData::CtlEightBit | HeadData::CtlTwoChannels;
        l.records = subRecord(type, HeadData::RecordSize(type));
        if (type == 7 || type == 13)
            l.records.resize(1 + 2, 0);
        if (type == 8)
            l.records[HeadData::Type8Mode] = 1;   // no second-channel samples follow
        lines.push_back(l.build());
    }
    ProfileLine p;
    p.samples = {100, 200, 300, 400};
    p.tx = HeadNode;
    lines.push_back(p.build());
    return lines;
}

// Pings with zoom data: a type-8 record holding the logged window, moved from ping to ping.
std::vector<TConMsg> zoomPings(int count)
{
    std::vector<TConMsg> pings;
    for (int k = 0; k < count; ++k) {
        SonarLine l;
        l.bearing = uint16_t(3200 + 8 * k);
        l.step = 8;
        l.samples = samples(16, k);
        l.records = subRecord(8, HeadData::Type8Size);
        l.records[HeadData::Type8Mode] = 1;
        LE::putF64(l.records.data() + TAcoZoom::LoggedX, 100.0 + 10 * k);
        LE::putF64(l.records.data() + TAcoZoom::LoggedY, -50.0 - 5 * k);
        LE::put32(l.records.data() + TAcoZoom::LoggedWidth, uint32_t(300 + k));
        LE::put32(l.records.data() + TAcoZoom::LoggedHeight, 200);
        pings.push_back(l.build());
    }
    return pings;
}

// Scene, the zoom record, bins, popup and picture sizes, zoom size, new bins, then pings.
QByteArray zoomInput(uint8_t scene, const TAcoZoomParamsRec& rec, const std::vector<TConMsg>& pings)
{
    QByteArray out(1, char(scene));
    const auto r = rec.encode();
    out.append(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
    const auto u16 = [&out](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    u16(400);
    u16(300);
    u16(200);
    u16(240);
    u16(160);
    out.append(char(25));
    u16(400);
    return out + concat(0, pings).mid(1);
}

// What a mini attitude sensor sends its node object from its start, and the hand controller's
// data messages for a few turns and key presses.
std::vector<TConMsg> deviceMessages()
{
    constexpr TNodes SensorNode = TConMiniAttSen::DefaultNode;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    TBasicConExchange ex;
    TSimHeadNode sim{SensorNode};
    sim.SetConnection(&ex);
    sim.Synchronous = true;
    sim.Head().SetLinesPerTick(1);
    sim.Head().SetMiniAttSensor(true);
    sim.SetActive(true);
    TRecordingNode rec{"rec", SensorNode, 0};
    rec.SetConnection(&ex);
    rec.SetActive(true);
    std::vector<TConMsg> out;
    {
        TConMiniAttSen sensor;
        sensor.RegCtrl = &reg;
        sensor.Key = QStringLiteral("Heads\\AttSen");
        sensor.SetConnection(&ex);
        sensor.SetActive(true);
        for (int i = 0; i < 6; ++i)
            sim.tick();
        out = rec.Messages();
        sensor.SetActive(false);
    }
    rec.SetActive(false);
    sim.SetActive(false);

    TSimVusk vusk;
    const auto data = [&out, &vusk] {
        const auto d = vusk.TakeData();
        TConMsg m(uint16_t(ConMsgHeaderSize + d.size()));
        m.setTx(NodeQelm);
        m.setRx(NodeConsole);
        SetMsgType(m, mtVuskData, NodeQelm);
        m.setBytes(ConMsgHeaderSize, d.data(), d.size());
        out.push_back(m);
    };
    data();
    vusk.TurnKnob(0, 5);
    vusk.PressKey(3);
    data();
    vusk.TurnKnob(4, -7);
    vusk.ReleaseKey(3);
    data();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonar_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString head = root + QStringLiteral("/sonar_head");
    std::vector<TConMsg> fromHead, toHead;
    simulatedStart(fromHead, toHead);
    bool ok = !fromHead.empty() && !toHead.empty();
    // Scene bits: 1 master, 2 logging, 4 responder, 8 watchdog, 16 sidescan, 32 filter,
    // 64 interpolator, 128 acoustic zoom.
    ok = ok && write(head, QStringLiteral("start_master"), concat(0x01, fromHead));
    ok = ok && write(head, QStringLiteral("start_sidescan_logging"), concat(0x13, fromHead));
    ok = ok && write(head, QStringLiteral("start_passive_peer_commands"), concat(0x00, toHead));
    ok = ok && write(head, QStringLiteral("sweep_filter_detect"), concat(0x21, sweep(false)));
    ok = ok && write(head, QStringLiteral("sweep_interpolated_watchdog"), concat(0x49, sweep(false)));
    ok = ok && write(head, QStringLiteral("sweep_two_channel_acozoom_responder"), concat(0x85, sweep(true)));

    const QString zoom = root + QStringLiteral("/aco_zoom");
    TAcoZoomParamsRec rec;
    rec.SectorStart = 3000;
    rec.SectorEnd = 3400;
    rec.FirstBin = 100;
    rec.LastBin = 300;
    rec.Factor = 2;
    rec.Pos = {100.0, -50.0};
    rec.Width = 300;
    rec.Height = 200;
    rec.ZoomSizePct = 25;
    // Scene bits: 1 replaying, 2 a zoom picture attached.
    ok = ok && write(zoom, QStringLiteral("replay_follows_logged_window"), zoomInput(0x03, rec, zoomPings(4)));
    ok = ok && write(zoom, QStringLiteral("live_zoom_picture"), zoomInput(0x02, rec, zoomPings(2)));
    rec.Pos = {0.0, 0.0};
    rec.Width = rec.Height = 0;
    ok = ok && write(zoom, QStringLiteral("live_no_picture_no_pings"), zoomInput(0x00, rec, {}));

    // Scene bits: 1 the sensor master, 2 first-object-only delivery, 4 watchdogs, 8 logging.
    const QString devices = root + QStringLiteral("/sonar_devices");
    const std::vector<TConMsg> fromDevices = deviceMessages();
    ok = ok && write(devices, QStringLiteral("master_start_and_turns"), concat(0x01, fromDevices));
    ok = ok && write(devices, QStringLiteral("passive_first_only_watchdog_logging"), concat(0x0E, fromDevices));
    if (!ok)
        std::fprintf(stderr, "sonar_seeds: could not make or write the seeds\n");
    return ok ? 0 : 1;
}
