// The channel manager on pseudo-terminals: channels loaded from and saved to the store, lines
// received, texts sent through the port's queue, stalls, closing, ports that cannot open, and
// the cursor reports of a real sonar picture.

#include "pellix/channels/channel_manager.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/channels/cursor_reporter.h"

#include "core/registry_ctrl.h"
#include "links/dc_com_port.h"
#include "platform/reg_tree.h"
#include "sonar/son_plot.h"
#include "support/link_hook_capture.h"
#include "support/log_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Pellix;
using TestSupport::pumpUntil;

namespace {

constexpr int ChannelOnePort = 7;   // channel 1's COM number in these tests

// The port table on a temporary store, the link hooks captured and Pellix's own store.
struct ChannelRig
{
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    Registry::RegHive hive;
    TRegistryCtrl store{nullptr, &hive};

    struct State
    {
        int channel;
        bool failed, open;
        bool operator==(const State&) const = default;
    };
    std::vector<State> states;
    std::vector<std::pair<int, QString>> lines;

    ChannelRig() { store.SetRegPath(Pellix::PellixRootPath); }

    void storeChannel(int n, int port, bool enabled)
    {
        TAuxChannelSettings s = AuxChannelDefaults(n);
        s.Port = port;
        s.Enabled = enabled;
        ASSERT_TRUE(SaveAuxChannel(store, n, s));
    }

    // A manager as the window sets it up.
    std::unique_ptr<TChannelManager> manager()
    {
        auto m = std::make_unique<TChannelManager>(&store);
        m->StripFraming = true;
        m->OnStateChange = [this](TChannelManager*, int n, bool failed, bool open) { states.push_back({n, failed, open}); };
        m->OnRx = [this](TChannelManager*, int n, const QString& text) { lines.emplace_back(n, text); };
        m->LoadAllChannels();
        return m;
    }
};

// Texts of mixed lengths, each naming its place.
QStringList numberedTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("$AUX,%1,%2\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(QString(i % 37 + 1, QLatin1Char('x')));
    return texts;
}

// A 102-byte line naming its place.
QString fillText(const char* what, int i)
{
    return QStringLiteral("%1 %2 ").arg(QLatin1String(what)).arg(i).leftJustified(100, QLatin1Char('.')) + QStringLiteral("\r\n");
}

// Sends texts until the queue refuses one: what it took, in order.
QByteArray fillQueue(TChannelManager& m, int channel)
{
    QByteArray accepted;
    for (int i = 0; i < 100000; ++i) {
        const QString text = fillText("fill", i);
        if (!m.SendAsync(channel, text))
            return accepted;
        accepted += text.toLatin1();
    }
    ADD_FAILURE() << "the queue never filled";
    return accepted;
}

} // namespace

TEST(AuxChannels, ManagerLoadsOpensAndSavesTheFourChannels)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    ASSERT_TRUE(pty.ok());
    TAuxChannelSettings s = AuxChannelDefaults(1);
    s.Enabled = true;
    s.Port = ChannelOnePort;
    s.Baud = 12;
    s.Parity = 2;
    s.EventChar = 13;
    ASSERT_TRUE(SaveAuxChannel(rig.store, 1, s));

    {
        auto m = rig.manager();
        EXPECT_TRUE(m->IsOpen(1));
        EXPECT_TRUE(m->Port(1)->Connected());
        EXPECT_EQ(pty.lineRate(), 115200u);
        EXPECT_EQ(m->ChannelSettingsText(1), "COM7:115200,8,E,1");
        EXPECT_EQ(m->Port(1)->EventChar(), 13);
        for (int n = 2; n <= 4; ++n) {
            EXPECT_FALSE(m->IsOpen(n)) << n;
            EXPECT_EQ(m->Port(n)->Port(), uint32_t(n)) << n;   // a channel's own number by default
        }
        const std::vector<ChannelRig::State> loaded = {{1, false, true}, {2, false, false}, {3, false, false}, {4, false, false}};
        EXPECT_EQ(rig.states, loaded);
        EXPECT_TRUE(rig.hooks.messages.isEmpty()) << rig.hooks.messages.join('\n').toStdString();

        // Invalid channels do nothing.
        for (int n : {0, 5, -1}) {
            EXPECT_EQ(m->Port(n), nullptr);
            EXPECT_FALSE(m->IsOpen(n));
            EXPECT_FALSE(m->SendAsync(n, "x"));
            EXPECT_EQ(m->ChannelSettingsText(n), QString());
            EXPECT_FALSE(m->LoadChannel(n));
            m->SetChannelEnabled(n, true);
        }
        EXPECT_EQ(rig.states.size(), loaded.size());

        m->SetChannelEnabled(1, false);
        EXPECT_FALSE(m->IsOpen(1));
        m->SetChannelEnabled(1, true);
        EXPECT_TRUE(m->Port(1)->Connected());
    }
    // Destruction saves every channel with its open state.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const TAuxChannelSettings back = LoadAuxChannel(rig.store, n);
        EXPECT_EQ(back.Enabled, n == 1);
        EXPECT_EQ(back.Port, n == 1 ? ChannelOnePort : n);
        EXPECT_TRUE(rig.store.ValueExists(AuxChannelKey(n), "EventChar"));
    }
    EXPECT_EQ(LoadAuxChannel(rig.store, 1).Baud, 12);
    EXPECT_EQ(LoadAuxChannel(rig.store, 1).Parity, 2);
}

TEST(AuxChannels, StoredIndexesOutsideTheirListsOpenWithDefaults)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    rig.storeChannel(1, ChannelOnePort, true);
    const QString key = AuxChannelKey(1);
    rig.store.WriteByte(key, "Baud", 13);   // the user rate: none is stored, it would open at 0
    rig.store.WriteByte(key, "Parity", 9);
    rig.store.WriteByte(key, "StopBits", 7);
    rig.store.WriteByte(key, "RtsFlow", 200);
    rig.store.WriteByte(key, "DtrFlow", 3);
    auto m = rig.manager();
    ASSERT_TRUE(m->Port(1)->Connected()) << rig.hooks.messages.join('\n').toStdString();
    EXPECT_EQ(m->ChannelSettingsText(1), "COM7:9600,8,N,1");
    EXPECT_EQ(m->Port(1)->FlowControl.ControlRts, rtsEnable);
    EXPECT_EQ(m->Port(1)->FlowControl.ControlDtr, dtrEnable);
}

TEST(AuxChannels, ReceivedLinesReachTheLineHandlerStripped)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    rig.storeChannel(1, ChannelOnePort, true);
    auto m = rig.manager();
    ASSERT_TRUE(m->Port(1)->Connected());
    ASSERT_TRUE(pty.write(":ABC\nABC\n:abc:\n"));
    ASSERT_TRUE(pumpUntil([&] { return rig.lines.size() >= 2; }));
    // "ABC" came between the two and was dropped.
    const std::vector<std::pair<int, QString>> want = {{1, "ABC"}, {1, "abc:"}};
    EXPECT_EQ(rig.lines, want);

    // Without stripping every line passes as it came.
    m->StripFraming = false;
    rig.lines.clear();
    ASSERT_TRUE(pty.write("ABC\n"));
    ASSERT_TRUE(pumpUntil([&] { return !rig.lines.empty(); }));
    EXPECT_EQ(rig.lines.front().second, "ABC\n");
}

TEST(AuxChannels, SendAsyncTextsArriveWholeAndInOrder)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    rig.storeChannel(1, ChannelOnePort, true);
    auto m = rig.manager();
    ASSERT_TRUE(m->Port(1)->Connected());
    const QStringList texts = numberedTexts(100);
    QByteArray all;
    for (const QString& t : texts) {
        EXPECT_TRUE(m->SendAsync(1, t));   // returns at once, before the device read anything
        all += t.toLatin1();
    }
    ASSERT_TRUE(pty.waitForReceived(all.size(), TestSupport::DefaultPatienceMs));
    EXPECT_EQ(pty.received, all);

    // Nothing goes out on a closed channel.
    m->SetChannelEnabled(1, false);
    EXPECT_FALSE(m->SendAsync(1, "late\r\n"));
    EXPECT_EQ(m->Write(1, "late\r\n"), 0);
}

TEST(AuxChannels, AStalledChannelDropsTextsWholeAndRecovers)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    rig.storeChannel(1, ChannelOnePort, true);
    auto m = rig.manager();
    ASSERT_TRUE(m->Port(1)->Connected());
    TestSupport::LogCapture log;
    // The channel's own warnings (the port adds its own).
    const auto warnings = [&] { return log.warnings().filter(QStringLiteral("Aux channel 1")); };

    // A text longer than the queue's whole bound never goes, even to an idle device.
    const qsizetype bound = TChannelManager::OutputBound(*m->Port(1));
    EXPECT_FALSE(m->SendAsync(1, QString(bound + 1, QLatin1Char('L'))));
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().value(0).contains("longer than the output queue")) << warnings().join('\n').toStdString();

    pty.setReading(false);
    const QByteArray accepted = fillQueue(*m, 1);
    EXPECT_GE(accepted.size(), bound - 102);
    // Further texts are refused whole; one warning for the stall, not one per text.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(m->SendAsync(1, fillText("refused", i)));
    EXPECT_EQ(warnings().size(), 2);
    EXPECT_TRUE(warnings().value(1).contains("output queue full")) << warnings().join('\n').toStdString();

    pty.setReading(true);
    ASSERT_TRUE(pty.waitForReceived(accepted.size(), TestSupport::DefaultPatienceMs));
    EXPECT_EQ(pty.received, accepted);   // no refused text, no piece of one
    ASSERT_TRUE(pumpUntil([&] { return m->Port(1)->OutQueCount() == 0; }));
    EXPECT_TRUE(m->SendAsync(1, "tail\r\n"));
    ASSERT_TRUE(pty.waitForReceived(accepted.size() + 6));
    EXPECT_EQ(pty.received.mid(accepted.size()), "tail\r\n");
    // The recovery says how many went.
    EXPECT_TRUE(warnings().last().contains("sending again, 11 texts dropped")) << warnings().join('\n').toStdString();
}

TEST(AuxChannels, ClosingWithAFullQueueDropsWhatTheDeviceHasNotTaken)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "manager destroyed" : "channel closed");
        ChannelRig rig;
        TestSupport::PtyPair pty(ChannelOnePort);
        rig.storeChannel(1, ChannelOnePort, true);
        auto m = rig.manager();
        ASSERT_TRUE(m->Port(1)->Connected());
        pty.setReading(false);
        const QByteArray accepted = fillQueue(*m, 1);
        ASSERT_GT(m->Port(1)->OutQueCount(), 0u);
        if (destroy) {
            m.reset();
        } else {
            m->CloseChannel(1);
            EXPECT_FALSE(m->IsOpen(1));
            EXPECT_FALSE(m->SendAsync(1, "after\r\n"));
        }
        EXPECT_TRUE(LoadAuxChannel(rig.store, 1).Enabled);   // saved as it stood: open
        // A port of its own marks the end: the device gets what the terminal already held, a
        // head of what was sent, then the mark.
        TDcComPort mark;
        mark.SetPort(ChannelOnePort);
        mark.Open();
        ASSERT_TRUE(mark.Connected());
        ASSERT_EQ(mark.WriteStr("END\r\n"), 5);
        pty.setReading(true);
        ASSERT_TRUE(pumpUntil([&] { return pty.received.endsWith("END\r\n"); }));
        const QByteArray head = pty.received.chopped(5);
        EXPECT_LT(head.size(), accepted.size());
        EXPECT_TRUE(accepted.startsWith(head));
    }
}

TEST(AuxChannels, APortThatCannotOpenStaysClosed)
{
    ChannelRig rig;
    rig.storeChannel(2, 9, true);   // no device behind COM9
    auto m = rig.manager();
    EXPECT_EQ(rig.hooks.messages, QStringList{"Unable to open COM9:, No such file or directory "});
    EXPECT_FALSE(m->Port(2)->Connected());
    // Reported as failed; the port waits for its device, so the channel stays enabled.
    EXPECT_EQ(rig.states.at(1), (ChannelRig::State{2, true, true}));
    EXPECT_TRUE(m->Enabled(2));
    EXPECT_FALSE(m->SendAsync(2, "x\r\n"));
    m->SaveAllChannels();
    EXPECT_TRUE(LoadAuxChannel(rig.store, 2).Enabled);

    // The device comes: the channel opens by itself and sends.
    TestSupport::PtyPair pty(9);
    ASSERT_TRUE(pumpUntil([&] { return m->Port(2)->Connected(); }));
    EXPECT_TRUE(m->SendAsync(2, "x\r\n"));
    ASSERT_TRUE(pty.waitForReceived(3));
    EXPECT_EQ(rig.hooks.messages.size(), 1);   // said once
}

TEST(AuxChannels, ClicksAndMarkerDragsSendTheirReports)
{
    ChannelRig rig;
    TestSupport::PtyPair pty(ChannelOnePort);
    rig.storeChannel(1, ChannelOnePort, true);
    auto m = rig.manager();
    ASSERT_TRUE(m->Port(1)->Connected());
    m->SetAuxType(atCursor);

    // A 41-pixel picture at range 180: ten tenths a pixel, centre (20, 20), +Y up.
    TSonPlot plot;
    plot.BearMarkOn = false;
    plot.SetRangeRingsOn(false);
    plot.SetRangeCrossOn(false);
    plot.SetRangeLabelsOn(false);
    plot.SetClientSize(41, 41);
    plot.Loaded();
    plot.SetRange(180);
    TSonPlotCursorPicture picture(plot);
    TCursorReporter reporter(*m, picture);
    EXPECT_EQ(reporter.GrabbedMarker(), -1);
    plot.OnMouseDown = [&](TBasicSonPlot*, Qt::MouseButton b, int, int) { reporter.MouseDown(b); };
    const auto drag = [&](QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton) {
        plot.MouseDown(b, from.x(), from.y());
        plot.MouseMove(to.x(), to.y());
        plot.MouseUp(b, to.x(), to.y());
        reporter.MouseUp(b);
    };
    TMarkerManager& markers = plot.Markers();
    markers.SetMarkerPos(0, {-50, -50});   // A at pixel (15, 25)
    markers.SetMarkerPos(1, {50, 50});     // B at pixel (25, 15)
    markers.SetMarkerOn(0, true);
    markers.SetMarkerOn(1, true);

    // A release before any press reports nothing (no marker was grabbed).
    reporter.MouseUp(Qt::LeftButton);

    QByteArray want;
    const auto expectSent = [&](const char* line) {
        want += line;
        ASSERT_TRUE(pty.waitForReceived(want.size()));
        EXPECT_EQ(pty.received, want);
    };
    // A click on empty picture reports at the press: 12 m straight down.
    drag({20, 32}, {20, 32});
    expectSent("%M002D012200000IP+00120+01800IP+00000+00000\r\n");
    // B dragged to (100, 100): on release the cursor, and B - A = (150, 150): 212, 45 degrees.
    drag({25, 15}, {30, 10});
    expectSent("%M002D012200000IP+00141+00450IP+00212+00450\r\n");
    // A dragged to (-100, -100): B - A = (200, 200), and the bearing from B back to A.
    drag({15, 25}, {10, 30});
    expectSent("%M002D012200000IP+00141+02250IP+00283+02250\r\n");

    // Not sent: a button switched off, output type "Sonar Aux", a second release.
    drag({20, 32}, {20, 32}, Qt::RightButton);
    m->SetAuxType(atSonarAux);
    drag({20, 32}, {20, 32});
    m->SetAuxType(atAuxCursor);
    reporter.MouseUp(Qt::LeftButton);
    // A drag while the channel is closed goes nowhere, and its grab ends with the release.
    m->SetChannelEnabled(1, false);
    drag({30, 10}, {25, 15});
    m->SetChannelEnabled(1, true);
    ASSERT_TRUE(m->Port(1)->Connected());
    reporter.MouseUp(Qt::LeftButton);
    reporter.CursorMiddleOn = true;
    drag({20, 32}, {20, 32}, Qt::MiddleButton);
    expectSent("%M002D012200002IP+00120+01800IP+00000+00000\r\n");
}
