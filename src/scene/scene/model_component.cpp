/*
 * Loads and places the scene's model components. Each one reads one comma-split key of an item
 * file into a mesh name, scale, position, direction and up, builds its own frame under a parent
 * frame and, when there is a mesh, a visual on that frame. The setters keep the stored values and
 * the frame in step and drop non-finite or degenerate input. Visual components copy every
 * placement onto a second frame in the sonar scene once attached, and lights add a grey spot light
 * to their frame. Cameras turn, pitch and zoom from rate demands or targets and write clipping and
 * field to the world's single viewport; spy cameras orbit their parent's origin.
 */
#include "scene/scene/model_component.h"

#include "core/ini_file.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_files.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_light.h"
#include "scene/rm/rm_viewport.h"
#include "scene/scene/d3d_scene.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_errors.h"

#include <algorithm>
#include <cmath>

TModelComponent::TModelComponent(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World, int SubIndex)
    : Index(Index), SubIndex(SubIndex), World(World), ParentFrame(ParentFrame)
{
}

TModelComponent::~TModelComponent()
{
    // The visual is dropped before its frame is taken off the parent, since MakeVisual builds the
    // visual on that frame.
    Visual.reset();
    if (Frame && Frame->Parent())
        Frame->Parent()->DeleteChild(Frame.get());
}

void TModelComponent::SetPosition(const TD3DVector& P)
{
    // A non-finite place is ignored, leaving both Position and the frame unchanged.
    if (!RmFinite(P))
        return;
    Position = P;
    if (Frame)
        Frame->SetPosition(ParentFrame.get(), P);
}

void TModelComponent::SetDirection(const TD3DVector& D)
{
    SetOrientation(D, Up);
}

void TModelComponent::SetUp(const TD3DVector& U)
{
    SetOrientation(Direction, U);
}

void TModelComponent::SetOrientation(const TD3DVector& D, const TD3DVector& U)
{
    TD3DVector x, y, z;
    // The basis itself is unused; only RmBasis's success decides whether D and U are kept, and on
    // failure both are ignored together.
    if (!RmBasis(D, U, x, y, z))
        return;
    Direction = D;
    Up = U;
    if (Frame)
        Frame->SetOrientation(ParentFrame.get(), D, U);
}

void TModelComponent::SetTransform(const TRmMatrix& M)
{
    Transform = M;
    if (!Frame)
        return;
    // Replace discards the frame's earlier transform. Position, Direction and Up are then read
    // back from the frame so they match M. Without a frame only Transform is stored.
    Frame->AddTransform(TRmCombine::Replace, M);
    Position = Frame->GetPosition(ParentFrame.get());
    Frame->GetOrientation(ParentFrame.get(), Direction, Up);
}

void TModelComponent::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    MediaPath = ItemFields::MediaPath(Ini);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    // At least 15 fields are needed: mesh name, tag, scale (2–4), position, direction, up and
    // caption (14). Subclasses read further fields from the same key.
    if (f.size() < 15)
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    const auto n = [&](int i) { return ItemFields::Float(f, i, Section, Key); };
    const TD3DVector scale{n(2), n(3), n(4)};
    // The file's second and third coordinates are swapped into x, y, z, so fields 5, 6, 7 go to x,
    // z, y; direction (8–10) and up (11–13) are swapped the same way.
    const TD3DVector position{n(5), n(7), n(6)};
    const TD3DVector direction{n(8), n(10), n(9)};
    const TD3DVector up{n(11), n(13), n(12)};
    TD3DVector x, y, z;
    // No orientation comes from a zero direction or up, or an up along the direction.
    if (!RmBasis(direction, up, x, y, z))
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    // The tag is read before anything is kept, so a bad one leaves the component as it was.
    const int tag = World && World->Options().ItemTags ? ItemFields::Integer(f, 1, Section, Key) : 0;
    MeshName = f[0];
    ItemTag = tag;
    Scale = scale;
    Position = position;
    Direction = direction;
    Up = up;
    Caption = f[14];
}

std::unique_ptr<TVisual> TModelComponent::MakeVisual(const QString& FileName)
{
    return std::make_unique<TVisual>(*World, FileName, Frame);
}

QString TModelComponent::MediaFile(const QString& Name) const
{
    return MediaPath + RmFiles::Slashes(Name);
}

void TModelComponent::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    // Rereading replaces the frame: the old visual and frame go first, and a new frame is made
    // under ParentFrame before ReadValues, so a throw leaves no visual.
    Visual.reset();
    if (Frame && Frame->Parent())
        Frame->Parent()->DeleteChild(Frame.get());
    Frame = TRmFrame::Create(ParentFrame);
    ReadValues(Ini, Section, Key);
    Frame->SetPosition(ParentFrame.get(), Position);
    Frame->SetOrientation(ParentFrame.get(), Direction, Up);
    Heading = FileHeading(Direction);
    // Pitch is the direction's elevation: for (0, 1, 1) it is asin(1/√2) = π/4. The clamp keeps
    // rounding past ±1 out of asin, and ReadValues has already rejected a zero direction.
    Pitch = std::asin(std::clamp(Direction.y / RmLength(Direction), -1.f, 1.f));
    // A visual is made only with both a mesh name and a world; the box is taken after the scale is
    // applied.
    if (!MeshName.isEmpty() && World) {
        Visual = MakeVisual(MediaFile(MeshName));
        if (Visual) {
            Visual->ItemTag = ItemTag;
            Visual->SetScale(Scale);
            Box = Visual->GetBox();
        }
    }
}

void TModelComponent::SetAttitude(float Roll, float AttPitch, float AttHeading)
{
    if (!std::isfinite(Roll) || !std::isfinite(AttPitch) || !std::isfinite(AttHeading))
        return;
    Pitch = AttPitch;
    // Heading is kept in FileHeading's convention. For example, AttHeading π gives Heading 0 and,
    // at zero pitch, direction (0, 0, −1), whose FileHeading is π − atan2(0, −1) = 0.
    Heading = AttHeading - RmPi;
    const float p = Pitch, h = Heading;
    // Direction and up come from pitch and heading alone and are perpendicular for any p and h.
    SetOrientation({std::cos(p) * std::sin(h), std::sin(p), -std::cos(h) * std::cos(p)},
                   {-std::sin(h) * std::sin(p), std::cos(p), std::sin(p) * std::cos(h)});
    // Roll is applied as a rotation about (0, 0, 1) combined before the frame's transform, and
    // Direction and Up are read back. Roll itself is not stored.
    if (Roll != 0 && Frame) {
        Frame->AddRotation(TRmCombine::Before, {0, 0, 1}, Roll);
        Frame->GetOrientation(ParentFrame.get(), Direction, Up);
    }
}

float FileHeading(const TD3DVector& Direction)
{
    // For direction (0, 0, 1) this gives π − atan2(0, 1) = π; for (1, 0, 0), π − π/2 = π/2; for
    // (0, 0, −1), 0.
    return RmPi - std::atan2(Direction.x, Direction.z);
}

// --- static objects ----------------------------------------------------------------------------

TVisualComponent::~TVisualComponent()
{
    // Only the sonar copy is detached here; the base destructor then drops the visual and the main
    // frame.
    if (SonarFrame && SonarFrame->Parent())
        SonarFrame->Parent()->DeleteChild(SonarFrame.get());
}

void TVisualComponent::mirror()
{
    // The stored values are copied, not the setter's input, so input the base rejected leaves the
    // sonar frame unchanged as well. Before AttachToSonarScene there is nothing to copy to.
    if (!SonarFrame)
        return;
    SonarFrame->SetPosition(SonarParent.get(), Position);
    SonarFrame->SetOrientation(SonarParent.get(), Direction, Up);
}

void TVisualComponent::SetPosition(const TD3DVector& P)
{
    TModelComponent::SetPosition(P);
    mirror();
}

void TVisualComponent::SetDirection(const TD3DVector& D)
{
    TModelComponent::SetDirection(D);
    mirror();
}

void TVisualComponent::SetUp(const TD3DVector& U)
{
    TModelComponent::SetUp(U);
    mirror();
}

void TVisualComponent::SetOrientation(const TD3DVector& D, const TD3DVector& U)
{
    TModelComponent::SetOrientation(D, U);
    mirror();
}

void TVisualComponent::SetTransform(const TRmMatrix& M)
{
    TModelComponent::SetTransform(M);
    // The sonar frame gets the same matrix directly, even when the component has no main frame.
    if (SonarFrame)
        SonarFrame->AddTransform(TRmCombine::Replace, M);
}

void TVisualComponent::SetVisible(bool Value)
{
    if (Visual)
        Visual->SetVisible(Value);
}

void TVisualComponent::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    // A null destination is ignored. The new sonar frame takes the current placement at once.
    if (!Dest)
        return;
    SonarParent = Dest;
    SonarFrame = TRmFrame::Create(Dest);
    mirror();
    if (Visual)
        Visual->AttachToSonarScene(SonarFrame);
}

// --- lights ------------------------------------------------------------------------------------

TLight::~TLight()
{
    if (Frame && Light)
        Frame->DeleteLight(Light.get());
}

void TLight::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    // The base reading runs first; the key is then split again for intensity and for umbra and
    // penumbra, which are given in degrees and kept in radians.
    if (f.size() < 18)
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    Intensity = ItemFields::Float(f, 15, Section, Key);
    Umbra = RmRadians(ItemFields::Float(f, 16, Section, Key));
    Penumbra = RmRadians(ItemFields::Float(f, 17, Section, Key));
}

void TLight::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadIni(Ini, Section, Key);
    // The spot light has equal red, green and blue channels from Intensity and is added to the
    // frame that ReadIni just created.
    Light = std::make_shared<TRmLight>(TRmLightType::Spot, Intensity, Intensity, Intensity);
    Light->SetUmbra(Umbra);
    Light->SetPenumbra(Penumbra);
    Frame->AddLight(Light);
}

void TLight::SetIntensity(float Value)
{
    // A non-finite value is ignored. Before ReadIni there is no light, so only the value is
    // stored.
    if (!std::isfinite(Value))
        return;
    Intensity = Value;
    if (Light)
        Light->SetColorRGB(Value, Value, Value);
}

// --- cameras -----------------------------------------------------------------------------------

TCamera::TCamera(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World, int SubIndex)
    : TModelComponent(Index, ParentFrame, World, SubIndex)
{
}

TCamera::~TCamera() = default;

void TCamera::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    // Fields 15 and 16 are required: turn rate in degrees per second and zoom rate. Later fields
    // are optional by count: 17 the light key, 18–19 front clip and plane half-size as a pair,
    // 20–21 pitch maximum and minimum in degrees, 22 the orthographic flag. With 19 fields, field
    // 18 is ignored. Missing fields keep their previous values, except LightKey, which is cleared.
    if (f.size() < 17)
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    const auto n = [&](int i) { return ItemFields::Float(f, i, Section, Key); };
    TurnRate = RmRadians(n(15));
    ZoomRate = n(16);
    LightKey = f.size() >= 18 ? f[17] : QString();
    if (f.size() >= 20) {
        FrontClip = n(18);
        PlaneHalf = n(19);
    }
    if (f.size() >= 22) {
        PitchMax = RmRadians(n(20));
        PitchMin = RmRadians(n(21));
    }
    // The flag counts only with the world's OrthoCameras option; any value above 0 makes the
    // camera orthographic.
    if (World && World->Options().OrthoCameras && f.size() > 22)
        IsOrtho = ItemFields::Integer(f, 22, Section, Key) > 0;
}

void TCamera::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadIni(Ini, Section, Key);
    // The camera light is read from another key of the same section, named by field 17, and is
    // parented to the camera's frame so it follows the camera.
    if (!LightKey.isEmpty()) {
        CameraLight = std::make_unique<TLight>(Index, Frame, World, SubIndex);
        CameraLight->ReadIni(Ini, Section, LightKey);
    }
    ApplyClipping();
}

void TCamera::ApplyClipping()
{
    if (!World)
        return;
    // The world has a single viewport, so the clipping is that of whichever camera applied it
    // last; the plane is square, ±PlaneHalf on both axes.
    World->Viewport().SetPlane(-PlaneHalf, PlaneHalf, -PlaneHalf, PlaneHalf);
    World->Viewport().SetFront(FrontClip);
}

void TCamera::ApplyViewField()
{
    if (World)
        World->Viewport().SetField(IsOrtho ? OrthoField : ViewField);
}

void TCamera::SetOrthoField(float Value)
{
    if (!std::isfinite(Value))
        return;
    OrthoField = Value;
    ApplyViewField();
}

void TCamera::SetHeadingTarget(float Degrees)
{
    // Converts degrees into the Heading convention of SetAttitude: 90 becomes π/2 − π = −π/2. The
    // target is applied only by takeTargets.
    if (std::isfinite(Degrees))
        HeadingTarget = Degrees * RmPi / 180.f - RmPi;
}

namespace {
float clampField(float v, float Max)
{
    // The lower bound is 0.05 and the upper bound is Max, so SetViewField keeps the field within
    // 0.05..0.1 and Steer within 0.05..ZoomMax.
    if (v <= 0.05f)
        return 0.05f;
    if (v > Max)
        return Max;
    return v;
}
} // namespace

void TCamera::SetViewField(float Value)
{
    if (!std::isfinite(Value))
        return;
    ViewField = clampField(Value, 0.1f);
    ApplyViewField();
}

bool TCamera::takeTargets()
{
    // Targets are taken only with the world's CameraTargets option, and only when either one
    // differs from the current pitch or heading. Returning true makes the caller rebuild the
    // orientation.
    if (!World || !World->Options().CameraTargets || (PitchTarget == Pitch && HeadingTarget == Heading))
        return false;
    Pitch = PitchTarget;
    Heading = HeadingTarget;
    return true;
}

float TCamera::GetPitchDeg() const
{
    return RmDegrees(Pitch);
}

float TCamera::GetHeadingDeg() const
{
    // Only one wrap is applied. Heading π/2 gives x = 270 and a result of 90 degrees; Heading −π/2
    // gives x = 90 and a result of 270.
    const float x = RmDegrees(Heading + RmPi);
    return 360.f - (x > 360.f ? x - 360.f : x);
}

void TCamera::SetDefault()
{
    MeshName.clear();
    Scale = {1, 1, 1};
    Position = {0, 0, 0};
    Direction = {0, 0, 1};
    Up = {0, 1, 0};
    Caption = QStringLiteral("Default Camera");
    // π/3 radians, that is 60 degrees per second. The frame is rebuilt at the origin looking along
    // +z, and Heading π matches FileHeading of that direction.
    TurnRate = 1.0471976f;
    ZoomRate = 3;
    if (Frame && Frame->Parent())
        Frame->Parent()->DeleteChild(Frame.get());
    Frame = TRmFrame::Create(ParentFrame);
    Frame->SetPosition(ParentFrame.get(), Position);
    Frame->SetOrientation(ParentFrame.get(), Direction, Up);
    Heading = RmPi;
    Pitch = 0;
}

void TCamera::scaleDemands(const std::array<float, 3>& Demand, int ElapsedMs)
{
    // Demands are scaled by the elapsed seconds: a heading demand of 1 for 500 ms at TurnRate π/3
    // gives π/6. A non-finite result zeroes all three demands, so the step does nothing.
    const float t = float(ElapsedMs) * 0.001f;
    HeadingDemand = Demand[0] * TurnRate * t;
    PitchDemand = Demand[1] * TurnRate * t;
    ZoomDemand = Demand[2] * ZoomRate * t;
    if (!std::isfinite(HeadingDemand) || !std::isfinite(PitchDemand) || !std::isfinite(ZoomDemand))
        HeadingDemand = PitchDemand = ZoomDemand = 0;
}

bool TCamera::Steer(const std::array<float, 3>& Demand, int ElapsedMs)
{
    scaleDemands(Demand, ElapsedMs);
    bool changed = false;
    bool turn = false;
    // Manual demands take precedence; targets are consulted only when neither a heading nor a
    // pitch demand is set.
    if (HeadingDemand != 0 || PitchDemand != 0) {
        Pitch += PitchDemand;
        Heading += HeadingDemand;
        turn = true;
    } else {
        turn = takeTargets();
    }
    if (turn) {
        // A limit of 0 means no limit on that side; the limits are checked only when the camera
        // turns.
        if (PitchMax != 0 && Pitch > PitchMax)
            Pitch = PitchMax;
        if (PitchMin != 0 && Pitch < PitchMin)
            Pitch = PitchMin;
        // This is the same direction and up as in SetAttitude, so any roll the frame had is
        // dropped.
        const float p = Pitch, h = Heading;
        SetOrientation({std::cos(p) * std::sin(h), std::sin(p), -std::cos(h) * std::cos(p)},
                       {-std::sin(h) * std::sin(p), std::cos(p), std::sin(p) * std::cos(h)});
        HeadingDemand = PitchDemand = 0;
        changed = true;
    }
    // An orthographic camera's field is the map scale's, never the zoom's.
    if (ZoomDemand != 0 && !IsOrtho) {
        // Zoom adds to the viewport's current field, which another camera may have set, and the
        // result is clamped to the world's ZoomMax.
        const float current = World ? World->Viewport().GetField() : ViewField;
        ViewField = clampField(current + ZoomDemand, World ? World->Options().ZoomMax : 0.1f);
        ApplyViewField();
        changed = true;
    }
    ZoomDemand = 0;
    return changed;
}

void TSpyCamera::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TCamera::ReadIni(Ini, Section, Key);
    // After reading, a spy camera's heading is offset by π from TCamera's: for a file direction
    // (0, 0, 1), π becomes 0.
    Heading -= RmPi;
}

float TSpyCamera::GetHeadingDeg() const
{
    // Heading 0 gives 0 and Heading π/2 gives 270; floor wraps any value into [0, 360).
    const float d = 360.f - RmDegrees(Heading);
    return d - 360.f * std::floor(d / 360.f);
}

void TSpyCamera::SetDefault()
{
    TCamera::SetDefault();
    Heading = 0;
}

bool TSpyCamera::Steer(const std::array<float, 3>& Demand, int ElapsedMs)
{
    scaleDemands(Demand, ElapsedMs);
    // The spy camera orbits its parent's origin at radius r = |Position|.
    const float r = RmLength(Position);
    bool changed = false;
    if (ZoomDemand != 0) {
        // The move is refused unless ZoomDemand + r exceeds 0.5. For example, r = 1 with a demand
        // of −0.6 gives 0.4, so the camera does not move.
        if (ZoomDemand + r > 0.5f) {
            SetPosition(Position - Direction * ZoomDemand);
            changed = true;
        }
        ZoomDemand = 0;
    }
    bool turn = false;
    if (HeadingDemand != 0 || PitchDemand != 0) {
        // Heading steps against the sign of the demand, the opposite of TCamera, and there are no
        // pitch limits here.
        Heading -= HeadingDemand;
        Pitch += PitchDemand;
        turn = true;
    } else {
        turn = takeTargets();
    }
    if (turn) {
        const float p = Pitch, h = Heading;
        // The new place lies on the sphere of radius r at pitch p and heading h. The direction is
        // its normalised negation, so after a turn the camera looks at the origin.
        SetPosition(TD3DVector{std::sin(h) * std::cos(p), std::sin(p), -std::cos(h) * std::cos(p)} * r);
        TD3DVector d = -Position;
        RmNormalize(d);
        SetOrientation(d, {-std::sin(h) * std::sin(p), std::cos(p), std::cos(h) * std::sin(p)});
        HeadingDemand = PitchDemand = 0;
        changed = true;
    }
    return changed;
}
