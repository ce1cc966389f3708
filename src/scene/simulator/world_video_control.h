#pragma once

// The simulator world as the video control node drives it: scene names from messages go only
// through the world's checked entry, and every index is checked again here, so a vehicle place
// the scene left empty or a world that went away is a quiet no-op. Every change wakes the world.

#include "core/video_control_world.h"

#include <QPointer>

class TD3DWorldModel;
class TMobile;

class TWorldVideoControl : public TVideoControlWorld
{
public:
    explicit TWorldVideoControl(TD3DWorldModel* World) : world(World) {}

    bool Initialized() const override;
    bool LoadScene(const QString& Name, QString& Status) override;
    void Finalize() override;
    void SetVisible(bool Value) override;

    int VehicleCount() const override;
    int CameraCount(int Vehicle) const override;
    int LightCount(int Vehicle) const override;

    void PlaceBody(int Vehicle, const TVideoControlVector& Position, const TVideoControlVector& Direction,
                   const TVideoControlVector& Up) override;
    void PlaceCamera(int Vehicle, int Camera, const TVideoControlVector& Position, const TVideoControlVector& Direction,
                     const TVideoControlVector& Up) override;
    void SetViewField(int Vehicle, int Camera, float Value) override;
    void SetVehicleLight(int Vehicle, int Light, float Intensity) override;

    void SetLightIntensity(float Value) override;
    void SetVehicle(int Index) override;
    void SetCamera(int Index) override;
    void SetFogRange(float Start, float End) override;
    void SetFogColour(uint32_t Colour) override;
    void SetFogEnabled(bool Value) override;
    void SetParticleDensity(int Value) override;
    void SetParticlesEnabled(bool Value) override;

private:
    TMobile* vehicle(int Index) const;
    void changed();

    QPointer<TD3DWorldModel> world;
};
