#pragma once

// What the video control node drives of the simulator world. The world library implements it
// over its model; core only calls it, so it needs neither the scene engine nor OpenGL.
// Vehicle, camera and light indexes reach these calls already checked against the counts.

#include <QString>

#include <cstdint>

struct TVideoControlVector
{
    float X = 0, Y = 0, Z = 0;
};

class TVideoControlWorld
{
public:
    virtual ~TVideoControlWorld() = default;

    // Whether the render surface is initialised (a scene is loaded).
    virtual bool Initialized() const = 0;
    // Loads a scene named by a message through the world's checked entry: a name it refuses
    // loads nothing and asks nothing. Status says what happened, naming the file.
    virtual bool LoadScene(const QString& Name, QString& Status) = 0;
    virtual void Finalize() = 0;
    virtual void SetVisible(bool Value) = 0;

    virtual int VehicleCount() const = 0;
    virtual int CameraCount(int Vehicle) const = 0;
    virtual int LightCount(int Vehicle) const = 0;

    // Position, then direction, then up.
    virtual void PlaceBody(int Vehicle, const TVideoControlVector& Position, const TVideoControlVector& Direction,
                           const TVideoControlVector& Up) = 0;
    virtual void PlaceCamera(int Vehicle, int Camera, const TVideoControlVector& Position,
                             const TVideoControlVector& Direction, const TVideoControlVector& Up) = 0;
    // The camera limits the value to its own range.
    virtual void SetViewField(int Vehicle, int Camera, float Value) = 0;
    virtual void SetVehicleLight(int Vehicle, int Light, float Intensity) = 0;

    // The world's own light, fog and particles.
    virtual void SetLightIntensity(float Value) = 0;
    // Both clamp to the valid range.
    virtual void SetVehicle(int Index) = 0;
    virtual void SetCamera(int Index) = 0;
    virtual void SetFogRange(float Start, float End) = 0;
    virtual void SetFogColour(uint32_t Colour) = 0;   // ARGB
    virtual void SetFogEnabled(bool Value) = 0;
    virtual void SetParticleDensity(int Value) = 0;
    virtual void SetParticlesEnabled(bool Value) = 0;
};
