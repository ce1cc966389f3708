#pragma once

// A world and a video tool for the video control node that keep every call as a line of text
// ("PlaceBody 1 (1,2,3) (0,0,1) (0,1,0)"), with vehicles of set camera and light counts. The
// world refuses the names in Refused, loads every other one, and counts calls whose indexes
// lie outside its counts (the node must never make one).

#include "core/video_control_tool.h"
#include "core/video_control_world.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace TestSupport {

class TRecordingVideoWorld : public TVideoControlWorld
{
public:
    struct TVehicle
    {
        int cameras = 0, lights = 0;
    };

    explicit TRecordingVideoWorld(std::vector<TVehicle> Vehicles = {{2, 1}, {3, 2}}) : vehicles(std::move(Vehicles)) {}

    bool Initialized() const override { return initialized; }
    bool LoadScene(const QString& Name, QString& Status) override
    {
        calls << QStringLiteral("LoadScene %1").arg(Name);
        if (Refused.contains(Name)) {
            Status = QStringLiteral("Scene refused: \"%1\"").arg(Name);
            return false;
        }
        initialized = true;
        scene = Name;
        Status = QStringLiteral("Scene loaded: %1").arg(Name);
        visible = true;
        return true;
    }
    void Finalize() override
    {
        calls << QStringLiteral("Finalize");
        initialized = false;
        scene.clear();
    }
    void SetVisible(bool Value) override
    {
        calls << QStringLiteral("Visible %1").arg(Value ? 1 : 0);
        visible = Value;
    }

    int VehicleCount() const override { return int(vehicles.size()); }
    int CameraCount(int Vehicle) const override { return vehicleOk(Vehicle) ? vehicles[size_t(Vehicle)].cameras : 0; }
    int LightCount(int Vehicle) const override { return vehicleOk(Vehicle) ? vehicles[size_t(Vehicle)].lights : 0; }

    void PlaceBody(int Vehicle, const TVideoControlVector& Position, const TVideoControlVector& Direction,
                   const TVideoControlVector& Up) override
    {
        check(vehicleOk(Vehicle));
        calls << QStringLiteral("PlaceBody %1 %2 %3 %4").arg(Vehicle).arg(text(Position), text(Direction), text(Up));
    }
    void PlaceCamera(int Vehicle, int Camera, const TVideoControlVector& Position, const TVideoControlVector& Direction,
                     const TVideoControlVector& Up) override
    {
        check(Camera >= 0 && Camera < CameraCount(Vehicle));
        calls << QStringLiteral("PlaceCamera %1 %2 %3 %4 %5")
                     .arg(Vehicle)
                     .arg(Camera)
                     .arg(text(Position), text(Direction), text(Up));
    }
    void SetViewField(int Vehicle, int Camera, float Value) override
    {
        check(Camera >= 0 && Camera < CameraCount(Vehicle));
        calls << QStringLiteral("ViewField %1 %2 %3").arg(Vehicle).arg(Camera).arg(number(Value));
    }
    void SetVehicleLight(int Vehicle, int Light, float Intensity) override
    {
        check(Light >= 0 && Light < LightCount(Vehicle));
        calls << QStringLiteral("VehicleLight %1 %2 %3").arg(Vehicle).arg(Light).arg(number(Intensity));
    }
    void SetLightIntensity(float Value) override { calls << QStringLiteral("WorldLight %1").arg(number(Value)); }
    void SetVehicle(int Index) override
    {
        check(vehicleOk(Index));
        calls << QStringLiteral("Vehicle %1").arg(Index);
    }
    void SetCamera(int Index) override { calls << QStringLiteral("Camera %1").arg(Index); }
    void SetFogRange(float Start, float End) override
    {
        calls << QStringLiteral("FogRange %1 %2").arg(number(Start), number(End));
    }
    void SetFogColour(uint32_t Colour) override
    {
        calls << QStringLiteral("FogColour %1").arg(Colour, 8, 16, QLatin1Char('0'));
    }
    void SetFogEnabled(bool Value) override { calls << QStringLiteral("Fog %1").arg(Value ? 1 : 0); }
    void SetParticleDensity(int Value) override { calls << QStringLiteral("ParticleDensity %1").arg(Value); }
    void SetParticlesEnabled(bool Value) override { calls << QStringLiteral("Particles %1").arg(Value ? 1 : 0); }

    // Starts with a scene running, as after a load.
    void Start(const QString& Scene)
    {
        initialized = true;
        scene = Scene;
    }

    QSet<QString> Refused;
    QStringList calls;
    QString scene;
    bool initialized = false;
    bool visible = false;
    int outOfRange = 0;

private:
    bool vehicleOk(int V) const { return V >= 0 && V < int(vehicles.size()); }
    void check(bool Ok)
    {
        if (!Ok)
            ++outOfRange;
    }
    static QString number(float V) { return QString::number(double(V)); }
    static QString text(const TVideoControlVector& V)
    {
        return QStringLiteral("(%1,%2,%3)").arg(number(V.X), number(V.Y), number(V.Z));
    }

    std::vector<TVehicle> vehicles;
};

class TRecordingVideoTool : public TVideoControlTool
{
public:
    void Stop() override
    {
        calls << QStringLiteral("Stop");
        running = false;
    }
    void RenderPreview() override { calls << QStringLiteral("RenderPreview"); }
    void Run() override
    {
        calls << QStringLiteral("Run");
        running = true;
    }
    void SetVisible(bool Value) override
    {
        calls << QStringLiteral("Visible %1").arg(Value ? 1 : 0);
        visible = Value;
    }

    QStringList calls;
    bool running = true;
    bool visible = true;
};

} // namespace TestSupport
