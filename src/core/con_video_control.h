#pragma once

// TConVideoControl: the node object that marks recorded video frames in the log. Each frame a
// video pane appends to its AVI file gets one mtVideoFrameIdx mark, numbered from 1 within the
// file (the counter restarts with every new file); a replayed mark sets CurAVIFrame and raises
// OnNewVideoFrame. Video control commands (mtVideoControlCommand) go to HandleCommand, which the
// simulator's node fills in.

#include "core/con_node.h"

#include <cstdint>
#include <functional>

namespace VideoFrameIdx {
constexpr int Size = 19, FrameAt = 15;
// The mark of frame Frame sent by Node, stamped Time.
TConMsg Build(TNodes Node, uint32_t Frame, TDateTime Time);
} // namespace VideoFrameIdx

class TConVideoControl : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(quint32 CurAVIFrame READ CurAVIFrame)
public:
    using TEvent = std::function<void(TConVideoControl* Sender)>;

    explicit TConVideoControl(QObject* owner = nullptr);
    ~TConVideoControl() override;

    // Activating reads the settings first; without a store or key it stays inactive.
    void SetActive(bool Value) override;
    // "Location", "Node", "Priority", "AppClass", "RemoteConnectType" under Key.
    virtual bool LoadSettings();
    void Write(const TConMsgView& Msg) override;

    // Counts the frame just appended and logs its mark (through the exchange, so only while
    // logging) when this object may send and its node has a master; whether it did.
    bool LogVideoFrameIdx();
    // The next mark carries 1 again (a new video file).
    void RestartFrameCount() { frameCount = 0; }
    uint32_t FrameCount() const { return frameCount; }   // the last mark's number
    uint32_t CurAVIFrame() const { return curAVIFrame; }

    TEvent OnNewVideoFrame;

protected:
    // A video control command (sub-type at byte 15); nothing here.
    virtual void HandleCommand(const TConMsgView& Msg, uint8_t SubType);

private:
    uint32_t frameCount = 0;
    uint32_t curAVIFrame = 0;
};
