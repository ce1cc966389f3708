/*
 * Tests a TCP command server that reads packets from clients, calls one handler per op and answers
 * get requests. Each packet is a 2-byte little-endian length that counts the 3-byte header, then
 * the op byte, then a payload built here byte by byte. The fixture opens the server on a free port
 * with two clients, so an answer to the asker can be told apart from a broadcast. A 91-row table
 * is sent once with no handlers and once with recording handlers. Further tests cover
 * notifications, payload and file-name checks, non-numbers, deferred ops, dropped messages and a
 * fifty-client load.
 */
#include "core/byte_order.h"
#include "links/app_comms_server.h"
#include "sensors/compass_rec_codec.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/tcp_test_client.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using TestSupport::runUntil;
using TestSupport::TcpTestClient;

namespace {

// Payload builders, byte by byte.
QByteArray u8s(std::initializer_list<int> v)
{
    // Each int is truncated to one byte, so values above 255 keep only their low byte.
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}
// Writes four bytes, low byte first; a negative value goes in as two's complement, so -1 becomes
// FF FF FF FF.
QByteArray i32(int32_t v)
{
    QByteArray b(4, 0);
    LE::put32(reinterpret_cast<uint8_t*>(b.data()), uint32_t(v));
    return b;
}
QByteArray f32(float v)
{
    QByteArray b(4, 0);
    LE::putF32(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}
QByteArray f64(double v)
{
    QByteArray b(8, 0);
    LE::putF64(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}
// Strings travel NUL-terminated, so str("") is a single zero byte. That is the answer an unhandled
// string get sends.
QByteArray str(const char* s)
{
    return QByteArray(s) + QByteArray(1, '\0');
}
// The length covers header plus payload: packet(3, {}) is 03 00 03, and an 8-byte payload gives
// length 11. The op is one byte, so op 200 still fits.
QByteArray packet(int op, const QByteArray& payload)
{
    QByteArray p(3, 0);
    LE::put16(reinterpret_cast<uint8_t*>(p.data()), uint16_t(3 + payload.size()));
    p[2] = char(op);
    return p + payload;
}

// Fixed values let OnSetAttitude compare the decoded record with attitude() and log 1 only on an
// exact match.
TAttData attitude()
{
    TAttData a;
    a.MsOfDay = 123456;
    a.Other = {1, 2, 3, 4, 5, 6};
    a.Roll1000 = -1500;
    a.Pitch1000 = 2500;
    return a;
}
QByteArray attBytes(const TAttData& a)
{
    QByteArray b(HeadRec::AttSize, 0);
    a.toBytes(reinterpret_cast<uint8_t*>(b.data()));
    return b;
}
TCompassRec compass()
{
    TCompassRec c;
    c.Heading = 271.5;
    c.Roll = -2;
    c.Pitch = 3;
    c.Flags = 5;
    c.Temperature = 11.25;
    c.Error = -7;
    return c;
}
QByteArray compassBytes(const TCompassRec& c)
{
    const auto b = CompassRecBytes(c);
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
}
// Layout is a node byte, two int32, a float and an int32, 17 bytes in all.
QByteArray nodePos(int nd, int a, int b, float c, int d)
{
    return u8s({nd}) + i32(a) + i32(b) + f32(c) + i32(d);
}
// Layout is a window-state byte and four int32: left, top, width, height.
QByteArray formPos(int state, int l, int t, int w, int h)
{
    return u8s({state}) + i32(l) + i32(t) + i32(w) + i32(h);
}
// A kind byte of 9 followed by 32 bytes valued 1, 8, 15 and up to 218, so every byte is distinct
// and fits.
QByteArray cursor()
{
    QByteArray b = u8s({9});
    for (int i = 0; i < 32; ++i)
        b.append(char(i * 7 + 1));
    return b;
}
// Node byte, length byte, then the text, zero-padded (or truncated) to the fixed record size.
QByteArray aux(int nd, const QByteArray& text)
{
    QByteArray b = u8s({nd, int(text.size())}) + text;
    b.resize(TAppCmdAuxString::Size, 0);
    return b;
}

// Uses QString::number's default form, so 1500 logs as "1500" and 1480.5 as "1480.5", matching the
// table's event texts.
QString d(double v)
{
    return QString::number(v);
}

// Every event records its call and answers with a value of its kind.
void recordAll(TAppCommsServerSocket& s, QStringList& log)
{
    const auto str = [&log](const char* name) {
        return [&log, name](TAppCommsServerSocket*, const QString& v) { log << QStringLiteral("%1 %2").arg(name, v); };
    };
    const auto act = [&log](const char* name) {
        return [&log, name](TAppCommsServerSocket*) { log << QLatin1String(name); };
    };
    const auto getStr = [&log](const char* name) {
        return [&log, name](TAppCommsServerSocket*) {
            log << QLatin1String(name);
            return QStringLiteral("answer");
        };
    };
    const auto setDbl = [&log](const char* name) {
        return [&log, name](TAppCommsServerSocket*, double v) { log << QStringLiteral("%1 %2").arg(name, d(v)); };
    };
    const auto getDbl = [&log](const char* name) {
        return [&log, name](TAppCommsServerSocket*) {
            log << QLatin1String(name);
            return 42.25;
        };
    };
    s.Closedown = act("Closedown");
    s.StopLog = act("StopLog");
    s.ReplayOff = act("ReplayOff");
    s.OnGetApp = getStr("OnGetApp");
    s.OnGetApps = getStr("OnGetApps");
    s.OnGetClasses = getStr("OnGetClasses");
    s.OnGetCaption = getStr("OnGetCaption");
    s.OnGetIcon = getStr("OnGetIcon");
    s.OnGetUserMsg = getStr("OnGetUserMsg");
    s.OnGetLog = getStr("OnGetLog");
    s.OnGetLogInfo = getStr("OnGetLogInfo");
    s.OnGetReplay = getStr("OnGetReplay");
    s.OnGetExeName = getStr("OnGetExeName");
    s.OnGetApplets = getStr("OnGetApplets");
    s.OnSetApp = str("OnSetApp");
    s.OnSetCaption = str("OnSetCaption");
    s.OnSetIcon = str("OnSetIcon");
    s.OnSetUserMsg = str("OnSetUserMsg");
    s.StartLog = str("StartLog");
    s.OnSetLogInfo = str("OnSetLogInfo");
    s.ReplayFile = str("ReplayFile");
    s.OnSetEventStr = str("OnSetEventStr");
    // The bool argument goes through arg as a number, so the log reads "1" or "0" as the table
    // expects.
    s.OnReplayPause = [&log](TAppCommsServerSocket*, bool v) { log << QStringLiteral("OnReplayPause %1").arg(v); };
    s.OnReplayCont = [&log](TAppCommsServerSocket*, bool v) { log << QStringLiteral("OnReplayCont %1").arg(v); };
    s.OnGetReplayPause = [&log](TAppCommsServerSocket*) { log << "OnGetReplayPause"; return true; };
    s.OnGetReplayCont = [&log](TAppCommsServerSocket*) { log << "OnGetReplayCont"; return true; };
    s.OnGetVOS = getDbl("OnGetVOS");
    s.OnGetLattitude = getDbl("OnGetLattitude");
    s.OnGetDensity = getDbl("OnGetDensity");
    s.OnGetManualBarometer = getDbl("OnGetManualBarometer");
    s.OnGetBarometerHeight = getDbl("OnGetBarometerHeight");
    s.OnGetBarometerOffset = getDbl("OnGetBarometerOffset");
    s.OnGetAltitude = getDbl("OnGetAltitude");
    s.OnGetBarometer = getDbl("OnGetBarometer");
    s.OnSetVOS = setDbl("OnSetVOS");
    s.OnSetLattitude = setDbl("OnSetLattitude");
    s.OnSetDensity = setDbl("OnSetDensity");
    s.OnSetManualBarometer = setDbl("OnSetManualBarometer");
    s.OnSetBarometerHeight = setDbl("OnSetBarometerHeight");
    s.OnSetBarometerOffset = setDbl("OnSetBarometerOffset");
    s.OnSetAltitude = setDbl("OnSetAltitude");
    s.OnSetBarometer = setDbl("OnSetBarometer");
    s.OnGetAttitude = [&log](TAppCommsServerSocket*) { log << "OnGetAttitude"; return attitude(); };
    s.OnSetAttitude = [&log](TAppCommsServerSocket*, const TAttData& a) {
        log << QStringLiteral("OnSetAttitude %1").arg(a == attitude());
    };
    s.OnGetCompass = [&log](TAppCommsServerSocket*) { log << "OnGetCompass"; return compass(); };
    s.OnSetCompass = [&log](TAppCommsServerSocket*, const TCompassRec& c) {
        // Compares the byte encodings rather than the fields, so the check covers everything the
        // record encodes.
        log << QStringLiteral("OnSetCompass %1").arg(compassBytes(c) == compassBytes(compass()));
    };
    s.OnGetNodePos = [&log](TAppCommsServerSocket*, TNodes nd) {
        log << QStringLiteral("OnGetNodePos %1").arg(nd);
        // Echoes the asked node with values 1, 2, 3.5 and 4, which the table expects back as
        // nodePos(17, 1, 2, 3.5f, 4).
        return TAppCmdNodePos{nd, 1, 2, 3.5f, 4};
    };
    s.OnSetNodePos = [&log](TAppCommsServerSocket*, const TAppCmdNodePos& p) {
        log << QStringLiteral("OnSetNodePos %1 %2 %3 %4 %5").arg(p.Node).arg(p.Value1).arg(p.Value2).arg(p.Value3).arg(p.Value4);
    };
    s.OnGetFormPos = [&log](TAppCommsServerSocket*) {
        log << "OnGetFormPos";
        return TAppCmdFormPos{2, 10, 20, 300, 400};
    };
    s.OnSetFormPos = [&log](TAppCommsServerSocket*, const TAppCmdFormPos& p) {
        log << QStringLiteral("OnSetFormPos %1 %2 %3 %4 %5").arg(p.WindowState).arg(p.Left).arg(p.Top).arg(p.Width).arg(p.Height);
    };
    s.OnGetFormBorder = [&log](TAppCommsServerSocket*) {
        log << "OnGetFormBorder";
        return TAppCmdFormBorder{3, 5, 7};
    };
    s.OnSetFormBorder = [&log](TAppCommsServerSocket*, const TAppCmdFormBorder& b) {
        log << QStringLiteral("OnSetFormBorder %1 %2 %3").arg(b.BorderStyle).arg(b.BorderIcons).arg(b.BorderWidth);
    };
    s.OnGetMenu = [&log](TAppCommsServerSocket*) {
        log << "OnGetMenu";
        return TAppCmdMenu{1, 1, 0, 1};
    };
    s.OnSetMenu = [&log](TAppCommsServerSocket*, const TAppCmdMenu& m) {
        log << QStringLiteral("OnSetMenu %1 %2 %3 %4").arg(m.MainMenu).arg(m.LogBar).arg(m.PrintBar).arg(m.StatusBar);
    };
    s.OnGetTextBox = [&log](TAppCommsServerSocket*, int i) {
        log << QStringLiteral("OnGetTextBox %1").arg(i);
        return QStringLiteral("%1box").arg(i);
    };
    s.OnSetTextBox = [&log](TAppCommsServerSocket*, int i, const QString& t) {
        log << QStringLiteral("OnSetTextBox %1 %2").arg(i).arg(t);
    };
    s.OnAppletGetColours = [&log](TAppCommsServerSocket*, int i) {
        log << QStringLiteral("OnAppletGetColours %1").arg(i);
        return QStringLiteral("schemes");
    };
    s.OnAppletGetColour = [&log](TAppCommsServerSocket*, int i) {
        log << QStringLiteral("OnAppletGetColour %1").arg(i);
        return 6;
    };
    s.OnAppletSetColour = [&log](TAppCommsServerSocket*, int i, int c) {
        log << QStringLiteral("OnAppletSetColour %1 %2").arg(i).arg(c);
    };
    s.OnAppletDesignColour = [&log](TAppCommsServerSocket*, int i) {
        log << QStringLiteral("OnAppletDesignColour %1").arg(i);
    };
}

// One row per op: its payload, the log line the handled pass must produce, and the reply op with
// its expected payloads.
struct OpCase
{
    int op;
    QByteArray payload;
    const char* event;        // empty: no event of its own
    int replyOp;              // 0: no answer
    QByteArray answer;        // with every event assigned
    QByteArray unhandled;     // with none
};

// Rows run from op 1 to op 91 in order. Rows with an empty event are ops only sent out, which
// raise nothing when they arrive. Each get answers with the op of its matching notification: op 3
// replies as op 2 with 42.25 handled or 0.0 unhandled.
std::vector<OpCase> allOps()
{
    const QByteArray none;
    // Unhandled node-position gets still echo the asked node 17, with zeros for the values.
    const QByteArray noPos = nodePos(17, 0, 0, 0, 0);
    // Unhandled menu gets answer i32(1), the bytes 01 00 00 00, so the default menu has only its
    // first flag set. Op 54 answers with the asked index (3) before the colour. Op 76 takes its
    // box number from the first character: "3abc" sets box 3 to "abc".
    return {
        {1, none, "Closedown", 0, {}, {}},
        {2, f64(1500), "", 0, {}, {}},
        {3, none, "OnGetVOS", 2, f64(42.25), f64(0)},
        {4, f64(1480.5), "OnSetVOS 1480.5", 0, {}, {}},
        {5, f64(1), "", 0, {}, {}},
        {6, none, "OnGetLattitude", 5, f64(42.25), f64(0)},
        {7, f64(-33.5), "OnSetLattitude -33.5", 0, {}, {}},
        {8, str("x"), "", 0, {}, {}},
        {9, none, "OnGetApp", 8, str("answer"), str("")},
        {10, str("Sonar"), "OnSetApp Sonar", 0, {}, {}},
        {11, none, "OnGetApps", 12, str("answer"), str("")},
        {12, str("x"), "", 0, {}, {}},
        {13, str("x"), "", 0, {}, {}},
        {14, none, "OnGetCaption", 13, str("answer"), str("")},
        {15, str("Survey 7"), "OnSetCaption Survey 7", 0, {}, {}},
        {16, str("x"), "", 0, {}, {}},
        {17, none, "OnGetIcon", 16, str("answer"), str("")},
        {18, str("icon.ico"), "OnSetIcon icon.ico", 0, {}, {}},
        {19, nodePos(1, 2, 3, 4, 5), "", 0, {}, {}},
        {20, u8s({17}), "OnGetNodePos 17", 19, nodePos(17, 1, 2, 3.5f, 4), noPos},
        {21, nodePos(8, -1, 2, 0.5f, 9), "OnSetNodePos 8 -1 2 0.5 9", 0, {}, {}},
        {22, formPos(0, 1, 2, 3, 4), "", 0, {}, {}},
        {23, none, "OnGetFormPos", 22, formPos(2, 10, 20, 300, 400), formPos(0, 0, 0, 0, 0)},
        {24, formPos(1, -5, 6, 700, 800), "OnSetFormPos 1 -5 6 700 800", 0, {}, {}},
        {25, str("old.V4LOG"), "ReplayFile old.V4LOG", 0, {}, {}},
        {26, str("x"), "", 0, {}, {}},
        {27, none, "ReplayOff", 0, {}, {}},
        {28, u8s({1}), "OnReplayCont 1", 0, {}, {}},
        {29, u8s({0}), "OnReplayPause 0", 0, {}, {}},
        {30, none, "OnGetReplay", 26, str("answer"), str("")},
        {31, none, "OnGetReplayCont", 28, u8s({1}), u8s({0})},
        {32, none, "OnGetReplayPause", 29, u8s({1}), u8s({0})},
        {33, str("run1"), "StartLog run1", 0, {}, {}},
        {34, str("x"), "", 0, {}, {}},
        {35, none, "StopLog", 0, {}, {}},
        {36, none, "OnGetLog", 34, str("answer"), str("")},
        {37, none, "OnGetLogInfo", 38, str("answer"), str("")},
        {38, str("x"), "", 0, {}, {}},
        {39, str("1,2,3"), "OnSetLogInfo 1,2,3", 0, {}, {}},
        {40, str("x"), "", 0, {}, {}},
        {41, none, "OnGetUserMsg", 40, str("answer"), str("")},
        {42, str("hello"), "OnSetUserMsg hello", 0, {}, {}},
        {43, str("x"), "", 0, {}, {}},
        {44, none, "OnGetClasses", 43, str("answer"), str("")},
        {45, u8s({1, 2}) + i32(3), "", 0, {}, {}},
        {46, none, "OnGetFormBorder", 45, u8s({3, 5}) + i32(7), u8s({0, 0}) + i32(0)},
        {47, u8s({2, 9}) + i32(4), "OnSetFormBorder 2 9 4", 0, {}, {}},
        {48, str("x"), "", 0, {}, {}},
        {49, none, "OnGetExeName", 48, str("answer"), str("")},
        {50, str("x"), "", 0, {}, {}},
        {51, none, "OnGetApplets", 50, str("answer"), str("")},
        {52, i32(2), "OnAppletGetColours 2", 53, str("schemes"), str("")},
        {53, str("x"), "", 0, {}, {}},
        {54, i32(3), "OnAppletGetColour 3", 55, i32(3) + i32(6), i32(3) + i32(0)},
        {55, i32(1) + i32(2), "", 0, {}, {}},
        {56, i32(4) + i32(5), "OnAppletSetColour 4 5", 0, {}, {}},
        {57, i32(6), "OnAppletDesignColour 6", 0, {}, {}},
        {58, f64(1), "", 0, {}, {}},
        {59, none, "OnGetDensity", 58, f64(42.25), f64(0)},
        {60, f64(1025), "OnSetDensity 1025", 0, {}, {}},
        {61, f64(1), "", 0, {}, {}},
        {62, none, "OnGetManualBarometer", 61, f64(42.25), f64(0)},
        {63, f64(1013.25), "OnSetManualBarometer 1013.25", 0, {}, {}},
        {64, f64(1), "", 0, {}, {}},
        {65, none, "OnGetBarometerHeight", 64, f64(42.25), f64(0)},
        {66, f64(12), "OnSetBarometerHeight 12", 0, {}, {}},
        {67, f64(1), "", 0, {}, {}},
        {68, none, "OnGetBarometerOffset", 67, f64(42.25), f64(0)},
        {69, f64(-1.5), "OnSetBarometerOffset -1.5", 0, {}, {}},
        {70, aux(3, "alt 12.5"), "", 0, {}, {}},
        {71, i32(1), "", 0, {}, {}},
        {72, none, "OnGetMenu", 71, u8s({1, 1, 0, 1}), i32(1)},
        {73, u8s({0, 1, 1, 0}), "OnSetMenu 0 1 1 0", 0, {}, {}},
        {74, str("3x"), "", 0, {}, {}},
        {75, u8s({3}), "OnGetTextBox 3", 74, str("3box"), str("")},
        {76, str("3abc"), "OnSetTextBox 3 abc", 0, {}, {}},
        {77, str("mark"), "OnSetEventStr mark", 0, {}, {}},
        {78, f64(1), "", 0, {}, {}},
        {79, none, "OnGetAltitude", 78, f64(42.25), f64(0)},
        {80, f64(3.5), "OnSetAltitude 3.5", 0, {}, {}},
        {81, f64(1), "", 0, {}, {}},
        {82, none, "OnGetBarometer", 81, f64(42.25), f64(0)},
        {83, f64(999), "OnSetBarometer 999", 0, {}, {}},
        {84, str("$GPGGA"), "", 0, {}, {}},
        {85, attBytes(attitude()), "", 0, {}, {}},
        {86, none, "OnGetAttitude", 85, attBytes(attitude()), QByteArray(HeadRec::AttSize, 0)},
        {87, attBytes(attitude()), "OnSetAttitude 1", 0, {}, {}},
        {88, compassBytes(compass()), "", 0, {}, {}},
        {89, none, "OnGetCompass", 88, compassBytes(compass()), QByteArray(CompassRecSize, 0)},
        {90, compassBytes(compass()), "OnSetCompass 1", 0, {}, {}},
        {91, cursor(), "", 0, {}, {}},
    };
}

// OnCommand is set after Open and records each op that reaches it. Both clients connect before any
// test body runs.
struct AppCommandServer : ::testing::Test
{
    TAppCommsServerSocket server;
    QStringList log;
    QList<int> commands;   // ops that reached OnCommand
    std::unique_ptr<TcpTestClient> asker, other;

    void SetUp() override
    {
        // Port 0 lets the system choose a free port; the clients read it back through
        // ListeningPort.
        server.SetPort(0);
        ASSERT_TRUE(server.Open());
        server.OnCommand = [this](TAppCommsServerSocket*, const TCliSrvAppCmdRec& m) { commands << m.Op(); };
        asker = std::make_unique<TcpTestClient>(server.ListeningPort());
        other = std::make_unique<TcpTestClient>(server.ListeningPort());
        ASSERT_TRUE(asker->waitConnected());
        ASSERT_TRUE(other->waitConnected());
        // Waits until the server has accepted both connections, not just until the clients see
        // them connected, so a broadcast cannot miss a client.
        ASSERT_TRUE(runUntil([&] { return server.ActiveConnections() == 2; }));
    }

    // Sends one packet and waits until the server has dealt with it.
    void send(const QByteArray& p)
    {
        // Returns once OnCommand has seen one more op or the connection has closed, so a packet
        // that ends the connection cannot hang the wait.
        const qsizetype before = commands.size();
        asker->sendCommand(p);
        ASSERT_TRUE(runUntil([&] { return commands.size() > before || asker->closed(); }));
    }
};

} // namespace

// Gets answer the asker only, with defaults while nothing handles them; every in-op raises its
// own event with the payload decoded; out-ops arriving raise nothing but OnCommand.
TEST_F(AppCommandServer, EveryOpFromTheTable)
{
    const std::vector<OpCase> ops = allOps();
    // The table must have exactly one row per op, so an op added without a row fails here first.
    ASSERT_EQ(ops.size(), size_t(AppCommandCount));
    // The unhandled pass runs first; once recordAll assigns the handlers, they stay for the second
    // pass.
    for (bool handled : {false, true}) {
        if (handled)
            recordAll(server, log);
        // Counts from what the asker already holds, because the first pass's answers are still in
        // its list.
        size_t replies = asker->received().size();
        for (const OpCase& c : ops) {
            SCOPED_TRACE(QStringLiteral("op %1 %2").arg(c.op).arg(handled ? "handled" : "unhandled").toStdString());
            log.clear();
            commands.clear();
            send(packet(c.op, c.payload));
            EXPECT_EQ(commands, QList<int>{c.op});
            // A log line is expected only in the handled pass and only for rows that name an
            // event.
            EXPECT_EQ(log, handled && *c.event ? QStringList{QString::fromLatin1(c.event)} : QStringList());
            if (c.replyOp) {
                // Each reply op adds exactly one packet to the asker, so the running count must
                // advance by one.
                ASSERT_TRUE(asker->waitPackets(++replies));
                EXPECT_EQ(asker->received().back().bytes, packet(c.replyOp, handled ? c.answer : c.unhandled));
            }
        }
        // Pending events are run so that any stray extra answer or broadcast would arrive before
        // the counts are checked.
        TestSupport::runPending();
        EXPECT_EQ(asker->received().size(), replies);
        EXPECT_TRUE(other->received().empty());
        EXPECT_FALSE(asker->closed());
    }
}

TEST_F(AppCommandServer, NotifiesReachEveryClient)
{
    // The cursor payload is a kind byte of 4 followed by the report encoded into 32 bytes.
    TCursorReport rpt{12.5, 90, 30, 45};
    QByteArray rptBytes = u8s({4}) + QByteArray(32, 0);
    rpt.toBytes(reinterpret_cast<uint8_t*>(rptBytes.data()) + 1);
    struct Notify
    {
        std::function<void()> call;
        QByteArray packet;
    };
    const std::vector<Notify> notes = {
        {[&] { server.NotifyVOS(1490.5); }, packet(2, f64(1490.5))},
        {[&] { server.NotifyLatitude(-12); }, packet(5, f64(-12))},
        {[&] { server.NotifyApp(QStringLiteral("Sonar")); }, packet(8, str("Sonar"))},
        {[&] { server.NotifyCaption(QStringLiteral("Cap")); }, packet(13, str("Cap"))},
        {[&] { server.NotifyIcon(QStringLiteral("i.ico")); }, packet(16, str("i.ico"))},
        {[&] { server.NotifyNodePos({5, 1, -2, 0.25f, 3}); }, packet(19, nodePos(5, 1, -2, 0.25f, 3))},
        {[&] { server.NotifyFormPos({2, 1, 2, 3, 4}); }, packet(22, formPos(2, 1, 2, 3, 4))},
        {[&] { server.NotifyReplayFile(QStringLiteral("a.V4LOG")); }, packet(26, str("a.V4LOG"))},
        {[&] { server.NotifyReplayOff(); }, packet(27, {})},
        {[&] { server.NotifyReplayCont(true); }, packet(28, u8s({1}))},
        {[&] { server.NotifyReplayPause(false); }, packet(29, u8s({0}))},
        {[&] { server.NotifyLogOn(QStringLiteral("b.V4LOG")); }, packet(34, str("b.V4LOG"))},
        {[&] { server.NotifyLogOff(); }, packet(35, {})},
        {[&] { server.NotifyLogInfo(QStringLiteral("1,0")); }, packet(38, str("1,0"))},
        {[&] { server.NotifyFormBorder({2, 7, 4}); }, packet(45, u8s({2, 7}) + i32(4))},
        {[&] { server.NotifyDensity(1.5); }, packet(58, f64(1.5))},
        {[&] { server.NotifyManualBarometer(2.5); }, packet(61, f64(2.5))},
        {[&] { server.NotifyBarometerHeight(3.5); }, packet(64, f64(3.5))},
        {[&] { server.NotifyBarometerOffset(4.5); }, packet(67, f64(4.5))},
        {[&] { server.NotifyAuxString({6, QStringLiteral("depth 10")}); }, packet(70, aux(6, "depth 10"))},
        {[&] { server.NotifyAltitude(5.5); }, packet(78, f64(5.5))},
        {[&] { server.NotifyBarometer(6.5); }, packet(81, f64(6.5))},
        {[&] { server.NotifyGPSString(QStringLiteral("$GPHDT")); }, packet(84, str("$GPHDT"))},
        {[&] { server.NotifyAttitude(attitude()); }, packet(85, attBytes(attitude()))},
        {[&] { server.NotifyCompass(compass()); }, packet(88, compassBytes(compass()))},
        {[&] { server.NotifyCursor({4, rpt}); }, packet(91, rptBytes)},
    };
    // Each notification must add exactly one identical packet to both clients, so the i-th call is
    // waited for as packet i + 1.
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i].call();
        ASSERT_TRUE(asker->waitPackets(i + 1));
        ASSERT_TRUE(other->waitPackets(i + 1));
        EXPECT_EQ(asker->received().back().bytes, notes[i].packet) << i;
        EXPECT_EQ(other->received().back().bytes, notes[i].packet) << i;
    }
    // Outgoing notifications never go through OnCommand.
    EXPECT_TRUE(commands.isEmpty());
}

// Only a single leading digit from 1 to 9 names a box. "0x", an empty text and "x1" are dropped,
// "9" sets box 9 to empty, and "12" sets box 1 to "2".
TEST_F(AppCommandServer, TextBoxesOnlyOneToNine)
{
    recordAll(server, log);
    for (const char* text : {"3abc", "0x", "", "x1", "9", "12"})
        send(packet(76, str(text)));
    EXPECT_EQ(log, (QStringList{"OnSetTextBox 3 abc", "OnSetTextBox 9 ", "OnSetTextBox 1 2"}));
}

// Ops 0, 92 and 200 have no row: OnCommand still sees them, but no handler runs and nothing is
// answered.
TEST_F(AppCommandServer, OpsWithoutARowOnlyRaiseOnCommand)
{
    recordAll(server, log);
    send(packet(0, {}));
    send(packet(200, u8s({1, 2, 3})));
    send(packet(92, {}));
    EXPECT_EQ(commands, (QList<int>{0, 200, 92}));
    EXPECT_TRUE(log.isEmpty());
    TestSupport::runPending();
    EXPECT_TRUE(asker->received().empty());
}

// A payload shorter than its op's shape ends that connection alone; longer ones are fine.
TEST_F(AppCommandServer, ShortPayloadClosesTheConnection)
{
    // Op 4 needs an 8-byte double; two extra bytes are ignored and the handler still runs.
    recordAll(server, log);
    send(packet(4, f64(1500) + u8s({9, 9})));
    EXPECT_EQ(log, QStringList{"OnSetVOS 1500"});
    TestSupport::LogCapture capture;
    // A 3-byte payload is too short. The warning counts header and payload, 3 + 3 = 6 bytes, and
    // the asker's connection is closed.
    asker->sendCommand(packet(4, u8s({1, 2, 3})));
    ASSERT_TRUE(asker->waitClosed());
    EXPECT_EQ(capture.warnings().filter(QStringLiteral("op 4 with 6 bytes")).size(), 1);
    EXPECT_EQ(log, QStringList{"OnSetVOS 1500"});
    // The other client is still served normally after the first one is dropped.
    other->sendCommand(packet(3, {}));
    ASSERT_TRUE(other->waitPackets(1));
    EXPECT_EQ(other->received()[0].bytes, packet(2, f64(42.25)));
}

// Names of files the console will open or write: nothing empty, huge or with control
// characters; the connection stays.
TEST_F(AppCommandServer, FileNamesChecked)
{
    // Ops 18, 25 and 33 take file names. Empty names, names with a newline or tab, and names one
    // byte over MaxFileNameBytes are rejected. A name of exactly MaxFileNameBytes passes, so each
    // op logs once.
    recordAll(server, log);
    const QByteArray longest(MaxFileNameBytes, 'n');
    for (int op : {18, 25, 33}) {
        SCOPED_TRACE(op);
        log.clear();
        for (const QByteArray& name : {QByteArray(), QByteArray("a\nb"), QByteArray("tab\there"), longest + "n"})
            send(packet(op, name + QByteArray(1, '\0')));
        send(packet(op, longest + QByteArray(1, '\0')));
        // Op 25 runs deferred, so pending events must run before its log line exists.
        TestSupport::runPending();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].endsWith(QString::fromLatin1(longest)));
        EXPECT_FALSE(asker->closed());
    }
}

// Values that are no numbers never reach a handler.
TEST_F(AppCommandServer, NonNumbersIgnored)
{
    recordAll(server, log);
    // NaN for op 4, infinity for op 80, and a compass record with a NaN heading for op 90 are each
    // dropped without a handler call. The connection stays open.
    send(packet(4, f64(std::numeric_limits<double>::quiet_NaN())));
    send(packet(80, f64(std::numeric_limits<double>::infinity())));
    TCompassRec bad = compass();
    bad.Heading = std::numeric_limits<double>::quiet_NaN();
    QByteArray badBytes(CompassRecSize, 0);
    EncodeCompassRec(bad, reinterpret_cast<uint8_t*>(badBytes.data()));
    send(packet(90, badBytes));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(asker->closed());
}

// Close down, set application and replay run after the read handler, in the order sent; the
// console may be gone by then, so nothing after them in the same read depends on them.
TEST_F(AppCommandServer, DeferredOpsRunAfterTheReadInOrder)
{
    recordAll(server, log);
    // Four framed packets arrive in one write: set app, close down, replay file, then get VOS. The
    // get runs within the read handler, while the other three run afterwards in the order sent.
    // OnCommand is deferred with them too, hence the order 3, 10, 1, 25.
    asker->sendRaw(PacketRing::Frame('#', packet(10, str("Sonar"))) + PacketRing::Frame('#', packet(1, {})) +
                   PacketRing::Frame('#', packet(25, str("r.V4LOG"))) + PacketRing::Frame('#', packet(3, {})));
    ASSERT_TRUE(runUntil([&] { return commands.size() == 4; }));
    EXPECT_EQ(log, (QStringList{"OnGetVOS", "OnSetApp Sonar", "Closedown", "ReplayFile r.V4LOG"}));
    EXPECT_EQ(commands, (QList<int>{3, 10, 1, 25}));
}

TEST_F(AppCommandServer, NodeMessagesDroppedWhole)
{
    recordAll(server, log);
    // A 40-byte message whose length field says 40 is sent through sendMessage. It is skipped as a
    // whole, and the following get is still parsed and answered.
    QByteArray msg(40, 0);
    LE::put16(reinterpret_cast<uint8_t*>(msg.data()), 40);
    asker->sendMessage(msg);
    send(packet(3, {}));
    EXPECT_EQ(log, QStringList{"OnGetVOS"});
    EXPECT_FALSE(asker->closed());
}

TEST(AppCommandLoad, FiftyClientsThousandGetsEach)
{
    TAppCommsServerSocket server;
    server.SetPort(0);
    ASSERT_TRUE(server.Open());
    // The handler answers with the box number itself, so each reply shows which request it belongs
    // to.
    server.OnGetTextBox = [](TAppCommsServerSocket*, int box) { return QString::number(box); };
    constexpr int clients = 50, gets = 1000;
    std::vector<std::unique_ptr<TcpTestClient>> peers;
    for (int c = 0; c < clients; ++c) {
        peers.push_back(std::make_unique<TcpTestClient>(server.ListeningPort()));
        ASSERT_TRUE(peers.back()->waitConnected());
    }
    for (int c = 0; c < clients; ++c) {
        QByteArray burst;
        // Box numbers run through (c + i) & 0xFF, covering every byte value including 0 and values
        // above 9. Gets, unlike sets, are answered for all of them.
        for (int i = 0; i < gets; ++i)
            burst += PacketRing::Frame('#', packet(75, u8s({(c + i) & 0xFF})));
        peers[size_t(c)]->sendRaw(burst);
    }
    // A hang guard only.
    ASSERT_TRUE(runUntil(
        [&] {
            for (const auto& p : peers)
                if (p->received().size() < size_t(gets))
                    return false;
            return true;
        },
        120000));
    // Every client must get exactly its 1000 answers as op 74 in request order. For example,
    // client 3's request 254 asks box 257 & 0xFF = 1 and expects "1".
    for (int c = 0; c < clients; ++c) {
        const auto& got = peers[size_t(c)]->received();
        ASSERT_EQ(got.size(), size_t(gets));
        for (int i = 0; i < gets; ++i)
            ASSERT_EQ(got[size_t(i)].bytes, packet(74, str(QByteArray::number((c + i) & 0xFF).constData())))
                << c << " " << i;
    }
}
