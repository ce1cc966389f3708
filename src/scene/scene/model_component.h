#pragma once

// Scene objects that have a place in space: each owns a frame under a parent frame, reads its
// place, orientation, scale, mesh and caption from one comma list of the scene file, and shows
// its mesh through a visual. Item value fields: 0 mesh file (under the media folder; empty: no
// mesh), 1 the item's tag (a whole number in the chart world, skipped elsewhere), 2-4 scale, 5-7 position East, North, Up, 8-10 direction and 11-13 up vector
// (East, North, Up), 14 caption, then the fields of the class. World axes: x East, y Up,
// z North. A component keeps its heading as pi minus the compass bearing (FileHeading).
//
// Readers raise EReadModelError ("Invalid .ini file. Could not read: <section> : <key>") for
// too few fields, a field that is not a finite number, or a zero or parallel direction and up.

#include "scene/rm/rm_maths.h"

#include <QString>

#include <array>
#include <memory>

class TD3DScene;
class TIniFile;
class TRmFrame;
class TRmLight;
class TVisual;

// The heading of a direction in the form the turning formulas take (pi for north, growing
// toward the west), so that a direction read from a file turns from where it points: pi minus
// its compass bearing.
float FileHeading(const TD3DVector& Direction);

class TModelComponent
{
public:
    TModelComponent(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World, int SubIndex);
    // Frees the visual and takes the frame out of its parent.
    virtual ~TModelComponent();
    TModelComponent(const TModelComponent&) = delete;
    TModelComponent& operator=(const TModelComponent&) = delete;

    // Each stores, then places the frame relative to the parent frame. A degenerate direction or
    // up leaves the orientation as it was.
    virtual void SetPosition(const TD3DVector& P);
    virtual void SetDirection(const TD3DVector& D);
    virtual void SetUp(const TD3DVector& U);
    virtual void SetOrientation(const TD3DVector& D, const TD3DVector& U);
    // Replaces the frame's matrix, then reads position, direction and up back from it.
    virtual void SetTransform(const TRmMatrix& M);
    // Roll, pitch and heading (radians; heading a compass bearing): the frame faces the heading
    // at the pitch, then rolls about its own forward axis.
    void SetAttitude(float Roll, float Pitch, float Heading);
    virtual void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key);
    // Makes the frame, reads the value, places the frame, works out heading and pitch, and
    // loads the mesh.
    virtual void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key);

    int Index;
    int SubIndex;
    std::shared_ptr<TRmFrame> Frame;
    TD3DScene* World;
    std::shared_ptr<TRmFrame> ParentFrame;
    QString Caption;
    QString MediaPath;
    std::unique_ptr<TVisual> Visual;
    QString MeshName;
    int ItemTag = 0;
    TD3DVector Scale{1, 1, 1};
    TRmBox Box{TD3DVector(), TD3DVector()};
    TD3DVector Position;
    TD3DVector Up{0, 1, 0};
    TD3DVector Direction{0, 0, 1};
    float Pitch = 0;
    float Heading = 0;
    TRmMatrix Transform;

protected:
    // The visual of the mesh file (a transponder's pings; none for a vehicle's own node).
    virtual std::unique_ptr<TVisual> MakeVisual(const QString& FileName);
    // MediaPath + Name with the case-insensitive fallback.
    QString MediaFile(const QString& Name) const;
};

// A static object, with a copy of itself in the sonar scene.
class TVisualComponent : public TModelComponent
{
public:
    using TModelComponent::TModelComponent;
    ~TVisualComponent() override;

    void SetPosition(const TD3DVector& P) override;
    void SetDirection(const TD3DVector& D) override;
    void SetUp(const TD3DVector& U) override;
    void SetOrientation(const TD3DVector& D, const TD3DVector& U) override;
    void SetTransform(const TRmMatrix& M) override;
    virtual void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest);
    const std::shared_ptr<TRmFrame>& GetSonarFrame() const { return SonarFrame; }
    // Shows or hides the mesh (nothing without one).
    void SetVisible(bool Value);

    std::shared_ptr<TRmFrame> SonarFrame;
    std::shared_ptr<TRmFrame> SonarParent;

protected:
    void mirror();
};

// A spot light: fields 15 intensity 0..1, 16 umbra and 17 penumbra (degrees from the axis).
class TLight : public TModelComponent
{
public:
    using TModelComponent::TModelComponent;
    ~TLight() override;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void SetIntensity(float Value);

    std::shared_ptr<TRmLight> Light;
    float Intensity = 0;
    float Umbra = 0, Penumbra = 0;   // radians
};

// A viewpoint: fields 15 turn rate (degrees per second), 16 zoom rate, 17 key of its light
// (optional), 18 front clip and 19 plane half size (with at least 20 fields), 20 pitch maximum
// and 21 minimum (degrees, with at least 22 fields), and where the world has orthographic
// cameras 22 (with more than 22 fields): above 0 for one. At least 17 fields.
class TCamera : public TModelComponent
{
public:
    TCamera(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World, int SubIndex);
    ~TCamera() override;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    virtual float GetPitchDeg() const;
    virtual float GetHeadingDeg() const;
    // A vehicle without camera gets a spy camera with these settings.
    virtual void SetDefault();
    // Demand: heading, pitch and zoom, each -1..1 of its rate; true when the view changed.
    virtual bool Steer(const std::array<float, 3>& Demand, int ElapsedMs);
    // The heading the camera turns to when no demand is set (degrees, as a heading is kept).
    virtual void SetHeadingTarget(float Degrees);

    // The world's viewport: plane +-PlaneHalf at FrontClip; field OrthoField for an orthographic
    // camera, else ViewField.
    void ApplyClipping();
    void ApplyViewField();
    void SetOrthoField(float Value);
    // Stored raised to 0.05 and lowered to 0.1, then applied.
    void SetViewField(float Value);

    float ZoomDemand = 0;
    float ViewField = 0.1f;
    float FrontClip = 1.0f;
    float PlaneHalf = 0.5f;
    float PitchDemand = 0;
    float HeadingDemand = 0;
    QString LightKey;
    std::unique_ptr<TLight> CameraLight;
    float ZoomRate = 0;
    float TurnRate = 0;      // radians per second
    float PitchMax = 0;      // radians; 0 = no limit
    float PitchMin = 0;
    float OrthoField = 1000.0f;
    float PitchTarget = 0;   // radians
    float HeadingTarget = 0;
    bool IsOrtho = false;

protected:
    void scaleDemands(const std::array<float, 3>& Demand, int ElapsedMs);
    // Where the world steers to targets: takes them when no demand is set and they differ.
    // True when taken.
    bool takeTargets();
};

// An observer orbiting the origin of its parent frame (the vehicle's body).
class TSpyCamera : public TCamera
{
public:
    using TCamera::TCamera;

    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    float GetHeadingDeg() const override;
    void SetDefault() override;
    bool Steer(const std::array<float, 3>& Demand, int ElapsedMs) override;
};
