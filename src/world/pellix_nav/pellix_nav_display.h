#pragma once

// TPellixNavDisplay: the chart world as the positioning pane's display. The world has no PPI
// picture, no 2-D chart and no snail markers of the pane's kind: the pane's PPI calls reach the
// world's PPI overlay where they have a meaning there (range, ship outline on or off) and do
// nothing otherwise.

#include "positioning/quor_nav/quor_nav_display.h"

class TCN_D3DWorldModel;

class TPellixNavDisplay : public TQuorNavDisplay
{
public:
    explicit TPellixNavDisplay(TCN_D3DWorldModel& World) : world(World) {}

    TMarkerManager* SnailMarkers() override { return nullptr; }
    int SnailPoints() const override { return 0; }
    bool ShipSnailOn() const override { return false; }
    bool SubSnailOn() const override { return false; }
    void SetSnailsOn(bool, bool) override {}
    // The node's range in decimetres: the PPI rings in metres.
    void SetRange(int Decimetres) override;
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

private:
    TCN_D3DWorldModel& world;
};
