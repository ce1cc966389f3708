/*
 * Adapts the positioning display interface onto a sonar plot and its settings object by forwarding
 * each call to one or the other. Snail switches, snail length and settings persistence go to the
 * settings object. Range, ship drawing, reference position, palette and cursor read-outs go to the
 * plot. Only heading validity is kept here alone; the auto rubber band flag is stored here and
 * also set on the plot. Neither the plot nor the settings is owned, so both must outlive this
 * object.
 */
#include "positioning/quor_nav/quor_nav_plot_display.h"

#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "widgets/v4_bitmap.h"

#include <QPoint>

#include <algorithm>

TQuorNavPlotDisplay::TQuorNavPlotDisplay(TSonPlot& Plot, TSonPlotSettings& Settings, TChartView* Chart)
    : plot(Plot), settings(Settings), chart(Chart)
{
}

TMarkerManager* TQuorNavPlotDisplay::SnailMarkers()
{
    return &plot.Markers();
}

int TQuorNavPlotDisplay::SnailPoints() const
{
    return settings.SnailPoints();
}

bool TQuorNavPlotDisplay::ShipSnailOn() const
{
    return settings.ShipSnailOn;
}

bool TQuorNavPlotDisplay::SubSnailOn() const
{
    return settings.SubSnailOn;
}

void TQuorNavPlotDisplay::SetSnailsOn(bool Ship, bool Sub)
{
    settings.ShipSnailOn = Ship;
    settings.SubSnailOn = Sub;
}

void TQuorNavPlotDisplay::SetRange(int Metres)
{
    // The plot is given ten times the metres, so a range of 50 becomes 500.
    plot.SetRange(Metres * 10);
}

void TQuorNavPlotDisplay::Rebuild()
{
    plot.Rebuild(false);
}

void TQuorNavPlotDisplay::SetShipHeading(double Degrees)
{
    // The plot takes a float, so the double heading is narrowed here.
    plot.SetShipHeading(float(Degrees));
}

void TQuorNavPlotDisplay::SetShipOn(bool On)
{
    plot.SetShipOn(On);
}

void TQuorNavPlotDisplay::SetShipOutline(const QuorNavTexts::TShipOutline& Outline)
{
    // The heading is set to 0 whenever a new outline arrives, so a heading from earlier does not
    // carry over to the new outline.
    plot.SetShipHeading(0);
    // Negative sizes become 0 before the unsigned cast, so a length of -5 gives 0 rather than
    // wrapping to a huge value.
    plot.SetShipLength(uint32_t(std::max(Outline.Length, 0)));
    plot.SetShipWidth(uint32_t(std::max(Outline.Width, 0)));
    // The centre is passed signed and unclamped, unlike the sizes.
    plot.SetShipCentre(QPoint(Outline.CentreX, Outline.CentreY));
    plot.SetShipBow(uint32_t(std::max(Outline.Bow, 0)));
}

void TQuorNavPlotDisplay::SetReference(bool Valid, const TLatLonRec& Pos, uint8_t Ellipsoid, bool Grid)
{
    plot.ReferencePos.Valid = Valid;
    // Enabled always follows Valid, so an invalid reference is also disabled.
    plot.ReferencePos.Enabled = Valid;
    plot.ReferencePos.Position = Pos;
    plot.ReferencePos.Ellipsoid = Ellipsoid;
    // The datum is 1 for grid and 0 otherwise.
    plot.ReferencePos.Datum = Grid ? 1 : 0;
}

bool TQuorNavPlotDisplay::ReferenceValid() const
{
    return plot.ReferencePos.Valid;
}

void TQuorNavPlotDisplay::SetReferenceHeading(double Degrees, bool Valid)
{
    plot.ReferencePos.Heading = Degrees;
    // Validity is kept here, not on the plot, and the heading is stored on the plot even when it
    // is marked invalid.
    headingValid = Valid;
}

bool TQuorNavPlotDisplay::HeadingValid() const
{
    return headingValid;
}

void TQuorNavPlotDisplay::SetAutoRubberBand(bool On)
{
    autoRubberBand = On;
    plot.AutoRubberBand = On;
}

QRgb TQuorNavPlotDisplay::PaletteColour(int Entry) const
{
    // Only entries 0 to 255 index the palette; any other entry answers 0 without touching it.
    if (Entry < 0 || Entry > 255)
        return 0;
    return PaletteRgb(plot.Palette()[size_t(Entry)]);
}

void TQuorNavPlotDisplay::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    settings.LoadSettings(Reg, Key);
}

void TQuorNavPlotDisplay::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    settings.SaveSettings(Reg, Key);
}

void TQuorNavPlotDisplay::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    settings.RestorePopups(Reg, Key);
}

bool TQuorNavPlotDisplay::PPICursorGrid(TGridPosRec& Grid, QString& Text1, QString& Text2) const
{
    // When the plot has no cursor grid, the method answers false and leaves both texts unchanged.
    if (!plot.GetCursorGrid(Grid))
        return false;
    // The easting and northing the call fills are discarded; only the two texts reach the caller.
    double e = 0, n = 0;
    plot.GetCursorPosition(Text1, Text2, true, e, n);
    return true;
}
