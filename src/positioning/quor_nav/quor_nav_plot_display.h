/*
 * Declares the positioning display backed by a sonar plot, its settings and an optional chart
 * view. The plot and settings are held by reference and the chart by pointer, none of them owned.
 * Two flags are the only state of its own. Every interface method is overridden, and most just
 * forward to the plot or the settings.
 */
#pragma once

// TQuorNavPlotDisplay: the 2-D window's display, a PPI (TSonPlot with its settings) and
// optionally a chart view. The picture and the settings are the caller's and outlive this.

#include "positioning/quor_nav/quor_nav_display.h"

class TSonPlot;

class TQuorNavPlotDisplay : public TQuorNavDisplay
{
public:
    // With no chart given, Chart() answers null.
    TQuorNavPlotDisplay(TSonPlot& Plot, TSonPlotSettings& Settings, TChartView* Chart = nullptr);

    TMarkerManager* SnailMarkers() override;
    int SnailPoints() const override;
    bool ShipSnailOn() const override;
    bool SubSnailOn() const override;
    void SetSnailsOn(bool Ship, bool Sub) override;
    void SetRange(int Metres) override;
    void Rebuild() override;
    void SetShipHeading(double Degrees) override;
    void SetShipOn(bool On) override;
    void SetShipOutline(const QuorNavTexts::TShipOutline& Outline) override;
    void SetReference(bool Valid, const TLatLonRec& Pos, uint8_t Ellipsoid, bool Grid) override;
    bool ReferenceValid() const override;
    void SetReferenceHeading(double Degrees, bool Valid) override;
    bool HeadingValid() const override;
    void SetAutoRubberBand(bool On) override;
    QRgb PaletteColour(int Entry) const override;
    // This hands out the same settings object that LoadSettings fills and the snail methods
    // change.
    TSonPlotSettings* PPISettings() override { return &settings; }
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key) override;
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key) override;
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key) override;
    bool PPICursorGrid(TGridPosRec& Grid, QString& Text1, QString& Text2) const override;
    TChartView* Chart() override { return chart; }

private:
    TSonPlot& plot;
    TSonPlotSettings& settings;
    TChartView* chart;
    // False until SetReferenceHeading marks the heading valid.
    bool headingValid = false;
    bool autoRubberBand = false;
};
