#pragma once

// The simulator world: a scene file loaded into a seabed, static objects, vehicles with their
// cameras, lights and instruments, and tethered transponders; stepped while it is shown and
// something in it moves (at its frame rate, or when its next timed change is due), drawn only
// when its picture changed. This class holds the loading, the settings, the setters and the
// steps of each frame, with no widget: a view (TD3DWorldView, the thin TD3DWorldWidget) shows
// the frames. The scene loads headless ("initialising the surface" needs no OpenGL); meshes go
// to OpenGL on the first frame drawn, and where the machine has no context the view shows a
// notice while the world still loads, moves and ticks.
//
// The chart world is a variant of this class: it gives its own settings, default scene, model
// items, vehicle classes and frame steps through the virtual operations below, and keeps the
// loading, the setters and the render loop.
//
// Settings under "Simulator" of the settings store: LightIntensity, FogColour, FogEnabled,
// FogStart, FogEnd, NParticles, ParticlesEnabled, IniFilePath, IniFileName.

#include "core/registry_ctrl.h"
#include "scene/rm/rm_texture.h"
#include "scene/rm/rm_viewport.h"
#include "scene/scene/d3d_scene.h"
#include "scene/scene/mobile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class TGlRenderer;
class TIniFile;
class TParticleFactory;
class TRmFrame;
class TRmLight;
class TSeabed;
struct TRmDrawList;
class TSonarSimulatorRenderDXDraw;
class TMobile;
class TVisualComponent;
class TNodeDevice;
struct TD3DENZRec;

// What the world needs of whatever shows it.
class TD3DWorldView
{
public:
    virtual ~TD3DWorldView() = default;
    // On screen (frames are drawn only then).
    virtual bool Shown() const = 0;
    virtual QSize SurfaceSize() const = 0;
    // Frames a second the screen shows (0: not known); frames are never drawn faster.
    virtual double RefreshRate() const { return 0; }
    virtual void ShowFrame(const QImage& Frame) = 0;
    // Why no frame is drawn (empty: frames are drawn).
    virtual void ShowNotice(const QString& Text) = 0;
};

class TD3DWorldModel : public QObject, public TD3DScene
{
    Q_OBJECT

public:
    explicit TD3DWorldModel(QObject* Parent = nullptr);
    // Finalises the scene and writes the settings. A variant finalises and writes its own in
    // its destructor, then lets go of the settings store.
    ~TD3DWorldModel() override;

    void SetView(TD3DWorldView* View);
    // What the world shows or does changes from outside now: the world's own time catches up to
    // now first, and a resting or waiting world passes again one pass's time on, once the
    // frame pace allows (without this call, within a look's time).
    void Wake();
    // Nothing in the world moves by itself: the timer only looks for a change from outside.
    bool Resting() const { return resting; }
    // The most frames a second its owner wants drawn (a recording's rate); 0: as many as the
    // screen shows. Passes of a world that moves by itself keep the same rate.
    void SetFrameRate(int Fps);
    int FrameRate() const { return frameRate; }
    // Milliseconds between two frames at least: the frame pace's, the screen's and FrameRate's.
    int FrameGapMs() const;
    // Milliseconds of the world's clock until its timer next calls IdleRender; -1 while it does
    // not run (not shown, not initialised).
    int TimerDueMs() const;
    // The view was shown or hidden: frames start or stop.
    void ViewShownChanged();
    // Frame size when no view gives one (the render tool, tests).
    void SetSurfaceSize(const QSize& Size) { surfaceSize = Size; }
    QSize SurfaceSize() const;
    // Milliseconds of a monotonic clock, and uniform numbers in [0, 1) for the particles; the
    // process's own when not set.
    void SetClock(std::function<qint64()> Clock) { clock = std::move(Clock); }
    void SetRandom(std::function<double()> Random) { random = std::move(Random); }

    // Published properties.
    bool Visible = true;
    std::function<void(TD3DWorldModel* Sender, int LagCount)> OnTick;
    std::function<void(TD3DWorldModel* Sender)> OnWorldInit;
    TRegistryCtrl* Registry() const { return registry; }
    void SetRegistry(TRegistryCtrl* R) { registry = R; }
    int ParticleDensity() const { return particleDensity; }
    void SetParticleDensity(int Value);
    bool ParticlesEnabled() const { return particlesEnabled; }
    void SetParticlesEnabled(bool Value);
    bool RenderScene() const { return renderScene; }
    void SetRenderScene(bool Value);

    // The settings read once the world is set up (the settings store must be set).
    void Loaded();
    virtual void LoadSettings();
    virtual void SaveSettings();

    QString IniFilePath;
    QString IniFileName;
    void SetIniFile(const QString& FileName);
    QString GetIniFile() const;

    // The surface: initialising loads the scene file (or, when it is missing, asks for one to
    // load next time, after the call); finalising frees the scene.
    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized; }

    // The entry for scene names that come in node messages: only a plain ".ini" name (no
    // control characters, no "..", no folder) of a regular file in the scenes folder loads;
    // nothing else loads or asks the operator. Status says what happened.
    bool LoadNamedScene(const QString& Name, QString& Status);
    // The scenes folder (IniFilePath, or the default one when that is empty).
    QString ScenesFolder() const;

    void SetVehicle(int Index);
    void SetCamera(int Index);
    void UpdateCamera();
    TMobile* GetCurrentMobile() const;
    int CurrentVehicle = 0;
    int CaptionTime = 0;

    void SetFogEnabled(bool Value);
    void SetFogRange(float Start, float End);
    void SetFogColour(uint32_t Colour);
    void SetLightIntensity(float Value);
    bool FogEnabled() const { return fogEnabled; }
    float FogStart() const { return fogStart; }
    float FogEnd() const { return fogEnd; }
    uint32_t FogColour() const { return fogColour; }
    float LightIntensity() const { return lightIntensity; }

    // One pass of the render loop while the world is initialised and RenderScene is on: the
    // world's steps (in steps of a 16 ms pass however long since the last, so things move at
    // the same speed at any frame rate), then a frame if anything it shows changed since the
    // last one and the frame pace allows (else once it does). Before a timed change is due, or
    // while resting, a look for a change from outside instead. True ("done") when no pass ran.
    bool IdleRender();
    // The world's steps and a frame drawn, changed or not (the render tool, tests).
    virtual void RenderFrame(int Elapsed);
    // The last frame drawn; null before the first or without OpenGL.
    const QImage& LastFrame() const { return lastFrame; }
    // Why frames are not drawn (empty while they are).
    const QString& Notice() const { return notice; }
    // The OpenGL renderer's name once it has drawn.
    QString RendererName() const;
    // The world that renders: the one initialised last; none once any world finalises.
    static TD3DWorldModel* RenderingWorld();

    // What the scene holds.
    std::unique_ptr<TSeabed> Seabed;
    const TD3DENZRec* SeabedGrid = nullptr;
    std::vector<std::unique_ptr<TVisualComponent>> ModelItems;
    std::vector<std::unique_ptr<TMobile>> Mobiles;
    std::vector<std::unique_ptr<TTethered>> Tethered;
    std::unique_ptr<TSeabed> SonarSeabed;
    std::array<TNodeDevice*, 256> NodeDevices{};
    std::unique_ptr<TParticleFactory> Particles;
    std::unique_ptr<TSonarSimulatorRenderDXDraw> SonarSurface;
    std::shared_ptr<TRmFrame> SonarScene;
    QString MediaFilePath;

    // TD3DScene.
    const std::shared_ptr<TRmFrame>& SceneFrame() const override { return sceneFrame; }
    const std::shared_ptr<TRmFrame>& CameraFrame() const override { return cameraFrame; }
    TRmViewport& Viewport() override { return viewport; }
    const TRmSearchPath& SearchPath() const override { return searchPath; }
    bool HasScene() const override { return sceneFrame != nullptr; }
    // What the scene could not take: the status line has it at once (OnStatus; without one, the
    // main window's), and the operator one notice of them all after the call that loaded, never
    // from inside it: a load runs inside a paint or a message's delivery, where a prompt's loop
    // would let the window, or this world, go under it.
    void ShowMessage(const QString& Text) override;
    std::function<void(const QString& Text)> OnStatus;
    // The messages that notice will hold (each once, at most MaxNoticeLines of them).
    const QStringList& PendingMessages() const { return pendingMessages; }
    static constexpr int MaxNoticeLines = 20;

protected:
    // The scene this world writes into the scenes folder when it is missing there.
    virtual QString DefaultSceneName() const;
    virtual bool WriteDefaultScene(const QString& Folder);
    // Whether a scene without SEABED is told to the operator.
    virtual bool SeabedRequired() const { return true; }
    // A MODELITEMS item other than the seabed; a plain static object here.
    virtual std::unique_ptr<TVisualComponent> MakeModelItem(int Index, const QString& Name);
    // The vehicle of a section's CLASS (upper case); none for a class this world has not.
    virtual std::unique_ptr<TMobile> MakeMobile(int Index, const QString& Class);
    // Once the model items, transponders and vehicles are in (before light and fog): the
    // simulator's sonar scene and particles.
    virtual void SceneObjectsLoaded();
    // Once the world is initialised: the simulator's sonar surface, whose start fires
    // OnWorldInit.
    virtual void SceneReady();
    virtual void InitializeViewport();
    virtual void FinalizeWorld();
    // The steps of a frame before it is drawn (after the pings and the tethered items).
    virtual void TickScene(int Elapsed);
    // Drawn on the frame after the scene, before the camera's caption; also drawn into a
    // recording on every pass, so what it draws must follow from the world's state alone.
    virtual void DrawOverlays(QPainter& P);
    // Milliseconds of passes until the world's own steps next change what it shows (pings, the
    // caption's time, particles): 0 when the next pass does, -1 when none will (it rests).
    virtual int NextChangeMs() const;

    std::unique_ptr<TIniFile> iniFile;
    bool fogEnabled = false;
    float fogStart = 0, fogEnd = 0;
    uint32_t fogColour = 0;
    float lightIntensity = 0;

private:
    bool InitializeWorld(bool AskForFile);
    void tellPending();
    void askForScene();
    void LoadModelItems();
    void LoadVehicles();
    void LoadTransponders();
    void RegisterNodeDevices(const TMobile& Vehicle);
    void AttachSonarSurfaces();
    void SonarSurfaceInitialized();
    void BuildSonarScene();
    // What a frame shows: equal keys, equal pictures.
    struct TFrameKey
    {
        std::vector<uint32_t> Scene;
        QByteArray Overlays;
        QString Caption;
        QString Notice;
        bool operator==(const TFrameKey&) const = default;
    };
    // Sliced: the per-pass steps run once for each whole pass's time elapsed, the rest kept for
    // the next call; else once for all of Elapsed (RenderFrame).
    void tick(int Elapsed, bool Sliced);
    // The world's own time: the steps and the caption's time.
    void advance(int Elapsed, bool Sliced);
    void step(int Ms);
    // After a pass: when the next is due, or whether the world rests.
    void planNextPass(bool Changed, int HeldMs);
    // No pass ran: whether anything changed that wants one.
    void look();
    // The timer's next call in Ms (none while the world is not shown).
    void arm(qint64 Ms);
    TCamera* viewCamera() const;
    TRmDrawList drawList() const;
    TFrameKey frameKey(const TRmDrawList& List);
    // A frame if the picture changed and the pace allows; true unless it is known unchanged.
    // HeldMs: how long the pace holds a changed picture back (0: drawn or unchanged).
    bool showChanges(int& HeldMs);
    int frameWaitMs() const;
    // How long to wait for a change ChangeMs of passes away.
    qint64 changeWaitMs(int ChangeMs) const;
    bool shownChanged();
    void showFrame(const TRmDrawList& List, TFrameKey Key);
    void draw(const TRmDrawList& List);
    void updateTimer();
    qint64 now() const;
    qint64 nowNs() const;

    TD3DWorldView* view = nullptr;
    QPointer<TRegistryCtrl> registry;
    qint64 lastIdle = 0;
    bool initialized = false;
    int particleDensity = 20;
    bool particlesEnabled = true;
    bool renderScene = true;

    std::shared_ptr<TRmFrame> sceneFrame;
    std::shared_ptr<TRmFrame> cameraFrame;
    std::shared_ptr<TRmFrame> lightFrame;
    std::shared_ptr<TRmLight> worldLight;
    TRmViewport viewport;
    TRmSearchPath searchPath;

    std::unique_ptr<TGlRenderer> renderer;
    bool renderFailed = false;
    QImage lastFrame;
    QString notice;
    QSize surfaceSize{640, 480};
    // One shot, armed for the next pass or look while the world is shown.
    QTimer timer;
    bool running = false;
    bool passing = false;
    qint64 armedAt = 0, armedMs = 0;
    int frameRate = 0;
    QElapsedTimer elapsed;
    // The caption is on the frames of the last pass.
    bool captionDue = false;
    // Passes in a row that changed nothing; resting: the timer only looks for changes.
    int stillPasses = 0;
    bool resting = false;
    // A timed change is due at this time (world clock, ms): no pass before it, only looks.
    qint64 waitUntil = -1;
    // Time passed that did not make a whole step yet.
    int stepCarry = 0;
    // What the view shows (none until a frame is drawn, again after the view changed), and
    // when the last frame ended and what it cost.
    std::optional<TFrameKey> shownKey;
    qint64 frameEndNs = 0, frameCostNs = 0;
    std::function<qint64()> clock;
    std::function<double()> random;
    QStringList pendingMessages;
    int moreMessages = 0;
    bool noticePosted = false;
    bool telling = false;
    bool questionPosted = false;
};
