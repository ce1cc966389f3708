#include "shell/tools/video_tool_control.h"

#include "shell/tools/video_tool.h"

TVideoToolControl::TVideoToolControl(TVideoTool* Tool) : tool(Tool) {}

TVideoToolControl::~TVideoToolControl() = default;

void TVideoToolControl::Stop()
{
    if (tool)
        tool->Stop();
}

void TVideoToolControl::RenderPreview()
{
    // A tool without a device says so in its status; the node has nothing to add.
    if (tool)
        tool->RenderPreview();
}

void TVideoToolControl::Run()
{
    if (tool)
        tool->Run();
}

void TVideoToolControl::SetVisible(bool Value)
{
    if (tool)
        tool->setVisible(Value);
}
