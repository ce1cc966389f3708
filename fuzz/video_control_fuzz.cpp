// Messages for the video control node, with frame marks logged in between: a replayed mark
// sets the frame it names only when it is whole; commands load scenes, switch to video and walk
// command lists on a recording world and video tool, which never see an index outside their
// counts, nor any call for a message that is not a command; the marks logged are whole and
// numbered one after another.

#include "core/con_exchange.h"
#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "support/recording_logger.h"
#include "support/recording_video_world.h"

#include <QCoreApplication>

namespace {

struct VideoControlRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TestSupport::TRecordingLogger logger;

    VideoControlRig()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.WriteInteger(QStringLiteral("Heads\\VideoControl"), QStringLiteral("Node"), 241);
        reg.WriteInteger(QStringLiteral("Heads\\VideoControl"), QStringLiteral("Priority"), 128);
        ex.SetLogger(&logger);
        logger.logging = true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static VideoControlRig* rig = new VideoControlRig;
    rig->logger.Clear();

    Fuzz::Input in(data, size);
    // The high bit leaves the world out (the Video pane's case); the rest restarts the count.
    const uint8_t options = in.u8();
    const int restartEvery = options & 0x7F;

    TestSupport::TRecordingVideoWorld world;
    world.Refused = {QStringLiteral("../x.ini")};
    TestSupport::TRecordingVideoTool tool;
    TConVideoControl control;
    if (!(options & 0x80))
        control.SetWorld(&world);
    control.SetVideoTool(&tool);
    control.RegCtrl = &rig->reg;
    control.Key = QStringLiteral("Heads\\VideoControl");
    control.SetConnection(&rig->ex);
    control.SetActive(true);
    FUZZ_CHECK(control.Active());

    int n = 0;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        const uint32_t before = control.CurAVIFrame();
        const qsizetype worldCalls = world.calls.size(), toolCalls = tool.calls.size();
        const bool wasInitialized = world.Initialized();
        control.Write(v);
        if (v.valid() && v.MsgType() == mtVideoFrameIdx)
            FUZZ_CHECK(control.CurAVIFrame() == (v.Length() >= VideoFrameIdx::Size ? v.u32(VideoFrameIdx::FrameAt) : before));
        else
            FUZZ_CHECK(control.CurAVIFrame() == before);

        FUZZ_CHECK(world.outOfRange == 0);
        const uint8_t subType = v.valid() && v.MsgType() == mtVideoControlCommand ? v.u8(15) : 0;
        const bool load = subType == VideoControlCommand::stLoadSimulation && v.Length() > 16;
        const bool commands = subType == VideoControlCommand::stWorldCommands && wasInitialized;
        if (!load && subType != VideoControlCommand::stLoadVideo)
            FUZZ_CHECK(tool.calls.size() == toolCalls);
        if (!load && subType != VideoControlCommand::stLoadVideo && !commands)
            FUZZ_CHECK(world.calls.size() == worldCalls && world.Initialized() == wasInitialized);
        // A running scene is never replaced by a load.
        if (load && wasInitialized)
            FUZZ_CHECK(world.calls.size() == worldCalls);

        if (restartEvery && ++n % restartEvery == 0)
            control.RestartFrameCount();
        control.LogVideoFrameIdx();
    });
    // Notices for loads without a world are told after the deliveries.
    QCoreApplication::sendPostedEvents();

    uint32_t last = 0;
    for (const TConMsg& m : rig->logger.logged) {
        const TConMsgView v = m.view();
        FUZZ_CHECK(v.Length() == VideoFrameIdx::Size && v.MsgType() == mtVideoFrameIdx && v.Tx() == 241);
        const uint32_t frame = v.u32(VideoFrameIdx::FrameAt);
        FUZZ_CHECK(frame == last + 1 || frame == 1);
        last = frame;
    }
    control.SetActive(false);
    return 0;
}
