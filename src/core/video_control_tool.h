#pragma once

// What the video control node drives of the live video tool: the shell adapts its video tool
// to this, so core needs no camera or multimedia code.

class TVideoControlTool
{
public:
    virtual ~TVideoControlTool() = default;

    virtual void Stop() = 0;
    virtual void RenderPreview() = 0;
    virtual void Run() = 0;
    virtual void SetVisible(bool Value) = 0;
};
