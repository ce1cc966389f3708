#include "core/con_video_control.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

#include <QPointer>

TConMsg VideoFrameIdx::Build(TNodes Node, uint32_t Frame, TDateTime Time)
{
    TConMsg m(Size);
    m.setTime(Time);
    m.setTx(Node);
    m.setRx(NodeConsole);
    m.setMsgType(mtVideoFrameIdx);
    m.data()[ConMsgOffset::Seq] = SeqSingle;
    m.data()[ConMsgOffset::Node] = Node;
    LE::put32(m.data() + FrameAt, Frame);
    return m;
}

TConVideoControl::TConVideoControl(QObject* owner) : TConNode(owner)
{
    ConClass = atVideo;
}

TConVideoControl::~TConVideoControl()
{
    SetActive(false);
}

void TConVideoControl::SetActive(bool Value)
{
    if (Value && !Active())
        Ready = LoadSettings();
    TConNode::SetActive(Value);
}

bool TConVideoControl::LoadSettings()
{
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    ReadNodeKey(reg, {QString(), 0, 0, atSonar, 0});
    return true;
}

void TConVideoControl::Write(const TConMsgView& Msg)
{
    QPointer<TConVideoControl> self(this);
    switch (Msg.MsgType()) {
    case mtVideoControlCommand:
        if (Msg.has(ConMsgOffset::Payload, 1))
            HandleCommand(Msg, Msg.u8(ConMsgOffset::Payload));
        break;
    case mtVideoFrameIdx:
        // A short mark names no frame.
        if (Msg.Length() >= VideoFrameIdx::Size) {
            curAVIFrame = Msg.u32(VideoFrameIdx::FrameAt);
            if (OnNewVideoFrame)
                OnNewVideoFrame(this);
        } else {
            DebugOut("Video frame mark of %d bytes ignored", int(Msg.Length()));
        }
        break;
    default:
        break;
    }
    if (self)
        TConNode::Write(Msg);
}

void TConVideoControl::HandleCommand(const TConMsgView&, uint8_t) {}

bool TConVideoControl::LogVideoFrameIdx()
{
    // Every appended frame counts, logged or not, so a later mark still names its own frame.
    const uint32_t frame = ++frameCount;
    TBasicConExchange* ex = Connection();
    if (!ex || !CanSend() || !ex->GetMaster(Node()))
        return false;
    const TConMsg m = VideoFrameIdx::Build(Node(), frame, GetNow());
    ex->LogMsg(m.view());
    return true;
}
