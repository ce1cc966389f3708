#pragma once

// The mesh of one scene object, loaded from its file and shown in the object's frame (and, when
// asked, in a frame of the sonar scene). ".x" files load as they are; ".xmc" files (several
// objects), ".ENZ" grids and ".SRF" surfaces are converted once and cached beside their source
// as ".x". Extensions count only as spelled; any other file gives an empty mesh.
// TPingingVisual adds a ping sprite that grows for a few frames (ten in the simulator, five in the
// chart world) at a set interval.

#include "scene/rm/rm_maths.h"

#include <QString>

#include <memory>

class TD3DScene;
class TRmFrame;
class TRmMesh;
class TRmTexture;

class TVisual
{
public:
    // Loads FileName when it is not empty; EReadModelError when it cannot. Shade goes to the
    // terrain loader (0: white terrain).
    TVisual(TD3DScene& World, const QString& FileName, const std::shared_ptr<TRmFrame>& ParentFrame, int Shade = 0);
    // Takes the mesh out of its frames.
    virtual ~TVisual();
    TVisual(const TVisual&) = delete;
    TVisual& operator=(const TVisual&) = delete;

    void SetScale(const TD3DVector& S);
    // The mesh's box; zero when there is no mesh or it has no faces.
    TRmBox GetBox() const;
    void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest);
    const std::shared_ptr<TRmFrame>& GetSonarFrame() const { return SonarFrame; }
    // Every group wireframe, flat and unlit when On, else solid, Gouraud and lit.
    void SetWireframe(bool On);
    // The mesh in or out of the parent frame (nothing without a mesh).
    void Show();
    void Hide();
    void SetVisible(bool Value) { Value ? Show() : Hide(); }
    bool Shown() const { return shown; }

    const std::shared_ptr<TRmMesh>& Mesh() const { return mesh; }
    // The file loaded (an ".xmc" name becomes its ".x" cache when one is there).
    const QString& FileName() const { return fileName; }

    int ItemTag = 0;

protected:
    // A mesh made by a variant in place of the file's: the present one is hidden first, the new
    // one is not shown.
    void SetMesh(const std::shared_ptr<TRmMesh>& Mesh);

    TD3DScene& World;
    std::shared_ptr<TRmFrame> ParentFrame;
    std::shared_ptr<TRmFrame> SonarFrame;

private:
    void Load();

    std::shared_ptr<TRmMesh> mesh;
    int shade;
    QString fileName;
    bool shown = false;
};

class TPingingVisual : public TVisual
{
public:
    TPingingVisual(TD3DScene& World, const QString& PingTexture, const QString& FileName,
                   const std::shared_ptr<TRmFrame>& ParentFrame);
    ~TPingingVisual() override;

    // Interval in milliseconds; 0 never pings.
    void SetPingInterval(int Ms) { pingInterval = Ms; }
    int PingInterval() const { return pingInterval; }
    int PingStepNo() const { return pingStepNo; }
    bool HasSprite() const { return sprite != nullptr; }
    const std::shared_ptr<TRmTexture>& Sprite() const { return sprite; }

    // Time passes: a ping starts once the interval has passed, else a running one grows.
    void PingTick(int ElapsedMs);
    // Milliseconds of PingTick until it next changes the picture: 0 while a ping grows, -1 when
    // it never pings.
    int NextChangeMs() const;
    // The running ping one size larger (0.6 x PingSizeFactor units a step); False when none
    // runs or it has just ended (the step after PingSteps, when the sprite goes).
    bool PingStep();

    float PingSizeFactor = 1.0f;
    int PingSteps;

private:
    void LoadPingTexture();
    void StartPing();
    void showSprite(bool On);

    std::shared_ptr<TRmTexture> sprite;
    QString pingTexture;
    int pingStepNo = 0;
    int pingInterval = 0;
    int pingElapsed = 0;
};
