/*
 * Keeps the four tool windows' positions, visibility and read-out sizes, and passes navigation
 * lines to the read-outs through the view. Toggle opens a window with pointers into the stored
 * settings, so the open window updates them itself. LoadToolWindows and SaveToolWindows move those
 * settings in and out. NavLine parses each line and sends one text to every open read-out whose
 * value is valid.
 */
#include "pellix/nav_sentence/nav_tool_windows.h"

namespace Pellix {

namespace {

struct TToolNames {
    const char* Posn;
    const char* Visible;
};

// The rows are indexed by the TNavTool value, so they must stay in the order GPS, Course, Depth,
// Speed.
constexpr std::array<TToolNames, NavToolCount> ToolNames{{
    {"GPSFormPosn", "GPSFormVisible"},
    {"NavCourseFormPosn", "NavCourseFormVisible"},
    {"NavDepthFormPosn", "NavDepthFormVisible"},
    {"NavSpeedFormPosn", "NavSpeedFormVisible"},
}};

// The read-outs are refreshed in this order.
constexpr std::array<TNavReadout, NavReadoutCount> ReadoutOrder{TNavReadout::Course, TNavReadout::Depth,
                                                           TNavReadout::Speed};

}  // namespace

TNavReadout ReadoutOf(TNavTool Tool)
{
    switch (Tool) {
    case TNavTool::Depth:
        return TNavReadout::Depth;
    case TNavTool::Speed:
        return TNavReadout::Speed;
    // GPS has no read-out and falls through to Course.
    default:
        return TNavReadout::Course;
    }
}

TNavTool ToolOf(TNavReadout Readout)
{
    switch (Readout) {
    case TNavReadout::Depth:
        return TNavTool::Depth;
    case TNavReadout::Speed:
        return TNavTool::Speed;
    default:
        return TNavTool::Course;
    }
}

const char* NavToolPosnName(TNavTool Tool)
{
    return ToolNames[size_t(Tool)].Posn;
}

const char* NavToolVisibleName(TNavTool Tool)
{
    return ToolNames[size_t(Tool)].Visible;
}

TNavToolWindows::TNavToolWindows(TNavToolWindowsView& View) : view(View)
{
}

void TNavToolWindows::LoadToolWindows(const TNavToolSettings& Stored)
{
    // The sizes first, so a window opened here shows at its own.
    settings.Posn = Stored.Posn;
    settings.Size = Stored.Size;
    for (int i = 0; i < NavToolCount; ++i) {
        const auto tool = TNavTool(i);
        // An open window is released first, so that Toggle below opens a fresh one rather than
        // closing it.
        if (view.NavToolVisible(tool))
            view.ReleaseNavTool(tool);
        if (Stored.Visible[size_t(i)])
            Toggle(tool);
    }
}

TNavToolSettings TNavToolWindows::SaveToolWindows() const
{
    TNavToolSettings out = settings;
    for (int i = 0; i < NavToolCount; ++i)
        out.Visible[size_t(i)] = view.NavToolVisible(TNavTool(i));
    return out;
}

void TNavToolWindows::Toggle(TNavTool Tool)
{
    if (view.NavToolVisible(Tool)) {
        view.ReleaseNavTool(Tool);
        return;
    }
    // The read-out size is indexed through ReadoutOf; GPS gets no size pointer. The pointers stay
    // valid only while this object lives.
    int* size = Tool == TNavTool::GPS ? nullptr : &settings.Size[size_t(ReadoutOf(Tool))];
    view.OpenNavTool(Tool, &settings.Posn[size_t(Tool)], size);
}

void TNavToolWindows::NavGenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType)
{
    // Other data kinds and a null buffer are ignored; Latin-1 maps each byte to one character.
    if (GenType != NavLineGenType || !Data)
        return;
    NavLine(QString::fromLatin1(reinterpret_cast<const char*>(Data), Len));
}

void TNavToolWindows::NavAux(const QString& Text)
{
    NavLine(Text);
}

void TNavToolWindows::NavLine(const QString& Line)
{
    processor.ParseNavSentence(Line);
    const TNavDataRec& data = processor.Data();
    // Zero flags means a failed check or no valid value, so no read-out changes.
    if (data.Flags == 0)
        return;
    for (TNavReadout r : ReadoutOrder) {
        if (!view.NavToolVisible(ToolOf(r)))
            continue;
        if (const std::optional<QString> text = NavReadoutText(r, data))
            view.ShowNavText(r, *text);
    }
}

}  // namespace Pellix
