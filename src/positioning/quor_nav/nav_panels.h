#pragma once

// Small rules of the positioning window's panels: their colours by display, the groups'
// minimise toggle, and which speed of sound the VOS edit shows.

#include <QRgb>
#include <QString>

namespace QuorNavPanels {

// Background and text of the read-out panels: the chart group's with the chart shown, else
// palette entries 5 and 4 of the PPI.
struct TPanelColours
{
    QRgb Background = 0, Text = 0;
};
TPanelColours PanelColours(bool ChartShown, QRgb ChartBackground, QRgb ChartText, QRgb Palette5, QRgb Palette4);

// A group's height and alignment. Tag > 0 toggles the height between 16 and Tag; Tag < 0 toggles
// between client-aligned and top-aligned with height |Tag|; Tag 0 does nothing.
struct TGroupSize
{
    int Tag = 0;
    int Height = 0;
    bool ClientAligned = false;
};
constexpr int MinimisedHeight = 16;
TGroupSize ToggleGroup(const TGroupSize& G);
bool IsMinimised(const TGroupSize& G);

// The VOS edit's range.
constexpr double MinVOS = 1400, MaxVOS = 1600;
bool VOSInRange(double V);
// What the edit shows: with "Job m/s" the job's VOS when within range, else the global VOS.
double ShownVOS(bool JobChecked, double JobVOS, double GlobalVOS);
// "Job Velocity of Sound" with "Job m/s", else "System Velocity of Sound".
QString VOSCaption(bool JobChecked);

} // namespace QuorNavPanels
