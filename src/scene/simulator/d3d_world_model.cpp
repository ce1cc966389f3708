/*
 * Runs one simulated 3-D world. It reads a scene file into a frame tree of model items, seabed,
 * tethered transponders and vehicles, then adds the light, fog and particles. It builds the sonar
 * scene once the sonar surface reports it is initialised. A single-shot timer drives passes: each
 * pass steps the world in 16 ms slices, then draws only when a key made of the draw list,
 * overlays, caption and notice differs from the one last shown. After twelve still passes the
 * world rests and only looks for a change every 200 ms. Messages are gathered and told once the
 * current call returns.
 */
#include "scene/simulator/d3d_world_model.h"

#include "core/frame_pace.h"
#include "core/ini_file.h"
#include "core/registry_ctrl.h"
#include "core/scene_prompts.h"
#include "core/sys_utils.h"
#include "scene/gl/gl_renderer.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_light.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"
#include "scene/scene/particles.h"
#include "scene/scene/seabed.h"
#include "scene/simulator/default_scene.h"
#include "scene/simulator/sonar_simulator_surface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLoggingCategory>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lcWorld, "velkor.world", QtWarningMsg)
// A line per frame drawn, to count them from outside.
Q_LOGGING_CATEGORY(lcWorldFrames, "velkor.world.frames", QtWarningMsg)

namespace {

const QString SettingsKey = QStringLiteral("Simulator");
// One step of the world's own motion (a particle's drift, a ping's growth) is a pass's time. A
// world still for a fifth of a second rests, and then (as while it waits for a timed change) only
// looks for a change from outside as often as the slowest frame pace draws.
constexpr int PassMs = 16;
constexpr int StillPassesToRest = 12;
constexpr int RestLookMs = 200;
// A scene file is a page of text; anything far larger is not one.
constexpr qint64 MaxSceneFile = 16 * 1024 * 1024;

// The one world whose timer may run passes. It is set when a scene has loaded and cleared on
// teardown and destruction.
TD3DWorldModel* renderingWorld = nullptr;

// The scene file as text with sections, or none (unreadable, binary, too large, no sections).
std::unique_ptr<TIniFile> readScene(const QString& FileName)
{
    QFile f(FileName);
    // The size is checked before anything is read, so an oversized file is never loaded.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxSceneFile)
        return nullptr;
    const QByteArray text = f.readAll();
    // A NUL byte marks a binary file, which is refused before it is parsed into sections.
    if (text.contains('\0'))
        return nullptr;
    auto ini = std::make_unique<TIniFile>(FileName);
    if (!ini->Loaded() || ini->Sections().isEmpty())
        return nullptr;
    return ini;
}

// Names from a message as they may be shown: control characters as "?", cut short.
QString printable(const QString& Name)
{
    QString s = Name.left(120);
    // The name is cut to 120 characters first, then each control character becomes "?".
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return s;
}

} // namespace

TD3DWorldModel::TD3DWorldModel(QObject* Parent) : QObject(Parent)
{
    // Sized from the stored surface size until a view gives its own.
    viewport.ForceUpdate(0, 0, surfaceSize.width(), surfaceSize.height());
    elapsed.start();
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // Single-shot: every pass arms the next one itself through arm.
    connect(&timer, &QTimer::timeout, this, [this] { IdleRender(); });
}

TD3DWorldModel::~TD3DWorldModel()
{
    // Cleared before teardown, so arm cannot start the timer while the scene is freed.
    running = false;
    timer.stop();
    Finalize();
    if (registry)
        SaveSettings();
    if (renderingWorld == this)
        renderingWorld = nullptr;
}

void TD3DWorldModel::SetView(TD3DWorldView* View)
{
    view = View;
    // Forgetting the shown key makes the next pass draw for the new view even if nothing else
    // changed.
    shownKey.reset();
    Wake();
    updateTimer();
}

void TD3DWorldModel::ViewShownChanged()
{
    shownKey.reset();
    Wake();
    updateTimer();
}

QSize TD3DWorldModel::SurfaceSize() const
{
    const QSize s = view ? view->SurfaceSize() : surfaceSize;
    // Never below 1 x 1, so a 0 x 0 view still gives a drawable size.
    return QSize(std::max(s.width(), 1), std::max(s.height(), 1));
}

qint64 TD3DWorldModel::now() const
{
    return clock ? clock() : elapsed.elapsed();
}

qint64 TD3DWorldModel::nowNs() const
{
    // With a test clock the resolution is whole milliseconds, scaled to nanoseconds.
    return clock ? clock() * 1'000'000 : elapsed.nsecsElapsed();
}

TD3DWorldModel* TD3DWorldModel::RenderingWorld()
{
    return renderingWorld;
}

void TD3DWorldModel::ShowMessage(const QString& Text)
{
    qCInfo(lcWorld).noquote() << Text;
    // A text already waiting is not added twice. Past MaxNoticeLines, only the count of further
    // texts grows.
    if (!pendingMessages.contains(Text)) {
        if (pendingMessages.size() < MaxNoticeLines)
            pendingMessages << Text;
        else
            ++moreMessages;
    }
    // The status line gets every text, repeats included.
    if (OnStatus)
        OnStatus(Text);
    else
        ScenePrompts().ShowStatus(Text);
    // At most one tellPending is queued. Texts that arrive while one is telling are queued by it
    // when it ends.
    if (!noticePosted && !telling) {
        noticePosted = true;
        QMetaObject::invokeMethod(this, [this] { tellPending(); }, Qt::QueuedConnection);
    }
}

void TD3DWorldModel::tellPending()
{
    noticePosted = false;
    if (pendingMessages.isEmpty())
        return;
    // Three waiting texts and moreMessages 2 give three lines and "(2 more)".
    QString text = pendingMessages.join(u'\n');
    if (moreMessages > 0)
        text += QStringLiteral("\n(%1 more)").arg(moreMessages);
    pendingMessages.clear();
    moreMessages = 0;
    // The notice's loop may take this world down (its window closed meanwhile).
    const QPointer<TD3DWorldModel> self(this);
    telling = true;
    ScenePrompts().Tell(text);
    // The world was destroyed during the notice, so no member may be touched.
    if (!self)
        return;
    telling = false;
    if (!pendingMessages.isEmpty()) {
        noticePosted = true;
        QMetaObject::invokeMethod(this, [this] { tellPending(); }, Qt::QueuedConnection);
    }
}

// --- settings ----------------------------------------------------------------------------------

void TD3DWorldModel::Loaded()
{
    LoadSettings();
}

void TD3DWorldModel::LoadSettings()
{
    if (!registry) {
        qCWarning(lcWorld) << "SimWorld: Registry obj is nil";
        return;
    }
    TRegistryCtrl& r = *registry;
    // A stored value that is not finite falls back to its default; a NaN light intensity gives
    // 0.2.
    const auto finite = [](double v, double def) { return std::isfinite(v) ? float(v) : float(def); };
    lightIntensity = finite(r.ReadFloat(SettingsKey, QStringLiteral("LightIntensity"), 0.2), 0.2);
    fogColour = uint32_t(r.ReadInteger(SettingsKey, QStringLiteral("FogColour"), 0));
    fogEnabled = r.ReadBool(SettingsKey, QStringLiteral("FogEnabled"), true);
    fogStart = finite(r.ReadFloat(SettingsKey, QStringLiteral("FogStart"), 100), 100);
    fogEnd = finite(r.ReadFloat(SettingsKey, QStringLiteral("FogEnd"), 500), 500);
    // The current density is the default, so a missing entry keeps it.
    particleDensity = r.ReadInteger(SettingsKey, QStringLiteral("NParticles"), particleDensity);
    particlesEnabled = r.ReadBool(SettingsKey, QStringLiteral("ParticlesEnabled"), true);
    IniFilePath = r.ReadString(SettingsKey, QStringLiteral("IniFilePath"), DefaultScene::Folder());
    IniFileName = r.ReadString(SettingsKey, QStringLiteral("IniFileName"), DefaultScene::Name());
}

void TD3DWorldModel::SaveSettings()
{
    if (!registry)
        return;
    TRegistryCtrl& r = *registry;
    r.WriteFloat(SettingsKey, QStringLiteral("LightIntensity"), lightIntensity);
    r.WriteInteger(SettingsKey, QStringLiteral("FogColour"), int(fogColour));
    r.WriteBool(SettingsKey, QStringLiteral("FogEnabled"), fogEnabled);
    r.WriteFloat(SettingsKey, QStringLiteral("FogStart"), fogStart);
    r.WriteFloat(SettingsKey, QStringLiteral("FogEnd"), fogEnd);
    r.WriteInteger(SettingsKey, QStringLiteral("NParticles"), particleDensity);
    r.WriteBool(SettingsKey, QStringLiteral("ParticlesEnabled"), particlesEnabled);
    r.WriteString(SettingsKey, QStringLiteral("IniFilePath"), IniFilePath);
    r.WriteString(SettingsKey, QStringLiteral("IniFileName"), IniFileName);
}

void TD3DWorldModel::SetIniFile(const QString& FileName)
{
    const QFileInfo f(FileName);
    QString folder = f.path();
    // A trailing slash lets GetIniFile join path and name: "/a/b/x.ini" gives "/a/b/" and "x.ini".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    IniFilePath = folder;
    IniFileName = f.fileName();
}

QString TD3DWorldModel::GetIniFile() const
{
    return IniFilePath + IniFileName;
}

QString TD3DWorldModel::ScenesFolder() const
{
    // An unset path falls back to the default scene folder.
    return IniFilePath.isEmpty() ? DefaultScene::Folder() : IniFilePath;
}

// --- properties --------------------------------------------------------------------------------

void TD3DWorldModel::SetParticleDensity(int Value)
{
    particleDensity = Value;
    // New particles only while they are wanted: a density change must not bring back a field
    // that was switched off.
    if (Particles && particlesEnabled) {
        Particles->ClearParticles();
        Particles->CreateParticles(Value);
    }
}

void TD3DWorldModel::SetParticlesEnabled(bool Value)
{
    // Stored even without particles, so SceneObjectsLoaded applies it when a scene loads.
    particlesEnabled = Value;
    if (!Particles)
        return;
    // Always cleared; made again at the stored density only when switched on.
    Particles->ClearParticles();
    if (Value)
        Particles->CreateParticles(particleDensity);
}

void TD3DWorldModel::SetRenderScene(bool Value)
{
    renderScene = Value;
    updateTimer();
}

void TD3DWorldModel::SetFogEnabled(bool Value)
{
    fogEnabled = Value;
    if (!sceneFrame)
        return;
    sceneFrame->SetSceneFogEnable(Value);
    // The background shows the fog colour while fog is on and 0 otherwise. SetFogColour keeps the
    // background in step only while fog is on.
    sceneFrame->SetSceneBackground(Value ? fogColour : 0);
}

void TD3DWorldModel::SetFogRange(float Start, float End)
{
    // A non-finite bound keeps the previous range.
    if (!std::isfinite(Start) || !std::isfinite(End))
        return;
    fogStart = Start;
    fogEnd = End;
    if (sceneFrame)
        sceneFrame->SetSceneFogParams(Start, End, 0.5f);
}

void TD3DWorldModel::SetFogColour(uint32_t Colour)
{
    fogColour = Colour;
    if (!sceneFrame)
        return;
    sceneFrame->SetSceneFogColor(Colour);
    if (sceneFrame->GetSceneFogEnable())
        sceneFrame->SetSceneBackground(Colour);
}

void TD3DWorldModel::SetLightIntensity(float Value)
{
    if (!std::isfinite(Value))
        return;
    lightIntensity = Value;
    // The light stays white, with each channel at the intensity.
    if (worldLight)
        worldLight->SetColorRGB(Value, Value, Value);
}

// --- vehicles and cameras ----------------------------------------------------------------------

TMobile* TD3DWorldModel::GetCurrentMobile() const
{
    if (CurrentVehicle < 0 || CurrentVehicle >= int(Mobiles.size()))
        return nullptr;
    return Mobiles[size_t(CurrentVehicle)].get();
}

void TD3DWorldModel::SetVehicle(int Index)
{
    // The time passed so far is the old view's: the caption's two seconds start after it.
    Wake();
    // Clamped into the list. With no vehicles the index becomes 0, GetCurrentMobile still returns
    // null, and nothing else changes.
    CurrentVehicle = std::max(0, std::min(Index, int(Mobiles.size()) - 1));
    if (GetCurrentMobile()) {
        UpdateCamera();
        // Restarts the caption's two seconds for the new view.
        CaptionTime = 0;
    }
}

void TD3DWorldModel::UpdateCamera()
{
    TMobile* m = GetCurrentMobile();
    if (!m)
        return;
    try {
        // An EPropertyReadError from this block is swallowed; the viewport keeps whatever camera
        // it had when the throw came.
        TCamera* c = m->GetCamera(m->CameraIndex);
        viewport.SetCamera(c->Frame);
        c->ApplyClipping();
    } catch (const EPropertyReadError&) {
    }
}

void TD3DWorldModel::SetCamera(int Index)
{
    Wake();
    TMobile* m = GetCurrentMobile();
    if (!m) {
        // With no vehicle, the caption time still restarts.
        CaptionTime = 0;
        return;
    }
    if (m->GetCameraCount() == 0)
        return;
    try {
        // Clamped to the vehicle's cameras. Unlike UpdateCamera, this also applies the view field.
        m->CameraIndex = std::max(0, std::min(Index, m->GetCameraCount() - 1));
        TCamera* c = m->GetCamera(m->CameraIndex);
        viewport.SetCamera(c->Frame);
        c->ApplyClipping();
        c->ApplyViewField();
        CaptionTime = 0;
    } catch (const EPropertyReadError&) {
    }
}

// --- the surface -------------------------------------------------------------------------------

void TD3DWorldModel::Initialize()
{
    if (initialized)
        Finalize();
    if (InitializeWorld(true))
        InitializeViewport();
}

void TD3DWorldModel::Finalize()
{
    // A scene frame left by a failed load is torn down as well.
    if (initialized || sceneFrame)
        FinalizeWorld();
}

bool TD3DWorldModel::LoadNamedScene(const QString& Name, QString& Status)
{
    const auto refuse = [&] {
        Status = QStringLiteral("Scene refused: \"%1\"").arg(printable(Name));
        qCWarning(lcWorld).noquote() << Status;
        return false;
    };
    // Only a bare file name ending in ".ini" of at most 255 characters is taken; "../x.ini",
    // "a/x.ini" and "x.txt" are refused.
    if (Name.isEmpty() || Name.size() > 255 || Name.contains(QLatin1String("..")) || Name.contains(u'/')
        || Name.contains(u'\\') || !Name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        return refuse();
    for (const QChar c : Name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return refuse();
    const QString folder = ScenesFolder();
    // The default scene is written only for its own name in the default folder.
    if (QDir(folder) == QDir(DefaultScene::Folder()) && Name == DefaultSceneName())
        WriteDefaultScene(folder);
    const QFileInfo file(QDir(folder).filePath(Name));
    // A directory, a missing file or a symbolic link is refused.
    if (!file.isFile() || file.isSymLink())
        return refuse();
    // The path is recorded before loading, so it stays the stored scene even when loading fails.
    SetIniFile(file.filePath());
    if (initialized)
        Finalize();
    // No file question is asked here: a missing file just fails.
    if (InitializeWorld(false))
        InitializeViewport();
    Visible = true;
    Status = initialized ? QStringLiteral("Scene loaded: %1").arg(Name) : QStringLiteral("Scene not loaded: %1").arg(Name);
    return initialized;
}

bool TD3DWorldModel::InitializeWorld(bool AskForFile)
{
    const QString file = GetIniFile();
    // The default scene is written before the file's presence is tested; a failure to write is
    // only logged.
    if (!IniFilePath.isEmpty() && !IniFileName.isEmpty() && QDir(IniFilePath) == QDir(DefaultScene::Folder())
        && IniFileName == DefaultSceneName() && !WriteDefaultScene(IniFilePath))
        qCWarning(lcWorld).noquote() << "the default scene could not be written to" << IniFilePath;
    if (IniFilePath.isEmpty() || IniFileName.isEmpty() || !QFileInfo(file).isFile()) {
        // One question at a time; askForScene clears the flag.
        if (AskForFile && !questionPosted) {
            // Asked once the call is over, as the notices are.
            questionPosted = true;
            QMetaObject::invokeMethod(this, [this] { askForScene(); }, Qt::QueuedConnection);
        }
        return false;
    }
    // A new scene tries drawing again after an earlier render failure.
    renderFailed = false;
    notice.clear();
    iniFile = readScene(file);
    if (!iniFile) {
        ShowMessage(QStringLiteral("Invalid ini file."));
        return false;
    }
    try {
        sceneFrame = TRmFrame::Create();
        cameraFrame = TRmFrame::Create(sceneFrame);
        viewport.SetCamera(cameraFrame);
        viewport.SetProjection(TRmProjection::Perspective);
        searchPath.Clear();
        // The media folder goes on the search path before items and particles load; the particle
        // pictures are found through it.
        MediaFilePath = ItemFields::MediaPath(*iniFile);
        searchPath.Add(MediaFilePath);

        // Order: items and seabed, transponders, then vehicles, whose node devices are registered
        // as each is read. Particles and the sonar scene's root come after all of them.
        LoadModelItems();
        LoadTransponders();
        LoadVehicles();
        SceneObjectsLoaded();

        worldLight = std::make_shared<TRmLight>(TRmLightType::Directional, lightIntensity, lightIntensity, lightIntensity);
        lightFrame = TRmFrame::Create(sceneFrame);
        // The light points along -y, straight down, since y is Up.
        lightFrame->SetOrientation(sceneFrame.get(), {0, -1, 0}, {0, 0, 1});
        lightFrame->AddLight(worldLight);

        // The stored fog range, colour and enable go onto the new scene frame.
        SetFogRange(fogStart, fogEnd);
        SetFogColour(fogColour);
        SetFogEnabled(fogEnabled);

        // Only now may the world run passes. A throw from SceneReady below is still caught and
        // undone by FinalizeWorld.
        renderingWorld = this;
        initialized = true;
        lastIdle = now();
        shownKey.reset();

        SceneReady();
    } catch (const std::exception& e) {
        // Nothing leaves the loading: what failed is told and the scene given up.
        qCWarning(lcWorld).noquote() << "scene" << file << "failed:" << e.what();
        // Any exception gives one message for the whole file, and the half-built scene is torn
        // down.
        ShowMessage(QStringLiteral("Invalid .ini file. Could not read: %1").arg(file));
        FinalizeWorld();
        return false;
    }
    // The timer starts only for a scene that loaded.
    updateTimer();
    return true;
}

void TD3DWorldModel::askForScene()
{
    questionPosted = false;
    QString chosen = IniFilePath.isEmpty() ? DefaultScene::Folder() : IniFilePath;
    const QPointer<TD3DWorldModel> self(this);
    // chosen goes in as the starting folder and comes back as the chosen file.
    const bool ok = ScenePrompts().AskOpenFile(QStringLiteral("Open"), QStringLiteral("Ini Files (*.ini)"),
                                               QStringLiteral("ini"), chosen);
    if (!self)
        return;
    // The choice is only recorded; loading it is left to a later call.
    if (ok)
        SetIniFile(chosen);
    else
        ShowMessage(QStringLiteral("Invalid ini file."));
}

QString TD3DWorldModel::DefaultSceneName() const
{
    return DefaultScene::Name();
}

bool TD3DWorldModel::WriteDefaultScene(const QString& Folder)
{
    return DefaultScene::WriteIfMissing(Folder);
}

std::unique_ptr<TVisualComponent> TD3DWorldModel::MakeModelItem(int Index, const QString&)
{
    // The default item is a plain visual component under the scene frame; the name is not used
    // here.
    return std::make_unique<TVisualComponent>(Index, sceneFrame, this, 0);
}

std::unique_ptr<TMobile> TD3DWorldModel::MakeMobile(int Index, const QString& Class)
{
    // The caller upper-cases CLASS. Any other class gives no vehicle and leaves an empty slot.
    if (Class == QLatin1String("ROV"))
        return std::make_unique<TRov>(Index, sceneFrame, this);
    if (Class == QLatin1String("SHIP"))
        return std::make_unique<TShip>(Index, sceneFrame, this);
    return nullptr;
}

void TD3DWorldModel::SceneObjectsLoaded()
{
    SonarScene = TRmFrame::Create();
    // The particles draw from the world's random source.
    Particles = std::make_unique<TParticleFactory>(this, random);
    SetParticlesEnabled(particlesEnabled);
}

void TD3DWorldModel::SceneReady()
{
    SonarSurface = std::make_unique<TSonarSimulatorRenderDXDraw>();
    // The sonar scene is built from this callback. The sonars get the surface before it
    // initialises.
    SonarSurface->OnInitialize = [this] { SonarSurfaceInitialized(); };
    SonarSurface->Visible = false;
    AttachSonarSurfaces();
    SonarSurface->Initialize();
}

void TD3DWorldModel::TickScene(int)
{
    // Particles drift around the current vehicle's current camera.
    if (TMobile* m = GetCurrentMobile(); m && Particles && m->GetCameraCount() > 0) {
        try {
            Particles->Animate(*m->GetCamera(m->CameraIndex)->Frame);
        } catch (const EPropertyReadError&) {
        }
    }
}

// Draws nothing here. It is drawn both into the frame key and onto the picture, so the key changes
// when the overlays do.
void TD3DWorldModel::DrawOverlays(QPainter&) {}

void TD3DWorldModel::InitializeViewport()
{
    UpdateCamera();
}

void TD3DWorldModel::LoadModelItems()
{
    const QString model = QStringLiteral("MODEL");
    // Item names come from MODELITEMS in the MODEL section; j, the position in that list, is the
    // item's index.
    const QStringList names = SplitCommaText(iniFile->ReadString(model, QStringLiteral("MODELITEMS"), QString()));
    for (int j = 0; j < names.size(); ++j) {
        const QString& name = names[j];
        try {
            // An item whose reading fails is told and not kept half read.
            if (name.compare(QLatin1String("SEABED"), Qt::CaseInsensitive) == 0) {
                auto seabed = std::make_unique<TSeabed>(j, sceneFrame, this, 0);
                seabed->ReadIni(*iniFile, model, name);
                // Kept only once fully read; a second SEABED entry replaces the first. SeabedGrid
                // points into the kept seabed, so the two are set and cleared together.
                Seabed = std::move(seabed);
                SeabedGrid = &Seabed->Grid;
            } else {
                auto item = MakeModelItem(j, name);
                item->ReadIni(*iniFile, model, name);
                ModelItems.push_back(std::move(item));
            }
        } catch (const EReadModelError& e) {
            // A read error shows its own text. Any other exception is logged and shown as a read
            // error for the item.
            ShowMessage(e.Message());
        } catch (const std::exception& e) {
            qCWarning(lcWorld).noquote() << model << name << e.what();
            ShowMessage(ItemFields::CouldNotRead(model, name));
        }
    }
    // Warned only when SeabedRequired says a seabed must be present.
    if (!SeabedGrid && SeabedRequired())
        ShowMessage(QStringLiteral("Invalid .ini file. No Seabed defined. %1").arg(GetIniFile()));
}

void TD3DWorldModel::LoadVehicles()
{
    const QStringList names = SplitCommaText(iniFile->ReadString(QStringLiteral("MODEL"), QStringLiteral("VEHICLES"), QString()));
    Mobiles.clear();
    // One slot per name, so a vehicle's index is its position in VEHICLES. An unknown class leaves
    // its slot null, and later loops skip null slots.
    Mobiles.resize(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const QString cls = iniFile->ReadString(names[i], QStringLiteral("CLASS"), QString()).toUpper();
        Mobiles[size_t(i)] = MakeMobile(i, cls);
        if (!Mobiles[size_t(i)])
            continue;
        try {
            Mobiles[size_t(i)]->ReadIni(*iniFile, names[i]);
            // Node devices are registered only for a vehicle that read through; a vehicle that
            // threw stays in its slot.
            RegisterNodeDevices(*Mobiles[size_t(i)]);
        } catch (const EReadModelError& e) {
            ShowMessage(e.Message());
        } catch (const std::exception& e) {
            qCWarning(lcWorld).noquote() << names[i] << e.what();
            ShowMessage(QStringLiteral("Could not read component %1").arg(names[i]));
        }
    }
}

void TD3DWorldModel::LoadTransponders()
{
    const QStringList names = SplitCommaText(iniFile->ReadString(QStringLiteral("MODEL"), QStringLiteral("TRANSPONDERS"), QString()));
    Tethered.clear();
    for (int i = 0; i < names.size(); ++i) {
        // Added before reading, so a transponder that fails still stays in the list.
        Tethered.push_back(std::make_unique<TTethered>(i, sceneFrame, this));
        try {
            Tethered.back()->ReadIni(*iniFile, names[i]);
        } catch (const EReadModelError& e) {
            ShowMessage(e.Message());
        } catch (const std::exception& e) {
            qCWarning(lcWorld).noquote() << names[i] << e.what();
            ShowMessage(QStringLiteral("Could not read tethered %1 .ini file").arg(names[i]));
        }
    }
}

void TD3DWorldModel::RegisterNodeDevices(const TMobile& Vehicle)
{
    TNodeTable table{};
    Vehicle.FillNodeTable(table);
    // The first vehicle to claim a node keeps it: if vehicles 0 and 1 both carry node 5, vehicle
    // 0's device stays.
    for (size_t n = 0; n < table.size(); ++n)
        if (table[n] && !NodeDevices[n])
            NodeDevices[n] = table[n];
}

void TD3DWorldModel::AttachSonarSurfaces()
{
    // Only acoustic sonars among the node devices get the surface and the sonar scene.
    for (TNodeDevice* d : NodeDevices)
        if (auto* sonar = dynamic_cast<TASNSonar*>(d)) {
            sonar->SonarSurface = SonarSurface.get();
            sonar->SonarScene = SonarScene;
        }
}

void TD3DWorldModel::SonarSurfaceInitialized()
{
    if (SonarSurface)
        BuildSonarScene();
    // OnWorldInit runs after the sonar scene is built.
    if (OnWorldInit)
        OnWorldInit(this);
}

void TD3DWorldModel::BuildSonarScene()
{
    const QString model = QStringLiteral("MODEL");
    SonarSeabed = std::make_unique<TSeabed>(0, SonarScene, this, 0);
    try {
        // A failing sonar seabed is told, and the rest of the sonar scene is still built.
        SonarSeabed->ReadIni(*iniFile, model, QStringLiteral("SONARSEABED"));
    } catch (const EReadModelError& e) {
        ShowMessage(e.Message());
    }
    // Null vehicle slots are skipped.
    for (const auto& m : Mobiles)
        if (m)
            m->AttachToSonarScene(SonarScene);
    for (const auto& item : ModelItems)
        item->AttachToSonarScene(SonarScene);
    for (const auto& t : Tethered)
        t->AttachToSonarScene(SonarScene);
}

void TD3DWorldModel::FinalizeWorld()
{
    if (renderingWorld)
        renderingWorld = nullptr;
    initialized = false;
    shownKey.reset();
    // With initialized false, this stops the timer.
    updateTimer();
    // The table holds pointers into the vehicles, so it is cleared before they are freed.
    NodeDevices.fill(nullptr);
    SonarSurface.reset();
    Particles.reset();
    Mobiles.clear();
    Tethered.clear();
    ModelItems.clear();
    SeabedGrid = nullptr;
    Seabed.reset();
    SonarSeabed.reset();
    // The viewport lets go of the camera frame before the frames are freed.
    viewport.SetCamera(nullptr);
    worldLight.reset();
    lightFrame.reset();
    cameraFrame.reset();
    sceneFrame.reset();
    SonarScene.reset();
}

// --- rendering ---------------------------------------------------------------------------------

void TD3DWorldModel::SetFrameRate(int Fps)
{
    // 0 means no limit from the rate; anything above 1000 is cut to 1000.
    frameRate = std::clamp(Fps, 0, 1000);
    Wake();
}

int TD3DWorldModel::FrameGapMs() const
{
    // The longest of the pace's floor, the rate's gap and the screen's refresh wins. 30 fps gives
    // 34 ms and a 60 Hz screen gives 17 ms; the larger of these and FramePace::FrameMs is used.
    int gap = int(FramePace::FrameMs);
    if (frameRate > 0)
        gap = std::max(gap, (1000 + frameRate - 1) / frameRate);
    if (const double screen = view ? view->RefreshRate() : 0; screen >= 1)
        gap = std::max(gap, int(std::ceil(1000 / screen)));
    return gap;
}

int TD3DWorldModel::frameWaitMs() const
{
    return FramePace::WaitMs(frameEndNs, frameCostNs, nowNs(), FrameGapMs());
}

void TD3DWorldModel::updateTimer()
{
    // Passes run only for a loaded world that is the rendering world, with drawing on and a view
    // that is shown.
    const bool run = initialized && renderingWorld == this && renderScene && view && view->Shown();
    if (run && !running) {
        running = true;
        lastIdle = now();
        resting = false;
        stillPasses = 0;
        waitUntil = -1;
        stepCarry = 0;
        // A fresh start: no rest, no wait and no carried time, with the first pass one slice
        // later.
        arm(PassMs);
    } else if (!run && running) {
        running = false;
        timer.stop();
    }
}

void TD3DWorldModel::arm(qint64 Ms)
{
    if (!running)
        return;
    armedAt = now();
    // Never armed for more than a rest look's 200 ms, so long waits are made of looks.
    armedMs = std::clamp<qint64>(Ms, 0, RestLookMs);
    timer.start(int(armedMs));
}

int TD3DWorldModel::TimerDueMs() const
{
    // -1 when no timer is running.
    return running ? int(std::max<qint64>(0, armedAt + armedMs - now())) : -1;
}

// After settling the time, the timer is brought forward to the next allowed frame, but no sooner
// than one slice. With frameWaitMs 5 it is armed for 16 ms, unless it is already due sooner, say
// in 10 ms, in which case that stays.
void TD3DWorldModel::Wake()
{
    stillPasses = 0;
    waitUntil = -1;
    if (resting) {
        resting = false;
        // The world's time stood still while it rested.
        lastIdle = now();
        stepCarry = 0;
    } else if (running && !passing) {
        // What changes now must not take the time that passed before it (a mark pinged again
        // would end its hold that much sooner): the world's own steps catch up first.
        const qint64 t = now();
        // Catch-up is capped at a minute.
        if (const int ms = int(std::clamp<qint64>(t - lastIdle, 0, 60000)); ms > 0) {
            lastIdle = t;
            advance(ms, true);
        }
    }
    // The next pass steps one pass's time, once a frame may be drawn; a call due sooner stays.
    if (const int wait = std::max(frameWaitMs(), PassMs); running && (!timer.isActive() || TimerDueMs() > wait))
        arm(wait);
}

int TD3DWorldModel::NextChangeMs() const
{
    int next = -1;
    const auto soonest = [&next](int Ms) {
        // Negative values mean no change and are ignored; the smallest remaining value wins.
        if (Ms >= 0 && (next < 0 || Ms < next))
            next = Ms;
    };
    // The caption is on the frames of the passes that start within its two seconds.
    const bool caption = CaptionTime < 2000 && viewCamera();
    // The caption coming or going is a change now; while the caption shows, the next change is its
    // end.
    if (caption != captionDue)
        soonest(0);
    else if (caption)
        soonest(2000 - CaptionTime);
    // Drifting particles move every pass.
    if (const TMobile* m = GetCurrentMobile(); m && m->GetCameraCount() > 0 && particlesEnabled && Particles
                                               && Particles->Ready() && !Particles->Particles().empty())
        soonest(0);
    // A vehicle transponder that is pinging moves every pass.
    for (const auto& m : Mobiles)
        if (const auto* active = dynamic_cast<const TActive*>(m.get()))
            for (const auto& t : active->Transponders)
                if (t && t->Visual && t->Pinging)
                    soonest(0);
    for (const auto& t : Tethered)
        if (t->Transponder && t->Transponder->Visual)
            soonest(t->Transponder->PingVisual()->NextChangeMs());
    return next;
}

qint64 TD3DWorldModel::changeWaitMs(int ChangeMs) const
{
    // The steps run in whole passes, the caption's time as it comes: both must have got there.
    const qint64 steps = (ChangeMs + PassMs - 1) / PassMs;
    // ChangeMs 40 with stepCarry 10: three slices make 48 ms, less the 10 carried gives 38, so 40
    // is waited. ChangeMs 20 with nothing carried waits 32.
    return std::max<qint64>(ChangeMs, steps * PassMs - stepCarry);
}

bool TD3DWorldModel::IdleRender()
{
    // True when no pass ran, false after one.
    if (!initialized)
        return true;
    if (!renderScene) {
        updateTimer();
        return true;
    }
    if (renderingWorld != this || (view && !view->Shown())) {
        updateTimer();
        return true;
    }
    const qint64 t = now();
    // While resting or waiting for a known change, only a look is made.
    if (resting || (waitUntil >= 0 && t < waitUntil)) {
        // A look, not a pass: nothing is stepped until something moves or shows a change.
        look();
        return true;
    }
    waitUntil = -1;
    // Elapsed time since the last pass, capped at a minute.
    const int ms = int(std::clamp<qint64>(t - lastIdle, 0, 60000));
    lastIdle = t;
    // While this is set, Wake does not step the world inside this pass.
    passing = true;
    tick(ms, true);
    passing = false;
    // OnTick may have torn the scene down.
    if (!initialized)
        return false;
    int held = 0;
    const bool changed = showChanges(held);
    planNextPass(changed, held);
    return false;
}

void TD3DWorldModel::planNextPass(bool Changed, int HeldMs)
{
    qint64 next = PassMs;
    // A frame held back by the pace is drawn when the pace allows.
    if (HeldMs > 0) {
        // The changed picture once the pace allows.
        stillPasses = 0;
        next = HeldMs;
    } else if (const int change = NextChangeMs(); change == 0) {
        // Moving by itself: one pass for each frame the pace allows.
        stillPasses = 0;
        next = frameWaitMs();
        // When a frame is allowed now, the full gap is waited instead of 0.
        if (next == 0)
            next = FrameGapMs();
    } else if (change > 0) {
        // Nothing changes before then: the whole time is stepped at once.
        stillPasses = 0;
        // The whole wait is stepped in one pass, but not before the pace allows a frame.
        next = std::max<qint64>(changeWaitMs(change), frameWaitMs());
    } else if (Changed) {
        stillPasses = 0;
    } else if (++stillPasses >= StillPassesToRest) {
        // Twelve still passes, about 200 ms at 16 ms each, put the world to rest.
        resting = true;
        arm(RestLookMs);
        return;
    }
    // A wait longer than one slice is marked, so timer calls before then are looks.
    if (next > PassMs)
        waitUntil = now() + next;
    arm(next);
}

void TD3DWorldModel::look()
{
    // The shown picture is stale, so a real pass follows.
    if (shownChanged()) {
        Wake();
        return;
    }
    const int change = NextChangeMs();
    if (resting) {
        // Resting ends once anything will change.
        if (change >= 0)
            Wake();
        else
            arm(RestLookMs);
        return;
    }
    if (change < 0) {
        // The change waited for no longer comes (a ping switched off).
        waitUntil = -1;
        resting = true;
        arm(RestLookMs);
        return;
    }
    // One that comes sooner now counts from the last pass, as the steps do.
    waitUntil = std::min(waitUntil, lastIdle + changeWaitMs(change));
    // A change that comes sooner pulls waitUntil in, counted from the last pass; the timer fires
    // by then or after 200 ms.
    arm(std::min<qint64>(waitUntil - now(), RestLookMs));
}

void TD3DWorldModel::RenderFrame(int Elapsed)
{
    // Not sliced: the whole time is one step, and a frame is always drawn.
    tick(Elapsed, false);
    if (!initialized)
        return;
    const TRmDrawList list = drawList();
    showFrame(list, frameKey(list));
}

void TD3DWorldModel::tick(int Elapsed, bool Sliced)
{
    if (OnTick)
        OnTick(this, Elapsed);
    if (!initialized)
        return;
    const QSize size = SurfaceSize();
    // The viewport follows the surface's size on each tick.
    viewport.ForceUpdate(0, 0, size.width(), size.height());
    advance(Elapsed, Sliced);
}

void TD3DWorldModel::advance(int Elapsed, bool Sliced)
{
    if (Sliced) {
        // Time is stepped in whole 16 ms slices, with the rest carried: 10 carried plus 25 gives
        // two steps and 3 carried.
        stepCarry += Elapsed;
        const int steps = stepCarry / PassMs;
        stepCarry -= steps * PassMs;
        for (int k = 0; k < steps && initialized; ++k)
            step(PassMs);
    } else {
        step(Elapsed);
    }
    // The caption's time runs only while the caption is due.
    captionDue = CaptionTime < 2000 && viewCamera();
    if (captionDue)
        CaptionTime += Elapsed;
}

void TD3DWorldModel::step(int Ms)
{
    // Vehicle transponders step once per slice, whatever the slice's length.
    for (const auto& m : Mobiles)
        if (auto* active = dynamic_cast<TActive*>(m.get()))
            active->StepPings();
    for (const auto& t : Tethered)
        t->Tick(Ms);
    TickScene(Ms);
}

TCamera* TD3DWorldModel::viewCamera() const
{
    TMobile* m = GetCurrentMobile();
    if (!m || m->CameraIndex < 0 || m->CameraIndex >= m->GetCameraCount())
        return nullptr;
    return m->GetCamera(m->CameraIndex);
}

TRmDrawList TD3DWorldModel::drawList() const
{
    const QSize size = SurfaceSize();
    return RmDrawList(*sceneFrame, viewport, size.width(), size.height());
}

TD3DWorldModel::TFrameKey TD3DWorldModel::frameKey(const TRmDrawList& List)
{
    TFrameKey key;
    key.Notice = notice;
    // After a render failure the key holds only the notice, so nothing more is drawn until the
    // notice changes.
    if (renderFailed)
        return key;
    key.Scene = RmDrawListKey(List);
    // The overlays as drawing commands: cheap to record, and they change exactly when the
    // overlays would.
    QPicture overlays;
    {
        QPainter p(&overlays);
        DrawOverlays(p);
    }
    // The overlays' recorded commands stand for them in the key.
    key.Overlays = QByteArray(overlays.data(), int(overlays.size()));
    // Asked again: the vehicle or camera may have changed since the last pass.
    if (const TCamera* camera = captionDue ? viewCamera() : nullptr)
        key.Caption = camera->Caption;
    return key;
}

bool TD3DWorldModel::showChanges(int& HeldMs)
{
    // A software renderer draws a large frame in tens of milliseconds: a picture that has not
    // changed is left as it is, and one that has waits for the frame pace.
    HeldMs = frameWaitMs();
    // The pace does not allow a frame yet: this is reported as a change and held for HeldMs.
    if (HeldMs > 0)
        return true;
    const TRmDrawList list = drawList();
    TFrameKey key = frameKey(list);
    // The key matches the shown frame, so nothing is drawn.
    if (shownKey && *shownKey == key)
        return false;
    showFrame(list, std::move(key));
    return true;
}

bool TD3DWorldModel::shownChanged()
{
    if (!shownKey)
        return true;
    const TRmDrawList list = drawList();
    // Compares keys without drawing.
    return frameKey(list) != *shownKey;
}

void TD3DWorldModel::showFrame(const TRmDrawList& List, TFrameKey Key)
{
    const qint64 start = nowNs();
    draw(List);
    if (!lastFrame.isNull())
        qCDebug(lcWorldFrames).noquote() << "frame" << lastFrame.width() << "x" << lastFrame.height();
    if (!lastFrame.isNull()) {
        QPainter p(&lastFrame);
        DrawOverlays(p);
    }
    if (const TCamera* camera = captionDue ? viewCamera() : nullptr; camera && !lastFrame.isNull()) {
        QPainter p(&lastFrame);
        QFont font = p.font();
        font.setPointSize(12);
        p.setFont(font);
        p.setPen(Qt::yellow);
        // The caption is drawn in 12-point yellow at the top left.
        p.drawText(QRect(QPoint(0, 0), lastFrame.size()), Qt::AlignLeft | Qt::AlignTop, camera->Caption);
    }
    if (view) {
        if (!lastFrame.isNull())
            view->ShowFrame(lastFrame);
        view->ShowNotice(notice);
    }
    // What failed to draw here shows as the notice.
    Key.Notice = notice;
    // The key is now the one shown, and later passes compare against it.
    shownKey = std::move(Key);
    frameEndNs = nowNs();
    // The cost feeds the pacing in frameWaitMs.
    frameCostNs = frameEndNs - start;
}

void TD3DWorldModel::draw(const TRmDrawList& List)
{
    // After one failure, no drawing is tried until a scene loads again.
    if (renderFailed)
        return;
    // The renderer is made on the first draw.
    if (!renderer)
        renderer = std::make_unique<TGlRenderer>();
    QString why;
    if (renderer->Render(List, lastFrame, &why)) {
        notice.clear();
        return;
    }
    // No context here: the world goes on without pictures, and the view says why.
    renderFailed = true;
    lastFrame = QImage();
    notice = QStringLiteral("3-D view not drawn: %1").arg(why);
    qCWarning(lcWorld).noquote() << notice;
}

QString TD3DWorldModel::RendererName() const
{
    // Empty until the first draw has made a renderer.
    return renderer ? renderer->RendererName() : QString();
}
