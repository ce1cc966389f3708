#pragma once

// The fix marks of the chart world: one per vehicle that leaves a trail, each with the pictures
// its caption chose, the last fix's time and place, the vehicle, and the mark's sprite (owned
// here). Update is the one call a fix makes: it moves the mark, pings or clears it, and adds the
// place to the vehicle's trail.

#include "scene/rm/rm_maths.h"

#include <QString>

#include <memory>
#include <vector>

class TD3DScene;
class TMarkerVisual;
class TMobile;

struct TSnailMarkSettings
{
    QString Name;     // the vehicle's body caption
    QString Suffix;   // "0" or "X1"
    QString RedPicture, OrangePicture, SnailPicture;   // full file names
};

struct TSnailMarkRec
{
    TSnailMarkSettings Settings;
    double Time = 0;          // date-time of the last fix
    TD3DVector Position;
    TMobile* Mobile = nullptr;
    std::unique_ptr<TMarkerVisual> Marker;
};
using TSnailMarkRecArray = std::vector<TSnailMarkRec>;

class TSnailMarkManager
{
public:
    explicit TSnailMarkManager(TD3DScene* World);
    ~TSnailMarkManager();
    TSnailMarkManager(const TSnailMarkManager&) = delete;
    TSnailMarkManager& operator=(const TSnailMarkManager&) = delete;

    // Keeps the settings and the vehicle, makes the mark's sprite under the scene frame; the
    // mark's index.
    int Add(const TSnailMarkSettings& Settings, TMobile* Mobile);
    // Nothing for an index out of range or a place that is not finite.
    void Update(int MarkIndex, bool Pinged, double Time, const TD3DVector& Pos, bool AddSnailPoint);
    // Releases every mark with its sprite.
    void Clear();
    int Count() const { return int(Marks.size()); }

    TD3DScene* World;
    TSnailMarkRecArray Marks;
};
