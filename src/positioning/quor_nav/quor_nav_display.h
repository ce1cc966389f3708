#pragma once

// TQuorNavDisplay: where the positioning pane shows its fixes, apart from its read-outs. The
// 2-D window fills it with the PPI and the chart (TQuorNavPlotDisplay); another window may fill
// it with a world of its own. Each member says what the pane asks; a display without a PPI or a
// chart answers null or does nothing.

#include "positioning/quor_nav/nav_texts.h"
#include "sensors/mercator.h"

#include <QRgb>
#include <QString>

class TChartView;
class TMarkerManager;
class TRegistryCtrl;
class TSonPlotSettings;

class TQuorNavDisplay
{
public:
    virtual ~TQuorNavDisplay() = default;

    // --- the PPI ------------------------------------------------------------------------------
    // The snail's markers (tenths of a metre around the ship); null: no snail is drawn.
    virtual TMarkerManager* SnailMarkers() = 0;
    // The snail's length and whether older ship and sub markers stay shown.
    virtual int SnailPoints() const = 0;
    virtual bool ShipSnailOn() const = 0;
    virtual bool SubSnailOn() const = 0;
    virtual void SetSnailsOn(bool Ship, bool Sub) = 0;
    virtual void SetRange(int Metres) = 0;
    virtual void Rebuild() = 0;
    virtual void SetShipHeading(double Degrees) = 0;
    virtual void SetShipOn(bool On) = 0;
    virtual void SetShipOutline(const QuorNavTexts::TShipOutline& Outline) = 0;
    // The reference position (none: the picture has none) and heading.
    virtual void SetReference(bool Valid, const TLatLonRec& Pos, uint8_t Ellipsoid, bool Grid) = 0;
    virtual bool ReferenceValid() const = 0;
    virtual void SetReferenceHeading(double Degrees, bool Valid) = 0;
    virtual bool HeadingValid() const = 0;
    virtual void SetAutoRubberBand(bool On) = 0;
    // RGB of a palette entry of the PPI.
    virtual QRgb PaletteColour(int Entry) const = 0;
    // Its settings and popups (cursor, markers, display); null without a PPI.
    virtual TSonPlotSettings* PPISettings() = 0;
    virtual void LoadSettings(TRegistryCtrl* Reg, const QString& Key) = 0;
    virtual void SaveSettings(TRegistryCtrl* Reg, const QString& Key) = 0;
    virtual void RestorePopups(TRegistryCtrl* Reg, const QString& Key) = 0;
    // The grid position under the PPI's cursor, with its band and zone, and the two texts the
    // cursor read-out shows for it; false while the PPI has no reference (or no PPI).
    virtual bool PPICursorGrid(TGridPosRec& /*Grid*/, QString& /*Text1*/, QString& /*Text2*/) const { return false; }

    // --- the chart ----------------------------------------------------------------------------
    virtual TChartView* Chart() = 0;   // null: none
};
