/*
 * Pure helpers that pick panel colours, toggle group minimising and choose the speed of sound
 * shown.
 */
#include "positioning/quor_nav/nav_panels.h"

#include <cstdlib>

namespace QuorNavPanels {

TPanelColours PanelColours(bool ChartShown, QRgb ChartBackground, QRgb ChartText, QRgb Palette5, QRgb Palette4)
{
    return ChartShown ? TPanelColours{ChartBackground, ChartText} : TPanelColours{Palette5, Palette4};
}

TGroupSize ToggleGroup(const TGroupSize& G)
{
    TGroupSize r = G;
    if (G.Tag > 0) {
        // With Tag 80, height 80 becomes 16 and any other height becomes 80.
        r.Height = G.Height == G.Tag ? MinimisedHeight : G.Tag;
    } else if (G.Tag < 0) {
        // With Tag -60, the first toggle only client-aligns; the next one drops that alignment and
        // sets height 60.
        if (!G.ClientAligned) {
            r.ClientAligned = true;
        } else {
            r.ClientAligned = false;
            r.Height = std::abs(G.Tag);
        }
    }
    return r;
}

bool IsMinimised(const TGroupSize& G)
{
    // With Tag 80 and Height 80 this gives true; Tag 0 always gives false.
    return G.Tag != 0 && std::abs(G.Tag) == G.Height;
}

bool VOSInRange(double V)
{
    return V >= MinVOS && V <= MaxVOS;
}

double ShownVOS(bool JobChecked, double JobVOS, double GlobalVOS)
{
    // Job VOS 1700 with Job checked falls outside 1400..1600, so the global VOS shows.
    return JobChecked && VOSInRange(JobVOS) ? JobVOS : GlobalVOS;
}

QString VOSCaption(bool JobChecked)
{
    return JobChecked ? QStringLiteral("Job Velocity of Sound") : QStringLiteral("System Velocity of Sound");
}

} // namespace QuorNavPanels
