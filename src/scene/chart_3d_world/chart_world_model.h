#pragma once

// The chart world of the 3-D positioning window: the simulator world's loading, settings and
// render loop with the chart world's scene (the BMPCHART item, an observer whose orthographic
// camera looks straight down, the ship and the tracked vehicle; no particles, no sonar scene),
// the chart bitmap and its display record, and the snail trails and fix marks that fixes leave.
//
// Vehicles: the observer (index 0, whose first camera is the view), the ship (1) and the tracked
// vehicle (2). CLASS "OBSERVER" and "ROV" make a TRov, "SHIP" a TShip (without regard to case);
// anything else leaves the place empty. A body caption exactly "Observer" gets no trail or mark,
// exactly "Ship" the green trail and the "X1" marks, any other the red trail and the "0" marks;
// their pictures are in "Media/Marks/" of the data folder, written there when missing.
//
// Settings under "NAVWORLD" of the host's settings store: LightIntensity, FogColour (four bytes,
// 0xAARRGGBB little-endian), FogEnabled, FogStart, FogEnd, IniFilePath, IniFileName.

#include "scene/chart_3d_view/chart_display.h"
#include "scene/chart_3d_view/chart_grid.h"
#include "scene/chart_3d_view/chart_view_geometry.h"
#include "scene/chart_3d_view/ppi_overlay.h"
#include "scene/simulator/d3d_world_model.h"

#include <QPoint>
#include <Qt>

#include <functional>
#include <memory>

class QStandardItemModel;
class TBMPChartVisual;
class TBMPChartVisualComponent;
class TQUORNAVCalcProcessor;
class TSnailMarkManager;

class TCN_D3DWorldModel : public TD3DWorldModel
{
    Q_OBJECT

public:
    explicit TCN_D3DWorldModel(QObject* Parent = nullptr);
    ~TCN_D3DWorldModel() override;

    const TSceneOptions& Options() const override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Events.
    std::function<void(TCN_D3DWorldModel* Sender)> OnScaleZoomOut;
    std::function<void(TCN_D3DWorldModel* Sender)> OnScaleZoomIn;
    std::function<void(TCN_D3DWorldModel* Sender, const TNAVGeogGrid& Pos, Qt::KeyboardModifiers Shift, bool Click)> OnNavCursor;
    std::function<void(TCN_D3DWorldModel* Sender, const TNAVGeogGrid& Pos)> OnNewPos;

    // Trails: the length is kept before a scene loads and given to every trail once one has.
    int SnailLength() const { return snailLength; }
    void SetSnailLength(int Value);
    std::unique_ptr<TSnailMarkManager> SnailMarks;

    // The current mobile's camera at its camera index; none without one.
    TCamera* GetCurrentCamera() const;
    void SetCalcProcessor(TQUORNAVCalcProcessor* Processor) { calcProcessor = Processor; }
    TQUORNAVCalcProcessor* CalcProcessor() const { return calcProcessor; }

    // The chart (each does nothing without a chart component; the getters then give 0).
    TBMPChartVisualComponent* ChartComponent = nullptr;
    TBMPChartVisual* Chart() const;
    void SetMapInfo(const TNavMapInfo& Info);
    // Info is left as it is without a chart.
    void GetNavDisplayInfo(TNavDisplayInfo& Info) const;
    void SetChartVisible(bool Value);
    void SetMapAlpha(float Value);
    void SetScaleComboBox(QStandardItemModel* Box);
    void SetPixelsPerInch(double PPI);
    void SetMapScale(double Scale);
    void ZoomToRange(double Range);
    double GetMapScale() const;
    double GetViewField() const;
    // The control's new size.
    void Resize(int Width, int Height);

    // The chart's geodetic block as last given: the grid coordinates of world point (0, 0, 0).
    uint8_t ChartEllipsoid = 0;
    TLatLonRec ChartGeog;
    TGridPosRec ChartOrigin;
    double ChartOriginE = 0, ChartOriginN = 0;

    // A fix for mobile Index: with Follow, the view re-centres on its body when the body has
    // left the inner part of the view (always with Lock) and OnNewPos reports the new centre;
    // then its mark is moved (and pinged, or cleared) and its trail fed when asked.
    void UpdateMobileTrack(int Index, bool Follow, bool Lock, bool Pinged, bool AddSnailPoint);
    // The date-time a fix is recorded at (the clock's own when not set; tests set it).
    void SetDateTimeClock(std::function<double()> Clock) { dateTime = std::move(Clock); }

    // The view: conversions between world, grid and screen, the view centre and origin the host
    // writes, the bounds and the rotation. Without a loaded chart the conversions work with 0
    // metres per pixel.
    TChartViewGeometry ViewGeometry;
    TD3DVector& ViewCentrePos() { return ViewGeometry.ViewCentrePos; }
    double PixelsToMetres(double Pixels) const { return ViewGeometry.PixelsToMetres(Pixels); }
    double MetresToPixels(double Metres) const { return ViewGeometry.MetresToPixels(Metres); }
    TChartGridPos WorldToGrid(const TD3DVector& P) const { return ViewGeometry.WorldToGrid(P); }
    QPoint WorldToScreen(const TD3DVector& P) const { return ViewGeometry.WorldToScreen(P); }
    QPoint GridToScreen(double E, double N) const { return ViewGeometry.GridToScreen(E, N); }
    TChartGridPos ScreenToGrid(double X, double Y) const { return ViewGeometry.ScreenToGrid(X, Y); }
    void SetViewCentre(const TD3DVector& P);
    void SetViewRotation(double Angle);
    void SetNorthUp(bool Value) { ViewGeometry.SetNorthUp(Value); }
    bool GetNorthUp() const { return ViewGeometry.GetNorthUp(); }
    void UpdateViewBounds() { ViewGeometry.UpdateViewBounds(); }
    // Lets the application handle its pending events (the host, after moving its scroll bars).
    void ProcessPending();

    // The mouse over the control (the host's widget passes its events on). A wheel step fires
    // OnNewPos (a step in) and the zoom event; the client point the cursor is to be moved to is
    // returned. A move over a loaded chart fires OnNavCursor, and OnNewPos while dragging with
    // the right button.
    QPoint MouseWheel(int Delta, const QPoint& Cursor);
    void MouseMove(const QPoint& At, Qt::KeyboardModifiers Shift);
    // The 2-D overlays drawn over every frame: the PPI while PPIOn; while GridOn the chart grid's
    // ticks and labels at any rotation, and the north-up lines in the north-up view.
    bool GridOn = false;
    bool PPIOn = false;
    TNorthUpGridRec NorthUpGrid;
    TCNGridRec ChartGrid;
    TPPIRec PPI;
    void SetGridTicks(bool Value) { ChartGrid.TicksOn = Value; }
    // The grids again after a scale or rotation change, and the chart grid after the view centre
    // moved.
    void UpdateGrid();
    void BuildGrid();
    void SetPPIPosition(const TD3DVector& Pos) { ::SetPPIPosition(PPI, Pos); }
    void SetPPIHeading(double Heading) { ::SetPPIHeading(PPI, Heading); }
    void SetPPIRange(double Range) { ::SetPPIRange(PPI, Range, ViewGeometry); }
    double GetPPIRange() const { return PPI.Range; }
    void UpdatePPI() { ::UpdatePPI(PPI, ViewGeometry); }
    void SetShipOutline(const TPPIShipOutline& Outline) { PPI.ShipOutline = Outline; }
    void SetShipOutlineOn(bool Value) { PPI.ShipOutline.On = Value; }

    void RightButtonDown(const QPoint& At) { ViewGeometry.RightButtonDown(At); }
    void RightButtonUp(const QPoint& At) { ViewGeometry.RightButtonUp(At); }
    void MouseLeave() { ViewGeometry.MouseLeave(); }

protected:
    QString DefaultSceneName() const override;
    bool WriteDefaultScene(const QString& Folder) override;
    bool SeabedRequired() const override { return false; }
    std::unique_ptr<TVisualComponent> MakeModelItem(int Index, const QString& Name) override;
    std::unique_ptr<TMobile> MakeMobile(int Index, const QString& Class) override;
    void SceneObjectsLoaded() override;
    void SceneReady() override;
    void InitializeViewport() override;
    void FinalizeWorld() override;
    void TickScene(int Elapsed) override;
    void DrawOverlays(QPainter& P) override;
    int NextChangeMs() const override;

private:
    void CreateSnailMarks();
    double now() const;

    int snailLength = 25;
    TQUORNAVCalcProcessor* calcProcessor = nullptr;
    std::function<double()> dateTime;
};
