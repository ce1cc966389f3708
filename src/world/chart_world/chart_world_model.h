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

#include "world/chart_view/chart_display.h"
#include "world/simulator/d3d_world_model.h"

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

    // A fix: the mobile's mark moved (and pinged, or cleared), its trail fed when asked.
    void UpdateMobileTrack(int Index, bool Follow, bool Lock, bool Pinged, bool AddSnailPoint);
    // The date-time a fix is recorded at (the clock's own when not set; tests set it).
    void SetDateTimeClock(std::function<double()> Clock) { dateTime = std::move(Clock); }

    // The world point the view is centred on.
    TD3DVector ViewCentrePos;
    int ClientCentreX = 0, ClientCentreY = 0;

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

private:
    void CreateSnailMarks();
    double now() const;

    int snailLength = 25;
    TQUORNAVCalcProcessor* calcProcessor = nullptr;
    std::function<double()> dateTime;
};
