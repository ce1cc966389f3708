#pragma once

// TPellixNavDisplay: the chart world as the positioning pane's display. The world has no PPI
// picture, no 2-D chart and no snail markers of the pane's kind: the pane's PPI calls reach the
// world's PPI overlay where they have a meaning there (range, ship outline on or off) and do
// nothing otherwise.
//
// The window's own steps that change the world's state (its scene load, scale, chart, switches and
// the bodies shown) go through here too, so that their order can be followed; reading the world
// (mobiles, geometry, display record) goes to the world itself.

#include "positioning/quor_nav/quor_nav_display.h"

#include <cstdint>
#include <functional>

class TCN_D3DWorldModel;
class TQUORNAVCalcProcessor;
struct TNavMapInfo;

class TPellixNavDisplay : public TQuorNavDisplay
{
public:
    explicit TPellixNavDisplay(TCN_D3DWorldModel& World) : world(World) {}

    TMarkerManager* SnailMarkers() override { return nullptr; }
    int SnailPoints() const override { return 0; }
    bool ShipSnailOn() const override { return false; }
    bool SubSnailOn() const override { return false; }
    void SetSnailsOn(bool, bool) override {}
    // The node's range in decimetres: the PPI rings in metres; then RangeChanged.
    void SetRange(int Decimetres) override;
    std::function<void()> RangeChanged;
    void Rebuild() override {}
    void SetShipHeading(double) override {}
    void SetShipOn(bool On) override;
    // The window fills the world's own outline record from the job.
    void SetShipOutline(const QuorNavTexts::TShipOutline&) override {}
    void SetReference(bool, const TLatLonRec&, uint8_t, bool) override {}
    bool ReferenceValid() const override { return false; }
    void SetReferenceHeading(double, bool) override {}
    bool HeadingValid() const override { return false; }
    void SetAutoRubberBand(bool) override {}
    QRgb PaletteColour(int) const override { return 0; }
    TSonPlotSettings* PPISettings() override { return nullptr; }
    void LoadSettings(TRegistryCtrl*, const QString&) override {}
    void SaveSettings(TRegistryCtrl*, const QString&) override {}
    void RestorePopups(TRegistryCtrl*, const QString&) override {}
    TChartView* Chart() override { return nullptr; }

    // --- the window's steps on the world -------------------------------------------------------
    // The scene loads; the world's WorldInit fires from within.
    virtual void Initialize();
    virtual void SetPixelsPerInch(double PPI);
    virtual void SetSnailLength(int Length);
    virtual void SetCalcProcessor(TQUORNAVCalcProcessor* Processor);
    virtual void SetFogColour(uint32_t Colour);
    virtual void SetChartVisible(bool On);
    virtual void SetGridOn(bool On);
    virtual void SetPPIOn(bool On);
    virtual void SetMapInfo(const TNavMapInfo& Info);
    virtual void SetMapScale(double Scale);
    // The PPI rings' range in metres, and the view fitted to a range.
    virtual void SetPPIRange(double Metres);
    virtual void ZoomToRange(double Metres);
    // A mobile's body (1 the ship, 2 the vehicle) shown or hidden; nothing without it.
    virtual void ShowBody(int Mobile, bool On);
    // The seabed's terrain shown or hidden; nothing without a loaded one.
    virtual void ShowSeabed(bool On);

private:
    TCN_D3DWorldModel& world;
};
