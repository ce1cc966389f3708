/*
 * Keeps one record per tracked vehicle and passes each position update to its sprite and to the
 * vehicle's trail. Marks are only appended, so an index from Add stays valid until Clear releases
 * them all.
 */
#include "scene/chart_3d_world/snail_mark_manager.h"

#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/scene/d3d_scene.h"
#include "scene/scene/mobile.h"

TSnailMarkManager::TSnailMarkManager(TD3DScene* World) : World(World) {}

TSnailMarkManager::~TSnailMarkManager()
{
    Clear();
}

int TSnailMarkManager::Add(const TSnailMarkSettings& Settings, TMobile* Mobile)
{
    // The index is the count before appending: the first mark is 0.
    const int i = Count();
    TSnailMarkRec mark;
    mark.Settings = Settings;
    mark.Mobile = Mobile;
    // Without a scene frame the mark has no sprite; Update then only stores the place and feeds
    // the trail.
    if (World && World->SceneFrame())
        mark.Marker = std::make_unique<TMarkerVisual>(*World, i, Settings.RedPicture, Settings.OrangePicture,
                                                      World->SceneFrame());
    Marks.push_back(std::move(mark));
    return i;
}

void TSnailMarkManager::Update(int MarkIndex, bool Pinged, double Time, const TD3DVector& Pos, bool AddSnailPoint)
{
    if (MarkIndex < 0 || MarkIndex >= Count() || !RmFinite(Pos))
        return;
    TSnailMarkRec& mark = Marks[size_t(MarkIndex)];
    mark.Position = Pos;
    mark.Time = Time;
    if (mark.Marker) {
        // An update without a ping clears the mark, so an old ping does not stay showing.
        if (Pinged)
            mark.Marker->Ping(Pos);
        else
            mark.Marker->Clear();
    }
    // The vehicle is not owned here; its trail gets the place only when asked and when it has one.
    if (AddSnailPoint && mark.Mobile && mark.Mobile->SnailTrail)
        mark.Mobile->SnailTrail->AddPoint(Pos, Time);
}

void TSnailMarkManager::Clear()
{
    Marks.clear();
}
