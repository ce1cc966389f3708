/*
 * The node takes the exchange's deliveries of video control commands and video frame marks.
 * Commands load a simulation scene into the world, switch from the world to the video tool, or
 * apply a packed run of world commands. Frame marks set curAVIFrame. The node also numbers the
 * frames it appends and logs a mark for each when it may send. SetActive reads the node key before
 * the base registers, so a node without RegCtrl or Key stays unregistered. Handlers act on world
 * and videoTool only where they are set, and raise the OnLoadSimulation, OnLoadVideo and
 * OnNewVideoFrame events.
 */
#include "core/con_video_control.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/core_prompts.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

#include <QPointer>

#include <array>
#include <exception>

// Addressed from Node to the console, as a single-part message, with the frame number stored
// little-endian at FrameAt.
TConMsg VideoFrameIdx::Build(TNodes Node, uint32_t Frame, TDateTime Time)
{
    TConMsg m(Size);
    m.setTime(Time);
    m.setTx(Node);
    m.setRx(NodeConsole);
    m.setMsgType(mtVideoFrameIdx);
    m.data()[ConMsgOffset::Seq] = SeqSingle;
    m.data()[ConMsgOffset::Node] = Node;
    LE::put32(m.data() + FrameAt, Frame);
    return m;
}

int VideoControlCommand::DataSize(uint8_t Code)
{
    // Bytes of data that follow each code byte, indexed by code. For example, code 3 carries 12
    // bytes, so the next code starts 13 bytes further on. A code above MaxCode gives -1, which
    // ends the walk in ProcessWorldCommands.
    static constexpr std::array<int, MaxCode + 1> sizes{0, 40, 48, 12, 4, 8, 4, 13, 5};
    return Code <= MaxCode ? sizes[Code] : -1;
}

TConVideoControl::TConVideoControl(QObject* owner) : TConNode(owner)
{
    ConClass = atVideo;
}

TConVideoControl::~TConVideoControl()
{
    // The base destructor deactivates only through the base SetActive, so this class deactivates
    // here.
    SetActive(false);
}

void TConVideoControl::SetActive(bool Value)
{
    // Settings are read only on the step from inactive to active. A false Ready keeps the base
    // from registering.
    if (Value && !Active())
        Ready = LoadSettings();
    TConNode::SetActive(Value);
}

bool TConVideoControl::LoadSettings()
{
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    // Key defaults: no location, node 0, priority 0, class atSonar and remote connect type 0.
    ReadNodeKey(reg, {QString(), 0, 0, atSonar, 0});
    return true;
}

void TConVideoControl::Write(const TConMsgView& Msg)
{
    // A handler or an event may destroy this node, so the base Write runs only if it still exists.
    QPointer<TConVideoControl> self(this);
    switch (Msg.MsgType()) {
    case mtVideoControlCommand:
        // A peer's command must not take the exchange's delivery down with it.
        if (Msg.has(ConMsgOffset::Payload, 1)) {
            try {
                HandleCommand(Msg, Msg.u8(ConMsgOffset::Payload));
            } catch (const std::exception& e) {
                DebugOut("Video control command failed: %s", e.what());
            } catch (...) {
                DebugOut("Video control command failed");
            }
        }
        break;
    case mtVideoFrameIdx:
        // A short mark names no frame.
        if (Msg.Length() >= VideoFrameIdx::Size) {
            curAVIFrame = Msg.u32(VideoFrameIdx::FrameAt);
            if (OnNewVideoFrame)
                OnNewVideoFrame(this);
        } else {
            DebugOut("Video frame mark of %d bytes ignored", int(Msg.Length()));
        }
        break;
    default:
        break;
    }
    if (self)
        TConNode::Write(Msg);
}

// Subtypes that are not listed are ignored.
void TConVideoControl::HandleCommand(const TConMsgView& Msg, uint8_t SubType)
{
    switch (SubType) {
    case VideoControlCommand::stLoadSimulation:
        LoadSimulation(Msg);
        break;
    case VideoControlCommand::stLoadVideo:
        LoadVideo();
        break;
    case VideoControlCommand::stWorldCommands:
        ProcessWorldCommands(Msg);
        break;
    default:
        break;
    }
}

void TConVideoControl::LoadSimulation(const TConMsgView& Msg)
{
    using namespace VideoControlCommand;
    // The name needs at least one byte after DataAt.
    if (Msg.Length() <= DataAt)
        return;
    // The name fills the rest of the message, without terminator; whatever it holds goes to
    // the world's check as it stands.
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(Msg.data() + DataAt), Msg.Length() - DataAt);
    simulationFile = name;
    // The video stops and hides before any scene work, whatever the world's state.
    if (videoTool) {
        videoTool->Stop();
        videoTool->SetVisible(false);
    }
    if (!world) {
        simulationStatus = QStringLiteral("Cannot load Simulation: ") + name;
        DebugOut(simulationStatus);
        // Told once the delivery is over: a message box inside Write would run a modal loop
        // under the exchange's walk. One notice waits at a time, so a flood of requests does
        // not pile up boxes.
        if (!noticePending) {
            noticePending = true;
            QMetaObject::invokeMethod(
                this,
                [this, text = simulationStatus] {
                    noticePending = false;
                    CorePrompts().Tell(text, QStringLiteral("Video control"), TCorePrompts::pkError);
                },
                Qt::QueuedConnection);
        }
    } else if (!world->Initialized()) {
        QString status;
        // The load reaches outside code (the status line): this node may not be there after it.
        const QPointer<TConVideoControl> self(this);
        try {
            world->LoadScene(name, status);
        } catch (const std::exception& e) {
            status = QStringLiteral("Scene not loaded: %1 (%2)").arg(name, QString::fromLocal8Bit(e.what()));
        }
        // The node was destroyed during the load, so none of its members may be touched.
        if (!self)
            return;
        // A load that reports no status still leaves a status line naming the file.
        simulationStatus = status.isEmpty() ? QStringLiteral("Scene not loaded: ") + name : status;
        DebugOut(simulationStatus);
    } else {
        // The running scene stays.
        simulationStatus = QStringLiteral("Scene kept: ") + name;
    }
    if (OnLoadSimulation)
        OnLoadSimulation(this);
}

void TConVideoControl::LoadVideo()
{
    // Only a world that is initialized is hidden and finalized before the video tool shows,
    // renders its preview and runs.
    if (world && world->Initialized()) {
        world->SetVisible(false);
        world->Finalize();
    }
    if (videoTool) {
        videoTool->SetVisible(true);
        videoTool->RenderPreview();
        videoTool->Run();
    }
    if (OnLoadVideo)
        OnLoadVideo(this);
}

namespace {

TVideoControlVector vectorAt(const TConMsgView& Msg, size_t At)
{
    // Three little-endian floats, 4 bytes apart, 12 bytes in all.
    const auto f = [&](size_t off) { return LE::getF32(Msg.data() + At + off); };
    return {f(0), f(4), f(8)};
}

} // namespace

void TConVideoControl::ProcessWorldCommands(const TConMsgView& Msg)
{
    using namespace VideoControlCommand;
    // All world commands are dropped until a scene is loaded.
    if (!world || !world->Initialized())
        return;
    TVideoControlWorld& w = *world;
    size_t at = DataAt;
    // Ends at code 0, at a code this node does not know, or at a command whose data would run
    // past the end of the message.
    while (Msg.has(at, 1)) {
        const uint8_t code = Msg.u8(at);
        const int size = DataSize(code);
        if (code == 0 || size < 0 || !Msg.has(at + 1, size_t(size)))
            break;
        const auto i32 = [&](size_t off) { return Msg.i32(at + off); };
        const auto f32 = [&](size_t off) { return LE::getF32(Msg.data() + at + off); };
        // The vehicle index is read at offset 1 for every code, but only codes 1, 2, 3, 5 and 6
        // use it, each after checking it against VehicleCount.
        const int vehicle = i32(1);
        const bool vehicleValid = vehicle >= 0 && vehicle < w.VehicleCount();
        switch (code) {
        // Layout: vehicle at 1, then three vectors at 5, 17 and 29, ending at 41, which is 1 + 40.
        case 1:
            if (vehicleValid)
                w.PlaceBody(vehicle, vectorAt(Msg, at + 5), vectorAt(Msg, at + 17), vectorAt(Msg, at + 29));
            break;
        // Layout: vehicle at 1, camera at 5, vectors at 9, 21 and 33, and the view field at 45,
        // ending at 49, which is 1 + 48.
        case 2: {
            const int camera = i32(5);
            if (vehicleValid && camera >= 0 && camera < w.CameraCount(vehicle)) {
                w.PlaceCamera(vehicle, camera, vectorAt(Msg, at + 9), vectorAt(Msg, at + 21), vectorAt(Msg, at + 33));
                w.SetViewField(vehicle, camera, f32(45));
            }
            break;
        }
        case 3: {
            const int light = i32(5);
            if (vehicleValid && light >= 0 && light < w.LightCount(vehicle))
                w.SetVehicleLight(vehicle, light, f32(9));
            break;
        }
        case 4:
            w.SetLightIntensity(f32(1));
            break;
        case 5:
            if (vehicleValid)
                w.SetVehicle(vehicle);
            w.SetCamera(i32(5));
            break;
        case 6:
            if (vehicleValid)
                w.SetVehicle(vehicle);
            break;
        // Layout: flag byte at 1, range floats at 2 and 6, colour at 10, ending at 14, which is 1
        // + 13.
        case 7:
            w.SetFogRange(f32(2), f32(6));
            w.SetFogColour(Msg.u32(at + 10));
            w.SetFogEnabled(Msg.u8(at + 1) != 0);
            break;
        // Layout: flag byte at 1 and density at 2, ending at 6, which is 1 + 5.
        case 8:
            w.SetParticleDensity(Msg.i32(at + 2));
            w.SetParticlesEnabled(Msg.u8(at + 1) != 0);
            break;
        default:
            break;
        }
        // Moves past the code byte and its data to the next code.
        at += 1 + size_t(size);
    }
}

bool TConVideoControl::LogVideoFrameIdx()
{
    // Every appended frame counts, logged or not, so a later mark still names its own frame.
    const uint32_t frame = ++frameCount;
    TBasicConExchange* ex = Connection();
    // A mark is logged only when the node may send and the exchange has a master for its node.
    if (!ex || !CanSend() || !ex->GetMaster(Node()))
        return false;
    const TConMsg m = VideoFrameIdx::Build(Node(), frame, GetNow());
    ex->LogMsg(m.view());
    return true;
}
