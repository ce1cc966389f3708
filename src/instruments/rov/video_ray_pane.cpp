/*
 * Runs the ROV pane's link. A TConGeneric node on the vehicle node delivers generic data to
 * GenericWrite, which feeds TVideoRayProcessor. Each complete frame refreshes heading and depth
 * and queues one SendCommand. SendCommand builds the command from the stick and the public
 * settings fields, writes its bytes into the processor's command buffer and sends it through the
 * node. Tick counts timer ticks since the last frame and sends a command on its own every
 * TimeoutTicks. Settings are read from the view's registry store in the constructor and written
 * back in the destructor.
 */
#include "instruments/rov/video_ray_pane.h"

#include "core/con_defs.h"
#include "core/registry_ctrl.h"
#include "sensors/con_generic.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>

TVideoRayPane::TVideoRayPane(TVideoRayView& View, const TConsoleParts& Parts, TVideoRayStick* Stick)
    : view(View), parts(Parts), stick(Stick), node(std::make_unique<TConGeneric>())
{
    // Tests can replace this; BuildCommand treats an empty function as inactive.
    ActiveApplication = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    node->setObjectName(QStringLiteral("ConGenericVideoRay"));
    node->SetNode(VehicleNode);
    node->Priority = 128;
    node->ConClass = atVideoRay;
    node->ForceRemote = false;
    node->Key = view.PaneHeadKey();
    node->RegCtrl = view.PaneSettings();
    node->SetConnection(parts.Connection);
    // Every generic delivery from the node is handled here; the node argument is ignored.
    node->OnGenericWrite = [this](TConGeneric*, const uint8_t* Data, uint16_t Len, uint16_t GenType) {
        GenericWrite(Data, Len, GenType);
    };
    // Settings and the stick map are loaded before the node is switched on.
    LoadSettings();
    node->SetActive(true);
}

TVideoRayPane::~TVideoRayPane()
{
    StoreSettings();
    // Cleared first, so nothing the node does while being deactivated calls back into a pane that
    // is being destroyed.
    node->OnGenericWrite = nullptr;
    node->SetActive(false);
}

bool TVideoRayPane::hasRegistry() const
{
    // Needs both a store and a non-empty pane key; without them, loading, storing and
    // ControlMapKey do nothing.
    return view.PaneSettings() && !view.PaneKey().isEmpty();
}

void TVideoRayPane::LoadSettings()
{
    if (!hasRegistry())
        return;
    TRegistryCtrl& r = *view.PaneSettings();
    const QString key = view.PaneKey();
    if (stick) {
        stick->SetKey(ControlMapKey());
        stick->Load();
    }
    DepthZero = r.ReadInteger(key, QStringLiteral("DepthZero"), 100);
    ContraRotateProps = r.ReadBool(key, QStringLiteral("ContraRotateProps"), true);
    SquareLawThrust = r.ReadBool(key, QStringLiteral("SquareLawThrust"), true);
    // The controls hold no more than these.
    DepthZero = std::clamp(DepthZero, -500, 500);
    MaxThrust = std::clamp(r.ReadInteger(key, QStringLiteral("MaxThrust"), 100), 0, 100);
    MaxSlew = std::clamp(r.ReadInteger(key, QStringLiteral("MaxSlew"), 100), 0, 100);
}

QString TVideoRayPane::ControlMapKey() const
{
    if (!hasRegistry())
        return QString();
    // For example, a RegPath of R and a pane key of K give R\K\ControlMap.
    return view.PaneSettings()->RegPath() + QLatin1Char('\\') + view.PaneKey() + QStringLiteral("\\ControlMap");
}

void TVideoRayPane::StoreSettings() const
{
    if (!hasRegistry())
        return;
    TRegistryCtrl& r = *view.PaneSettings();
    const QString key = view.PaneKey();
    r.WriteInteger(key, QStringLiteral("DepthZero"), DepthZero);
    r.WriteBool(key, QStringLiteral("ContraRotateProps"), ContraRotateProps);
    r.WriteBool(key, QStringLiteral("SquareLawThrust"), SquareLawThrust);
    r.WriteInteger(key, QStringLiteral("MaxThrust"), MaxThrust);
    r.WriteInteger(key, QStringLiteral("MaxSlew"), MaxSlew);
}

void TVideoRayPane::GenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType)
{
    // Only generic type 9 with data is taken; anything else is dropped before it reaches the
    // processor.
    if (GenType != VideoRay::GenericType || !Data)
        return;
    // False while no complete frame has arrived, so partial chunks wait in the buffer and nothing
    // else happens.
    if (!processor.AddData(QByteArrayView(Data, Len)))
        return;
    ++framesTaken;
    UpdateTelemetry();
    view.ShowRx(true);
    // One command per frame, once this delivery is over.
    QMetaObject::invokeMethod(this, &TVideoRayPane::SendCommand, Qt::QueuedConnection);
    // The tick count restarts, so Tick sends on its own only after TimeoutTicks ticks with no
    // frame.
    timeoutCount = 0;
}

void TVideoRayPane::UpdateTelemetry()
{
    timeoutCount = 0;
    const double heading = VideoRay::HeadingOf(processor.HeadingWord());
    // The compass is redrawn only when the heading changes.
    if (heading != compassShown) {
        compassShown = heading;
        view.ShowCompass(heading);
    }
    const float depth = VideoRay::DepthOf(processor.DepthWord(), DepthZero);
    // FollowDepth runs only on a change, but lastDepth always takes the new value.
    if (depth != lastDepth)
        VideoRay::FollowDepth(view.DepthScale(), depth, depthMargin, depthWindow);
    lastDepth = depth;
}

VideoRay::TCommandOut TVideoRayPane::BuildCommand()
{
    VideoRay::TCommandInputs in;
    // When inactive, the stick is not polled and its values stay zero.
    in.Active = ActiveApplication && ActiveApplication();
    if (in.Active && stick && !stick->Poll(in.Stick))
        in.Stick = VideoRay::TStick();
    in.MaxThr = MaxThrust;
    in.MaxSlew = MaxSlew;
    in.ContraRotate = ContraRotateProps;
    in.SquareLawThrust = SquareLawThrust;
    in.Lights = Lights;
    in.RearCamera = RearCamera;
    in.LastCameraButton = lastCameraButton;
    const VideoRay::TCommandOut out = VideoRay::BuildCommand(in);
    // With displays off, the demands, thrusters, camera state and lastCameraButton are all left as
    // they were.
    if (!out.Displays)
        return out;
    view.ShowDemand(1, in.Stick.Thrust);
    view.ShowDemand(2, in.Stick.Yaw);
    view.ShowDemand(3, in.Stick.Depth);
    view.ShowThrusters(out.Port, out.Stbd, out.Vert);
    view.ShowDemand(4, out.Port);
    view.ShowDemand(5, out.Stbd);
    view.ShowDemand(6, out.Vert);
    // Carried into the next build, where it is passed in as LastCameraButton.
    lastCameraButton = out.LastCameraButton;
    if (out.RearCamera != RearCamera) {
        RearCamera = out.RearCamera;
        view.ShowRearCamera(RearCamera);
    }
    return out;
}

void TVideoRayPane::SendCommand()
{
    const VideoRay::TCommandOut out = BuildCommand();
    // Bytes 2..5 go into the command buffer; the control word is written separately.
    processor.SetPortThrust(out.Bytes[2]);
    processor.SetStbdThrust(out.Bytes[3]);
    processor.SetVertThrust(out.Bytes[4]);
    processor.SetLights(out.Bytes[5]);
    processor.SetControlWord(out.ControlWord);
    const auto& cmd = processor.Command();
    // commandsSent counts only successful writes, while the Tx LED toggles on every attempt.
    if (node->GenericWrite(cmd.data(), uint16_t(cmd.size()), VideoRay::GenericType))
        ++commandsSent;
    view.ToggleTx();
}

void TVideoRayPane::Tick()
{
    // With TimeoutTicks at 3, ticks one and two just return. The third turns Rx off, sends a
    // command and starts counting again.
    if (++timeoutCount < TimeoutTicks)
        return;
    view.ShowRx(false);
    SendCommand();
    timeoutCount = 0;
}

void TVideoRayPane::ScaleResized(double SpanValue, int Height)
{
    // For example, a span of 15 and a height of 600 pixels give a margin of 3.75 m and a window of
    // 15 m.
    depthMargin = SpanValue * 0.25;
    depthWindow = Height / 40.0;
}

QString TVideoRayPane::MaxThrCaption(int Position)
{
    return QStringLiteral("MaxThr %1%").arg(Position);
}

QString TVideoRayPane::MaxSlewCaption(int Position)
{
    return QStringLiteral("MaxSlew %1%").arg(Position);
}
