#pragma once

// TNavToolWindows: the single-sonar window's position inputs and their tool windows, apart from
// the widgets. Lines of the navigation source (the aux-device node) are parsed as "MPG"
// sentences and shown in the course, depth and speed read-outs that are open; a sentence that
// fails a check changes none. The tools menu toggles the three read-outs and the GPS window;
// their positions, visibility and the read-outs' sizes are the window's settings.

#include "pellix/nav_sentence/nav_processor.h"
#include "pellix/nav_sentence/nav_readout.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>

namespace Pellix {

// The four tools-menu entries: "&GPS Input" and the "Nav Input" sub-menu's three.
enum class TNavTool { GPS, Course, Depth, Speed };
constexpr int NavToolCount = 4;
constexpr int NavReadoutCount = 3;

// The read-out a tool shows (GPS: none, so Course is returned and must not be used).
TNavReadout ReadoutOf(TNavTool Tool);
TNavTool ToolOf(TNavReadout Readout);

// The window's values of each tool ("GPSFormPosn", "NavCourseFormVisible" ...).
const char* NavToolPosnName(TNavTool Tool);
const char* NavToolVisibleName(TNavTool Tool);

// The generic data kind of a line from the navigation source's port.
constexpr uint16_t NavLineGenType = 8;

struct TNavToolSettings
{
    std::array<QPoint, NavToolCount> Posn{QPoint(0, 20), QPoint(0, 20), QPoint(0, 20), QPoint(0, 20)};
    std::array<bool, NavToolCount> Visible{};
    // Course, depth, speed (TNavReadout order): 0 Small, 1 Medium, 2 Large; others a size of their own.
    std::array<int, NavReadoutCount> Size{1, 1, 1};
};

class TNavToolWindowsView
{
public:
    virtual ~TNavToolWindowsView() = default;
    virtual bool NavToolVisible(TNavTool Tool) const = 0;
    // Made, placed at *Posn and shown; the window keeps *Posn (and, for a read-out, *Size) up to
    // date while it lives.
    virtual void OpenNavTool(TNavTool Tool, QPoint* Posn, int* Size) = 0;
    virtual void ReleaseNavTool(TNavTool Tool) = 0;
    // The open read-out's panel text, in the window-text colour.
    virtual void ShowNavText(TNavReadout Readout, const QString& Text) = 0;
};

class TNavToolWindows
{
public:
    explicit TNavToolWindows(TNavToolWindowsView& View);

    // Sizes and positions taken, then each window that was visible opened (at its stored size).
    void LoadToolWindows(const TNavToolSettings& Stored);
    // Positions, sizes and which windows show now.
    TNavToolSettings SaveToolWindows() const;

    // A menu entry: opens the window at its position, or releases it when it shows.
    void Toggle(TNavTool Tool);
    // Before the tools menu opens: each entry is down exactly when its window shows.
    bool Checked(TNavTool Tool) const { return view.NavToolVisible(Tool); }

    int DisplaySize(TNavReadout Readout) const { return settings.Size[size_t(Readout)]; }

    // A line of the navigation source's port (generic data of kind 8; other kinds are not its).
    void NavGenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType);
    // An aux text for the navigation source's node.
    void NavAux(const QString& Text);
    // One sentence: parsed, and when any value is valid each open read-out whose value is shows it.
    void NavLine(const QString& Line);

    const TNavProcessor& Processor() const { return processor; }

private:
    TNavToolWindowsView& view;
    TNavProcessor processor;
    TNavToolSettings settings;
};

}  // namespace Pellix
