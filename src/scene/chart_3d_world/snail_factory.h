#pragma once

// A snail trail: a row of small transparent sprites at a vehicle's last positions, drawn one
// metre above the chart plane whatever the vehicle's depth. Point 0 is the newest; a new point
// is taken only when it lies at least MinSpacing from the last one taken (the first always is).
// Sizes shrink from the newest (0.7 x PointSize) toward the oldest.

#include "scene/rm/rm_maths.h"

#include <QString>

#include <memory>
#include <vector>

class TD3DScene;
class TRmFrame;
class TRmTexture;

struct TNav3DSnailPoint
{
    std::shared_ptr<TRmFrame> Frame;
    std::shared_ptr<TRmTexture> Decal;
    float X = 0, Y = 1.0f, Z = 0;
    bool Shown = false;   // the decal is in the frame
    bool Valid = false;   // the point holds a position
};
using TNAV3DSnailPointArray = std::vector<TNav3DSnailPoint>;

class TSnailFactory
{
public:
    // A trail longer than this is cut to it: each point is a frame and a sprite.
    static constexpr int MaxLength = 10000;

    explicit TSnailFactory(TD3DScene* World);
    ~TSnailFactory();
    TSnailFactory(const TSnailFactory&) = delete;
    TSnailFactory& operator=(const TSnailFactory&) = delete;

    // Keeps the picture and name whatever the length, so a trail set up empty can grow later;
    // builds Length points when the scene exists, Length > 0 and the picture file exists.
    void Init(int Length, const QString& Name, const QString& TexturePath);
    // A new length rebuilds the trail from the kept picture (its positions are lost); the same
    // length keeps it.
    void SetLength(int Length);
    void SetPointSize(double Size);
    void SetVisible(bool Value);
    // Time as a date-time value. Nothing without points or for a place that is not finite.
    void AddPoint(const TD3DVector& P, double Time);
    void Clear();

    int PointCount() const { return int(Points.size()); }

    TD3DScene* World;
    QString Name;
    QString TexturePath;
    float MinSpacing = 0.5f;
    double PointSize = 0;
    bool Visible = false;
    TD3DVector LastPos;
    double LastTime = 0;
    TNAV3DSnailPointArray Points;
    bool Ready = false;   // the last build succeeded

private:
    bool Build(int Length);
    void Refresh();

    bool haveLast = false;   // LastPos holds a point taken since the last build
};
