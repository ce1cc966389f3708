/*
 * Builds the four option lists from the same tables the filter uses, so a list position equals the
 * stored index. Each control change becomes a copy of the altimeter's current settings with one
 * field replaced, stored through SetSettings. An index outside its list, such as -1 from a combo
 * box with no selection, is ignored.
 */
#include "pellix/altimeter/alt_options.h"

#include "pellix/altimeter/altimeter.h"

namespace Pellix {

namespace {

bool inList(int Index, int Count)
{
    return Index >= 0 && Index < Count;
}

}  // namespace

QStringList GatingItems()
{
    QStringList items;
    for (int i = 0; i < GatingCount; ++i)
        items << QStringLiteral("%1%").arg(GatingPercent(i));
    return items;
}

QStringList HoldItems()
{
    QStringList items;
    for (int i = 0; i < HoldCount; ++i)
        items << QString::number(HoldSamples(i));
    return items;
}

QStringList AveragingItems()
{
    QStringList items;
    for (int i = 0; i < AveragingCount; ++i)
        items << QString::number(AveragingSamples(i));
    return items;
}

QStringList LedColourItems()
{
    QStringList items;
    for (int i = 0; i < LedColourCount; ++i)
        items << LedColourName(i);
    return items;
}

TAltOptions::TAltOptions(TAltOptionsView& View, TAltimeter& Altimeter) : view(View), altimeter(Altimeter)
{
}

void TAltOptions::Start()
{
    const TAltSettings& s = altimeter.Settings();
    view.ShowAltOptions(s);
    // Follows the same rule as HoldChanged: gating is editable only while the hold index is not 0.
    view.SetGatingEnabled(s.Hold != 0);
}

void TAltOptions::GatingChanged(int Index)
{
    if (!inList(Index, GatingCount))
        return;
    // Works from a copy so the other settings keep their current values.
    TAltSettings s = altimeter.Settings();
    s.Gating = Index;
    apply(s);
}

void TAltOptions::HoldChanged(int Index)
{
    if (!inList(Index, HoldCount))
        return;
    TAltSettings s = altimeter.Settings();
    s.Hold = Index;
    apply(s);
    // Called after the store so the enabled state follows the hold value just applied.
    view.SetGatingEnabled(Index != 0);
}

void TAltOptions::AveragingChanged(int Index)
{
    if (!inList(Index, AveragingCount))
        return;
    TAltSettings s = altimeter.Settings();
    s.Averaging = Index;
    apply(s);
}

void TAltOptions::LedColourChanged(int Index)
{
    if (!inList(Index, LedColourCount))
        return;
    TAltSettings s = altimeter.Settings();
    s.LedColour = Index;
    apply(s);
}

void TAltOptions::LedEnabledChanged(bool Enabled)
{
    TAltSettings s = altimeter.Settings();
    s.LedEnabled = Enabled;
    apply(s);
}

void TAltOptions::apply(const TAltSettings& S)
{
    // SetSettings checks the indexes and refreshes the display at once.
    altimeter.SetSettings(S);
}

}  // namespace Pellix
