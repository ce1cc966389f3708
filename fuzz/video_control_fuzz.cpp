// Messages for the video control node, with frame marks logged in between: a replayed mark
// sets the frame it names only when it is whole, commands reach the hook with their sub-type,
// and the marks logged are whole and numbered one after another.

#include "core/con_exchange.h"
#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "support/recording_logger.h"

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

struct VideoControlHooked : TConVideoControl
{
    int commands = 0;
    void HandleCommand(const TConMsgView& Msg, uint8_t SubType) override
    {
        FUZZ_CHECK(Msg.Length() > 15 && SubType == Msg.u8(15));
        ++commands;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static VideoControlRig* rig = new VideoControlRig;
    rig->logger.Clear();

    VideoControlHooked control;
    control.RegCtrl = &rig->reg;
    control.Key = QStringLiteral("Heads\\VideoControl");
    control.SetConnection(&rig->ex);
    control.SetActive(true);
    FUZZ_CHECK(control.Active());

    Fuzz::Input in(data, size);
    const int restartEvery = in.u8();
    int n = 0;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        const uint32_t before = control.CurAVIFrame();
        control.Write(v);
        if (v.valid() && v.MsgType() == mtVideoFrameIdx)
            FUZZ_CHECK(control.CurAVIFrame() == (v.Length() >= VideoFrameIdx::Size ? v.u32(VideoFrameIdx::FrameAt) : before));
        else
            FUZZ_CHECK(control.CurAVIFrame() == before);
        if (restartEvery && ++n % restartEvery == 0)
            control.RestartFrameCount();
        control.LogVideoFrameIdx();
    });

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
