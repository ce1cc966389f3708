#pragma once

// TConVideoControl: the node object that marks recorded video frames in the log. Each frame a
// video pane appends to its AVI file gets one mtVideoFrameIdx mark, numbered from 1 within the
// file (the counter restarts with every new file); a replayed mark sets CurAVIFrame and raises
// OnNewVideoFrame. Video control commands (mtVideoControlCommand) load a simulator scene, switch
// back to live video or drive the scene, through the world and video tool a pane links in.

#include "core/con_node.h"
#include "core/video_control_tool.h"
#include "core/video_control_world.h"

#include <cstdint>
#include <functional>

namespace VideoFrameIdx {
constexpr int Size = 19, FrameAt = 15;
// The mark of frame Frame sent by Node, stamped Time.
TConMsg Build(TNodes Node, uint32_t Frame, TDateTime Time);
} // namespace VideoFrameIdx

namespace VideoControlCommand {
enum TSubType : uint8_t { stLoadSimulation = 1, stLoadVideo = 2, stWorldCommands = 3 };
constexpr int SubTypeAt = 15, DataAt = 16;
constexpr int MaxCode = 8;
// Bytes after the code byte, codes 0..MaxCode.
int DataSize(uint8_t Code);
} // namespace VideoControlCommand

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

    // Not owned: whoever links them unlinks them before they go. Either may be absent (the
    // Video pane has no world).
    void SetWorld(TVideoControlWorld* Value) { world = Value; }
    TVideoControlWorld* World() const { return world; }
    void SetVideoTool(TVideoControlTool* Value) { videoTool = Value; }
    TVideoControlTool* VideoTool() const { return videoTool; }

    // The scene name of the last load request, and what became of it.
    QString SimulationFile() const { return simulationFile; }
    QString SimulationStatus() const { return simulationStatus; }

    TEvent OnNewVideoFrame;
    TEvent OnLoadVideo;
    TEvent OnLoadSimulation;

protected:
    // A video control command (sub-type at byte 15): load a scene, load video or walk a
    // command list; other sub-types change nothing.
    virtual void HandleCommand(const TConMsgView& Msg, uint8_t SubType);
    void LoadSimulation(const TConMsgView& Msg);
    void LoadVideo();
    void ProcessWorldCommands(const TConMsgView& Msg);

private:
    TVideoControlWorld* world = nullptr;
    TVideoControlTool* videoTool = nullptr;
    QString simulationFile;
    QString simulationStatus;
    bool noticePending = false;
    uint32_t frameCount = 0;
    uint32_t curAVIFrame = 0;
};
