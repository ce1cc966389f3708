/*
 * Passes the video control node's calls on to a TD3DWorldModel held by QPointer, which turns null
 * when the world object is deleted. Each method checks it first and without a world does nothing,
 * or reports zero or failure. Setters call changed afterwards, so the world wakes even when an
 * index was rejected.
 */
#include "scene/simulator/world_video_control.h"

#include "scene/rm/rm_maths.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/simulator/d3d_world_model.h"

namespace {

TD3DVector d3d(const TVideoControlVector& V)
{
    return {V.X, V.Y, V.Z};
}

void place(TModelComponent& C, const TVideoControlVector& Position, const TVideoControlVector& Direction,
           const TVideoControlVector& Up)
{
    C.SetPosition(d3d(Position));
    C.SetDirection(d3d(Direction));
    C.SetUp(d3d(Up));
}

} // namespace

bool TWorldVideoControl::Initialized() const
{
    // False both with no world and before the world has initialised.
    return world && world->Initialized();
}

bool TWorldVideoControl::LoadScene(const QString& Name, QString& Status)
{
    if (!world) {
        // Without a world the load fails at once, with Status naming the scene.
        Status = QStringLiteral("Cannot load Simulation: ") + Name;
        return false;
    }
    return world->LoadNamedScene(Name, Status);
}

void TWorldVideoControl::Finalize()
{
    if (world)
        world->Finalize();
}

void TWorldVideoControl::SetVisible(bool Value)
{
    if (world)
        world->Visible = Value;
}

void TWorldVideoControl::changed()
{
    // A resting world would see the change only at its next look.
    if (world)
        world->Wake();
}

TMobile* TWorldVideoControl::vehicle(int Index) const
{
    // Bounds are checked before the cast to size_t, where a negative index would wrap to a huge
    // one.
    if (!world || Index < 0 || Index >= int(world->Mobiles.size()))
        return nullptr;
    return world->Mobiles[size_t(Index)].get();   // null where the scene left the place empty
}

int TWorldVideoControl::VehicleCount() const
{
    // Counts empty places too, so an index below VehicleCount may still give a null vehicle.
    return world ? int(world->Mobiles.size()) : 0;
}

int TWorldVideoControl::CameraCount(int Vehicle) const
{
    const TMobile* m = vehicle(Vehicle);
    return m ? m->GetCameraCount() : 0;
}

int TWorldVideoControl::LightCount(int Vehicle) const
{
    const TMobile* m = vehicle(Vehicle);
    return m ? m->GetLightCount() : 0;
}

void TWorldVideoControl::PlaceBody(int Vehicle, const TVideoControlVector& Position,
                                   const TVideoControlVector& Direction, const TVideoControlVector& Up)
{
    // A vehicle with a null Body is left as it is.
    if (TMobile* m = vehicle(Vehicle); m && m->Body)
        place(*m->Body, Position, Direction, Up);
    changed();
}

void TWorldVideoControl::PlaceCamera(int Vehicle, int Camera, const TVideoControlVector& Position,
                                     const TVideoControlVector& Direction, const TVideoControlVector& Up)
{
    // The camera index is checked against this vehicle's own count, so an index valid on one
    // vehicle cannot reach past another's cameras.
    if (TMobile* m = vehicle(Vehicle); m && Camera >= 0 && Camera < m->GetCameraCount())
        place(*m->GetCamera(Camera), Position, Direction, Up);
    changed();
}

void TWorldVideoControl::SetViewField(int Vehicle, int Camera, float Value)
{
    if (TMobile* m = vehicle(Vehicle); m && Camera >= 0 && Camera < m->GetCameraCount())
        m->GetCamera(Camera)->SetViewField(Value);
    changed();
}

void TWorldVideoControl::SetVehicleLight(int Vehicle, int Light, float Intensity)
{
    // Light indices are checked per vehicle, as cameras are.
    if (TMobile* m = vehicle(Vehicle); m && Light >= 0 && Light < m->GetLightCount())
        m->GetLight(Light)->SetIntensity(Intensity);
    changed();
}

void TWorldVideoControl::SetLightIntensity(float Value)
{
    if (world)
        world->SetLightIntensity(Value);
    changed();
}

void TWorldVideoControl::SetVehicle(int Index)
{
    if (world)
        world->SetVehicle(Index);
    changed();
}

void TWorldVideoControl::SetCamera(int Index)
{
    if (world)
        world->SetCamera(Index);
    changed();
}

void TWorldVideoControl::SetFogRange(float Start, float End)
{
    if (world)
        world->SetFogRange(Start, End);
    changed();
}

void TWorldVideoControl::SetFogColour(uint32_t Colour)
{
    if (world)
        world->SetFogColour(Colour);
    changed();
}

void TWorldVideoControl::SetFogEnabled(bool Value)
{
    if (world)
        world->SetFogEnabled(Value);
    changed();
}

void TWorldVideoControl::SetParticleDensity(int Value)
{
    if (world)
        world->SetParticleDensity(Value);
    changed();
}

void TWorldVideoControl::SetParticlesEnabled(bool Value)
{
    if (world)
        world->SetParticlesEnabled(Value);
    changed();
}
