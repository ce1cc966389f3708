#pragma once

// TVideoRayPane: what the ROV pane does, apart from its widgets. The vehicle's telemetry arrives
// as generic data on node 241; each frame updates heading and depth and is answered by one
// command built from the joystick and the pane's controls, sent after the delivery has been
// handled. Without telemetry a command still goes every third tick. Whatever shows goes through
// TVideoRayView.

#include "instruments/rov/video_ray_command.h"
#include "instruments/rov/video_ray_processor.h"
#include "instruments/rov/video_ray_view.h"
#include "shell/console_parts.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TConGeneric;

// What the pane needs of its joystick map.
class TVideoRayStick
{
public:
    virtual ~TVideoRayStick() = default;
    // The map's key (it loads from there), and a load again.
    virtual void SetKey(const QString& Key) = 0;
    virtual void Load() = 0;
    // False without a device: the values read 0.
    virtual bool Poll(VideoRay::TStick& Values) = 0;
};

class TVideoRayPane : public QObject
{
    Q_OBJECT
public:
    static constexpr int VehicleNode = 241;
    static constexpr int TimeoutTicks = 3;

    // Stick: the joystick map (none: no joystick). Settings are loaded and the node activated.
    TVideoRayPane(TVideoRayView& View, const TConsoleParts& Parts, TVideoRayStick* Stick = nullptr);
    // Settings written, node deactivated.
    ~TVideoRayPane() override;

    TConGeneric& Node() { return *node; }
    TVideoRayProcessor& Processor() { return processor; }

    void LoadSettings();
    void StoreSettings() const;
    // Where the joystick map is kept: the store's RegPath + "\" + the pane's key + "\ControlMap".
    QString ControlMapKey() const;

    // Generic data from the node.
    void GenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType);
    void UpdateTelemetry();
    void SendCommand();
    VideoRay::TCommandOut BuildCommand();
    // One tick of the shared timer list.
    void Tick();
    // The depth scale was resized: its span and height in pixels.
    void ScaleResized(double SpanValue, int Height);

    static QString MaxThrCaption(int Position);
    static QString MaxSlewCaption(int Position);

    // Whether the console is the active application; the desktop's state unless replaced.
    std::function<bool()> ActiveApplication;

    // --- settings and controls (the form keeps them in step) ----------------------------------
    int DepthZero = 100;
    bool ContraRotateProps = true;
    bool SquareLawThrust = true;
    int MaxThrust = 100;
    int MaxSlew = 100;
    int Lights = 0;
    bool RearCamera = false;

    // --- state, for the tests -----------------------------------------------------------------
    int TimeoutCount() const { return timeoutCount; }
    float LastDepth() const { return lastDepth; }
    double DepthMargin() const { return depthMargin; }
    double DepthWindow() const { return depthWindow; }
    int CommandsSent() const { return commandsSent; }
    int FramesTaken() const { return framesTaken; }

private:
    bool hasRegistry() const;

    TVideoRayView& view;
    TConsoleParts parts;
    TVideoRayStick* stick;
    std::unique_ptr<TConGeneric> node;
    TVideoRayProcessor processor;
    int timeoutCount = 0;
    float lastDepth = 0;
    double compassShown = 0;
    // Until the scale reports its size: the quarter of its 15 m span, and that span.
    double depthMargin = 3.75;
    double depthWindow = 15;
    int lastCameraButton = 0;
    int commandsSent = 0;
    int framesTaken = 0;
};
