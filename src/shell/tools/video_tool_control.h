#pragma once

// The video tool as the video control node drives it. Holds the tool weakly: a tool that went
// first leaves the node's calls doing nothing.

#include "core/video_control_tool.h"

#include <QPointer>

class TVideoTool;

class TVideoToolControl : public TVideoControlTool
{
public:
    explicit TVideoToolControl(TVideoTool* Tool);
    ~TVideoToolControl() override;

    void Stop() override;
    void RenderPreview() override;
    void Run() override;
    void SetVisible(bool Value) override;

private:
    QPointer<TVideoTool> tool;
};
