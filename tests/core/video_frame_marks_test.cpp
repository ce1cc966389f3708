// The video control node: frame marks logged through the exchange, numbered from 1 within a
// video file, and replayed marks reported back.

#include "core/con_exchange.h"
#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "platform/reg_tree.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace VideoFrameMarksTest {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

// Node written to the registry for the control and also given to the recording peer, so the peer's
// messages carry the control's own node.
constexpr TNodes VideoMarksNode = 99;
// Registry key the control reads its Node, Priority and AppClass from; activation needs it set, as
// the hook test shows.
const QString VideoMarksKey = QStringLiteral("Heads\\VideoControl");

std::vector<uint8_t> videoMarksBytes(const TConMsg& M)
{
    return {M.data(), M.data() + M.Length()};
}

// Every registry value and pointer is set before control.SetActive, since activation reads them.
struct VideoMarksConsole
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TRecordingLogger logger;
    // Both clock functions return constants, so the bytes of a mark never depend on when the test
    // runs.
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TRecordingNode peer{"peer", VideoMarksNode, 1};
    TRecordingNode console{"console", NodeConsole, 1};
    TConVideoControl control;

    explicit VideoMarksConsole(int Priority = 128)
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.WriteInteger(VideoMarksKey, QStringLiteral("Node"), VideoMarksNode);
        reg.WriteInteger(VideoMarksKey, QStringLiteral("Priority"), Priority);
        reg.WriteByte(VideoMarksKey, QStringLiteral("AppClass"), atVideo);
        ex.SetLogger(&logger);
        // With logging on, the exchange hands each message to the logger, which is where marks()
        // reads them.
        logger.logging = true;
        for (TRecordingNode* n : {&peer, &console}) {
            n->SetConnection(&ex);
            n->SetActive(true);
        }
        control.RegCtrl = &reg;
        control.Key = VideoMarksKey;
        control.TimeNow = &clock;
        control.SetConnection(&ex);
        control.SetActive(true);
    }
    // Deactivates the control before any member, including the exchange it is connected to, is
    // destroyed.
    ~VideoMarksConsole() { control.SetActive(false); }

    // Keeps only frame-index messages from the log and reads the frame number at FrameAt from
    // each, in logged order.
    std::vector<uint32_t> marks() const
    {
        std::vector<uint32_t> out;
        for (const TConMsg& m : logger.logged)
            if (m.MsgType() == mtVideoFrameIdx)
                out.push_back(m.view().u32(VideoFrameIdx::FrameAt));
        return out;
    }
};

TEST(VideoFrameMarks, MarksCountFromOneInEachFileAndReachOnlyTheLog)
{
    VideoMarksConsole c;
    ASSERT_TRUE(c.control.Active());
    EXPECT_EQ(c.control.Node(), VideoMarksNode);
    EXPECT_EQ(c.control.ConClass, atVideo);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c.control.LogVideoFrameIdx());
    EXPECT_EQ(c.marks(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(c.peer.Messages().size(), 0u) << "a mark goes to no node";
    EXPECT_EQ(c.console.Messages().size(), 0u);

    // The golden mark: the first of a file, on the fixed clock.
    c.control.RestartFrameCount();
    c.logger.Clear();
    ASSERT_TRUE(c.control.LogVideoFrameIdx());
    ASSERT_EQ(c.logger.logged.size(), 1u);
    EXPECT_EQ(videoMarksBytes(c.logger.logged[0]),
              (std::vector<uint8_t>{19, 0, 0x55, 0x55, 0x55, 0x55, 0x0d, 0x25, 0xe6, 0x40, VideoMarksNode, 255, 86,
                                    0x80, VideoMarksNode, 1, 0, 0, 0}));
    // Build alone gives a 19-byte mark, the length of the expected list above.
    EXPECT_EQ(VideoFrameIdx::Build(VideoMarksNode, 1, c.clock.Now()).view().Length(), 19);
}

TEST(VideoFrameMarks, NoMarkUnlessTheNodeMaySend)
{
    struct Case
    {
        const char* what;
        int priority;
        std::function<void(VideoMarksConsole&)> arrange;
    };
    // Each case breaks one condition for sending; the mark must then be refused and nothing
    // logged.
    const std::vector<Case> cases = {
        {"priority 0 is never master", 0, [](VideoMarksConsole&) {}},
        {"another object is master", 128, [](VideoMarksConsole& c) { c.peer.Priority = 200; c.peer.SetActive(false); c.peer.SetActive(true); }},
        {"a replay runs", 128, [](VideoMarksConsole& c) { c.logger.replaying = true; }},
        {"no exchange", 128, [](VideoMarksConsole& c) { c.control.SetActive(false); c.control.SetConnection(nullptr); }},
    };
    for (const Case& k : cases) {
        // Priority is written to the registry in the constructor, so each console is built with
        // its case's priority.
        VideoMarksConsole c(k.priority);
        k.arrange(c);
        EXPECT_FALSE(c.control.LogVideoFrameIdx()) << k.what;
        EXPECT_TRUE(c.marks().empty()) << k.what;
    }

    // Not logging: the exchange drops the mark (the node still counts it).
    VideoMarksConsole idle;
    idle.logger.logging = false;
    // Returns true because the node may send; the exchange then drops the mark since nothing is
    // logging.
    EXPECT_TRUE(idle.control.LogVideoFrameIdx());
    EXPECT_TRUE(idle.marks().empty());

    // Frames appended while another object was master still count: the next mark names its own
    // frame of the file.
    VideoMarksConsole c;
    // Raising the peer's priority and reactivating it makes the peer master, so the next two marks
    // are refused.
    c.peer.Priority = 200;
    c.peer.SetActive(false);
    c.peer.SetActive(true);
    EXPECT_FALSE(c.control.LogVideoFrameIdx());
    EXPECT_FALSE(c.control.LogVideoFrameIdx());
    c.peer.SetActive(false);
    EXPECT_TRUE(c.control.LogVideoFrameIdx());
    // The two refused calls still advanced the count, so the first mark logged names frame 3.
    EXPECT_EQ(c.marks(), std::vector<uint32_t>{3});
}

TEST(VideoFrameMarks, ReplayedMarkSetsTheFrameAndFiresOnce)
{
    VideoMarksConsole c;
    std::vector<uint32_t> seen;
    c.control.OnNewVideoFrame = [&](TConVideoControl* s) { seen.push_back(s->CurAVIFrame()); };

    const TConMsg mark = VideoFrameIdx::Build(VideoMarksNode, 1234, 0);
    // The peer sends a mark to this node as a replay would; the control takes the frame from it
    // and fires the handler once.
    c.ex.Send(&c.peer, VideoMarksNode, false, mark);
    EXPECT_EQ(seen, std::vector<uint32_t>{1234});
    EXPECT_EQ(c.control.GetRemoteProperty(QStringLiteral("CurAVIFrame")), QStringLiteral("1234"));

    // Shorter than a mark: ignored.
    TConMsg cut = TConMsg::copyOf(VideoFrameIdx::Build(VideoMarksNode, 77, 0).view());
    // One byte short of a mark: neither the frame nor the handler may change.
    cut.setLength(18);
    c.ex.Send(&c.peer, VideoMarksNode, false, cut);
    EXPECT_EQ(seen, std::vector<uint32_t>{1234});
    EXPECT_EQ(c.control.CurAVIFrame(), 1234u);
}

TEST(VideoFrameMarks, CommandsReachTheHookWithTheirSubType)
{
    struct Hooked : TConVideoControl
    {
        std::vector<int> subTypes;
        void HandleCommand(const TConMsgView&, uint8_t SubType) override { subTypes.push_back(SubType); }
    };
    Hooked h;
    TBasicConExchange ex;
    TRecordingNode peer{"peer", 7, 1};
    peer.SetConnection(&ex);
    peer.SetActive(true);
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteInteger(VideoMarksKey, QStringLiteral("Node"), 7);
    h.RegCtrl = &reg;
    h.SetConnection(&ex);
    h.SetActive(true);
    // Key is still empty, so SetActive leaves the node inactive until Key is set.
    EXPECT_FALSE(h.Active()) << "no key, no activation";
    h.Key = VideoMarksKey;
    h.SetActive(true);
    ASSERT_TRUE(h.Active());

    // Each command is 17 bytes with its sub-type in byte 15; the 15-byte message below has no byte
    // 15 and never reaches the hook.
    for (uint8_t sub : {1, 3}) {
        TConMsg m(17);
        m.setMsgType(mtVideoControlCommand);
        m.setTx(7);
        m.data()[15] = sub;
        ex.Send(&peer, 7, false, m);
    }
    TConMsg bare(15);   // no sub-type
    bare.setMsgType(mtVideoControlCommand);
    ex.Send(&peer, 7, false, bare);
    EXPECT_EQ(h.subTypes, (std::vector<int>{1, 3}));
    // Deactivates h while the exchange and peer, declared after it, still exist.
    h.SetActive(false);
}

} // namespace VideoFrameMarksTest
