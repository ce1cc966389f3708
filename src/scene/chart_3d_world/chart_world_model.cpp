/*
 * Ties the simulator world to the chart scene. It builds BMPCHART items and ROV, OBSERVER and SHIP
 * mobiles while the scene loads, then finds the chart and links its display record to
 * ViewGeometry. It gives every mobile except the observer a snail trail and a mark. Chart calls go
 * through Chart(), which is null until SceneObjectsLoaded finds a chart component and again after
 * FinalizeWorld; in that time the chart setters do nothing and the getters give 0. Mouse, resize
 * and view-centre calls pass through ViewGeometry, whose results come back to the host through the
 * OnNewPos, OnNavCursor and zoom events.
 */
#include "scene/chart_3d_world/chart_world_model.h"

#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/rm/rm_frame.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"
#include "scene/simulator/default_scene.h"

#include "scene/chart_3d_view/chart_overlay_painter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

// QtWarningMsg as the default level means debug and info messages of this category are off unless
// logging rules enable them.
Q_LOGGING_CATEGORY(lcNavWorld, "velkor.world.chart", QtWarningMsg)

namespace {

const QString ChartWorldKey = QStringLiteral("NAVWORLD");

} // namespace

TCN_D3DWorldModel::TCN_D3DWorldModel(QObject* Parent) : TD3DWorldModel(Parent)
{
    // The scene stays the built-in chart scene unless LoadSettings later reads another stored
    // name.
    IniFileName = NavWorldAssets::SceneName();
    SetGridSettings(ChartGrid, true, 12, QColor(0, 128, 0), 10);
}

TCN_D3DWorldModel::~TCN_D3DWorldModel()
{
    // The base finalises and writes its own settings; this world's go first, and the base is
    // left nothing to write.
    Finalize();
    if (Registry())
        SaveSettings();
    SetRegistry(nullptr);
    ClearChartGrid(ChartGrid);
}

const TSceneOptions& TCN_D3DWorldModel::Options() const
{
    // A function-local static is built once, on the first call, and shared by every instance.
    static const TSceneOptions chart = TSceneOptions::ChartWorld();
    return chart;
}

// --- settings ----------------------------------------------------------------------------------

void TCN_D3DWorldModel::LoadSettings()
{
    TRegistryCtrl* r = Registry();
    if (!r) {
        qCWarning(lcNavWorld) << "NavWorld: Registry obj is nil";
        return;
    }
    // A stored value that is NaN or infinite falls back to its default; for example, a stored NaN
    // FogStart becomes 10000.
    const auto finite = [](double v, double def) { return std::isfinite(v) ? float(v) : float(def); };
    lightIntensity = finite(r->ReadFloat(ChartWorldKey, QStringLiteral("LightIntensity"), 0.2), 0.2);
    // Zero-initialised, so any byte ReadBinary does not fill stays 0.
    uint8_t bytes[4] = {};
    r->ReadBinary(ChartWorldKey, QStringLiteral("FogColour"), bytes, 4);
    // Byte 0 is the lowest byte; for example, bytes {0x10, 0x20, 0x30, 0x40} give 0x40302010.
    fogColour = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    fogEnabled = r->ReadBool(ChartWorldKey, QStringLiteral("FogEnabled"), true);
    fogStart = finite(r->ReadFloat(ChartWorldKey, QStringLiteral("FogStart"), 10000), 10000);
    fogEnd = finite(r->ReadFloat(ChartWorldKey, QStringLiteral("FogEnd"), 10001), 10001);
    IniFilePath = r->ReadString(ChartWorldKey, QStringLiteral("IniFilePath"), DefaultScene::Folder());
    IniFileName = r->ReadString(ChartWorldKey, QStringLiteral("IniFileName"), NavWorldAssets::SceneName());
}

void TCN_D3DWorldModel::SaveSettings()
{
    TRegistryCtrl* r = Registry();
    if (!r)
        return;
    r->WriteFloat(ChartWorldKey, QStringLiteral("LightIntensity"), lightIntensity);
    // The exact inverse of the packing in LoadSettings, so a save followed by a load gives the
    // same colour back.
    const uint8_t bytes[4] = {uint8_t(fogColour), uint8_t(fogColour >> 8), uint8_t(fogColour >> 16), uint8_t(fogColour >> 24)};
    r->WriteBinary(ChartWorldKey, QStringLiteral("FogColour"), bytes, 4);
    r->WriteBool(ChartWorldKey, QStringLiteral("FogEnabled"), fogEnabled);
    r->WriteFloat(ChartWorldKey, QStringLiteral("FogStart"), fogStart);
    r->WriteFloat(ChartWorldKey, QStringLiteral("FogEnd"), fogEnd);
    r->WriteString(ChartWorldKey, QStringLiteral("IniFilePath"), IniFilePath);
    r->WriteString(ChartWorldKey, QStringLiteral("IniFileName"), IniFileName);
}

// --- the scene ---------------------------------------------------------------------------------

QString TCN_D3DWorldModel::DefaultSceneName() const
{
    return NavWorldAssets::SceneName();
}

bool TCN_D3DWorldModel::WriteDefaultScene(const QString& Folder)
{
    return NavWorldAssets::WriteSceneIfMissing(Folder);
}

std::unique_ptr<TVisualComponent> TCN_D3DWorldModel::MakeModelItem(int Index, const QString& Name)
{
    // Only this item name is matched here, without regard to case; every other name goes to the
    // base world.
    if (Name.compare(QLatin1String("BMPCHART"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TBMPChartVisualComponent>(Index, SceneFrame(), this, 0);
    return TD3DWorldModel::MakeModelItem(Index, Name);
}

std::unique_ptr<TMobile> TCN_D3DWorldModel::MakeMobile(int Index, const QString& Class)
{
    // These names are compared exactly; any other class gets null here.
    if (Class == QLatin1String("ROV") || Class == QLatin1String("OBSERVER"))
        return std::make_unique<TRov>(Index, SceneFrame(), this);
    if (Class == QLatin1String("SHIP"))
        return std::make_unique<TShip>(Index, SceneFrame(), this);
    return nullptr;
}

void TCN_D3DWorldModel::SceneObjectsLoaded()
{
    // The chart is found among the items that loaded (one that failed is not there).
    ChartComponent = nullptr;
    // When several chart items loaded, the first in ModelItems order is kept and the rest are
    // ignored.
    for (const auto& item : ModelItems)
        if (auto* chart = dynamic_cast<TBMPChartVisualComponent*>(item.get()); chart && !ChartComponent)
            ChartComponent = chart;
    const QSize size = SurfaceSize();
    // The chart gets the surface size before ViewGeometry is given a pointer to its display record
    // and resized, so the geometry works from a record that already knows the control's size.
    if (TBMPChartVisual* chart = Chart()) {
        chart->SetClientSize(size.width(), size.height());
        ViewGeometry.SetDisplay(&chart->DisplayInfo());
    }
    ViewGeometry.Resize(size.width(), size.height());
    // Trails and marks are made here because they need the mobiles that have just loaded.
    CreateSnailMarks();
    if (TMobile* m = GetCurrentMobile(); m && m->Body)
        ViewGeometry.ViewCentrePos = m->Body->Position;
}

void TCN_D3DWorldModel::SceneReady()
{
    if (OnWorldInit)
        OnWorldInit(this);
}

void TCN_D3DWorldModel::CreateSnailMarks()
{
    // The manager is made once and reused when a scene is loaded again; its old marks are cleared
    // first.
    if (!SnailMarks)
        SnailMarks = std::make_unique<TSnailMarkManager>(this);
    SnailMarks->Clear();
    const QString folder = NavWorldAssets::MarksFolder();
    // A failed write is only logged; the marks are still created with these picture paths.
    if (!NavWorldAssets::WriteMarksIfMissing(folder))
        qCWarning(lcNavWorld).noquote() << "the trail and mark pictures could not be written to" << folder;
    for (const auto& m : Mobiles) {
        // Null mobiles, bodiless mobiles and the "Observer" caption get neither a trail nor a
        // mark.
        if (!m || !m->Body || m->Body->Caption == QLatin1String("Observer"))
            continue;
        const bool ship = m->Body->Caption == QLatin1String("Ship");
        TSnailMarkSettings s;
        s.Name = m->Body->Caption;
        // For example, a ship's red mark picture is folder + "PosPing64_RedX1.BMP"; any other
        // vehicle's is "PosPing64_Red0.BMP".
        s.Suffix = ship ? QStringLiteral("X1") : QStringLiteral("0");
        s.RedPicture = folder + QStringLiteral("PosPing64_Red") + s.Suffix + QStringLiteral(".BMP");
        s.OrangePicture = folder + QStringLiteral("PosPing64_Org") + s.Suffix + QStringLiteral(".BMP");
        s.SnailPicture = folder + (ship ? QStringLiteral("Snail32_Grn.Bmp") : QStringLiteral("Snail32_Red.Bmp"));
        m->SnailTrail = std::make_unique<TSnailFactory>(this);
        // The trail starts with the length kept by SetSnailLength, even one set before the scene
        // loaded.
        m->SnailTrail->Init(snailLength, QString(), s.SnailPicture);
        m->SnailTrail->SetVisible(true);
        // The index the manager returns is what UpdateMobileTrack passes back to
        // SnailMarks->Update for this mobile.
        m->MarkIndex = SnailMarks->Add(s, m.get());
    }
}

void TCN_D3DWorldModel::InitializeViewport()
{
    // The base sets the viewport up first; this override then replaces the projection and field.
    TD3DWorldModel::InitializeViewport();
    TCamera* camera = GetCurrentCamera();
    if (camera && camera->IsOrtho) {
        Viewport().SetProjection(TRmProjection::Orthographic);
        // The orthographic field is the chart's ViewField, so it is 0 when there is no chart.
        Viewport().SetField(float(GetViewField()));
    } else {
        Viewport().SetProjection(TRmProjection::Perspective);
        // Without a chart, GetNavDisplayInfo leaves this record untouched, so the
        // default-constructed PerspectiveField is used.
        TNavDisplayInfo info;
        GetNavDisplayInfo(info);
        Viewport().SetField(info.PerspectiveField);
    }
}

void TCN_D3DWorldModel::FinalizeWorld()
{
    // The marks refer to the mobiles: they go first.
    SnailMarks.reset();
    // Both point into the loaded items, so they are dropped before the base finalises the world.
    ViewGeometry.SetDisplay(nullptr);
    ChartComponent = nullptr;
    TD3DWorldModel::FinalizeWorld();
}

void TCN_D3DWorldModel::TickScene(int Elapsed)
{
    // No marks exist before a scene loads.
    if (!SnailMarks)
        return;
    for (const TSnailMarkRec& mark : SnailMarks->Marks)
        if (mark.Marker)
            mark.Marker->Tick(Elapsed);
}

int TCN_D3DWorldModel::NextChangeMs() const
{
    // -1 means nothing is scheduled; the smallest non-negative time wins. For example, a base -1
    // and marks due in 300 and 120 ms give 120.
    int next = TD3DWorldModel::NextChangeMs();
    // A mark changes on its own until its pinged, held and blinking states have run out.
    if (SnailMarks)
        for (const TSnailMarkRec& mark : SnailMarks->Marks)
            if (const int ms = mark.Marker ? mark.Marker->NextChangeMs() : -1; ms >= 0 && (next < 0 || ms < next))
                next = ms;
    return next;
}

void TCN_D3DWorldModel::SetSnailLength(int Value)
{
    snailLength = Value;
    // Before initialisation the length is only stored; CreateSnailMarks hands it to each trail at
    // load.
    if (!Initialized())
        return;
    for (const auto& m : Mobiles)
        if (m && m->SnailTrail)
            m->SnailTrail->SetLength(Value);
}

TCamera* TCN_D3DWorldModel::GetCurrentCamera() const
{
    TMobile* m = GetCurrentMobile();
    // A negative or too-large camera index yields no camera rather than an out-of-range GetCamera
    // call.
    if (!m || m->CameraIndex < 0 || m->CameraIndex >= m->GetCameraCount())
        return nullptr;
    return m->GetCamera(m->CameraIndex);
}

// --- the chart ---------------------------------------------------------------------------------

TBMPChartVisual* TCN_D3DWorldModel::Chart() const
{
    return ChartComponent ? ChartComponent->Chart() : nullptr;
}

void TCN_D3DWorldModel::SetMapInfo(const TNavMapInfo& Info)
{
    TBMPChartVisual* chart = Chart();
    if (!chart)
        return;
    // The geodetic block is stored only when a chart exists; the origin reaches ViewGeometry
    // before the chart rebuilds, and the bounds are recomputed after it.
    ChartEllipsoid = Info.Ellipsoid;
    ChartGeog = Info.Geog;
    ChartOrigin = Info.Origin;
    ChartOriginE = Info.Origin.Easting;
    ChartOriginN = Info.Origin.Northing;
    ViewGeometry.SetChartOrigin(ChartOriginE, ChartOriginN);
    chart->SetMapInfo(Info);
    ViewGeometry.UpdateViewBounds();
}

void TCN_D3DWorldModel::GetNavDisplayInfo(TNavDisplayInfo& Info) const
{
    if (TBMPChartVisual* chart = Chart())
        chart->GetNavDisplayInfo(Info);
}

void TCN_D3DWorldModel::SetChartVisible(bool Value)
{
    if (ChartComponent)
        ChartComponent->SetVisible(Value);
}

void TCN_D3DWorldModel::SetMapAlpha(float Value)
{
    if (TBMPChartVisual* chart = Chart())
        chart->SetMapAlpha(Value);
}

void TCN_D3DWorldModel::SetScaleComboBox(QStandardItemModel* Box)
{
    if (TBMPChartVisual* chart = Chart())
        chart->SetScaleComboBox(Box);
}

void TCN_D3DWorldModel::SetPixelsPerInch(double PPI)
{
    TBMPChartVisual* chart = Chart();
    if (!chart)
        return;
    chart->SetPixelsPerInch(PPI);
    const QSize size = SurfaceSize();
    // The client size is given again so the chart's display record is worked out anew with the new
    // density.
    chart->SetClientSize(size.width(), size.height());
}

void TCN_D3DWorldModel::SetMapScale(double Scale)
{
    TBMPChartVisual* chart = Chart();
    if (!chart)
        return;
    chart->SetMapScale(Scale);
    // The bounds change with the scale, and the grid is then rebuilt from the new bounds.
    ViewGeometry.UpdateViewBounds();
    UpdateGrid();
}

void TCN_D3DWorldModel::ZoomToRange(double Range)
{
    TBMPChartVisual* chart = Chart();
    // A zoom is ignored until the chart has a mesh.
    if (!chart || !chart->HasMesh())
        return;
    chart->ZoomToRange(Range);
    ViewGeometry.UpdateViewBounds();
    UpdateGrid();
}

double TCN_D3DWorldModel::GetMapScale() const
{
    const TBMPChartVisual* chart = Chart();
    return chart ? chart->GetMapScale() : 0;
}

double TCN_D3DWorldModel::GetViewField() const
{
    const TBMPChartVisual* chart = Chart();
    return chart ? chart->GetViewField() : 0;
}

void TCN_D3DWorldModel::Resize(int Width, int Height)
{
    Wake();
    // The same order as at load: stored surface size, then the chart's record, then the view
    // geometry.
    SetSurfaceSize(QSize(Width, Height));
    if (TBMPChartVisual* chart = Chart())
        chart->SetClientSize(Width, Height);
    ViewGeometry.Resize(Width, Height);
}

void TCN_D3DWorldModel::SetViewCentre(const TD3DVector& P)
{
    Wake();
    ViewGeometry.ViewCentrePos = P;
    // The chart grid is rebuilt for the new centre only once a chart is loaded.
    if (ViewGeometry.ChartLoaded())
        BuildGrid();
}

void TCN_D3DWorldModel::SetViewRotation(double Angle)
{
    Wake();
    ViewGeometry.SetViewRotation(Angle);
    UpdateGrid();
}

void TCN_D3DWorldModel::ProcessPending()
{
    // Runs the pending events in the calling thread's event loop before returning, so other
    // handlers can run inside this call.
    QCoreApplication::processEvents();
}

void TCN_D3DWorldModel::UpdateGrid()
{
    ::UpdateGrid(NorthUpGrid, ChartGrid, ViewGeometry);
}

void TCN_D3DWorldModel::BuildGrid()
{
    ::BuildGrid(ChartGrid, ViewGeometry);
}

void TCN_D3DWorldModel::DrawOverlays(QPainter& P)
{
    DrawChartOverlays(P, ViewGeometry, NorthUpGrid, ChartGrid, PPI, GridOn, PPIOn);
}

QPoint TCN_D3DWorldModel::MouseWheel(int Delta, const QPoint& Cursor)
{
    Wake();
    // The step's new position is reported before the zoom event; any step that is not a zoom-in
    // fires OnScaleZoomOut.
    const TChartWheelStep step = ViewGeometry.Wheel(Delta, Cursor);
    if (step.NewPos && OnNewPos)
        OnNewPos(this, *step.NewPos);
    if (step.ZoomIn) {
        if (OnScaleZoomIn)
            OnScaleZoomIn(this);
    } else if (OnScaleZoomOut) {
        OnScaleZoomOut(this);
    }
    return step.WarpTo;
}

void TCN_D3DWorldModel::MouseMove(const QPoint& At, Qt::KeyboardModifiers Shift)
{
    Wake();
    // Each part of the move result is optional, and each event fires only when its part is present
    // and a handler is set.
    const TChartMouseMove move = ViewGeometry.MouseMove(At);
    if (move.Cursor && OnNavCursor)
        OnNavCursor(this, *move.Cursor, Shift, false);
    if (move.NewPos && OnNewPos)
        OnNewPos(this, *move.NewPos);
}

// --- fixes -------------------------------------------------------------------------------------

double TCN_D3DWorldModel::now() const
{
    // The injected clock wins; otherwise the local time is turned into the same double form.
    return dateTime ? dateTime() : DateTimeToDouble(LocalNow());
}

void TCN_D3DWorldModel::UpdateMobileTrack(int Index, bool Follow, bool Lock, bool Pinged, bool AddSnailPoint)
{
    // An index outside Mobiles, an empty place or a bodiless mobile makes the fix a no-op.
    if (Index < 0 || Index >= int(Mobiles.size()) || !Mobiles[size_t(Index)])
        return;
    TMobile& m = *Mobiles[size_t(Index)];
    if (!m.Body)
        return;
    Wake();
    if (Follow) {
        // The observer is the mobile at index 0; its height goes to FollowMobile, or 0 when it or
        // its body is missing.
        const TMobile* observer = Mobiles.empty() ? nullptr : Mobiles[0].get();
        const float height = observer && observer->Body ? observer->Body->Position.y : 0.f;
        // A centre comes back only when the view must move; SetViewCentre then rebuilds the grid
        // around the stored centre before OnNewPos reports it.
        if (const auto centre = ViewGeometry.FollowMobile(m.Body->Position, height, Lock)) {
            SetViewCentre(ViewGeometry.ViewCentrePos);
            if (OnNewPos)
                OnNewPos(this, *centre);
        }
    }
    // The mark is moved, pinged or cleared, with the fix time from now().
    if (SnailMarks)
        SnailMarks->Update(m.MarkIndex, Pinged, now(), m.Body->Position, AddSnailPoint);
}
