#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"

#include "scene/chart_3d_world/chart_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using ChartTest::TChartScene;
using WorldTest::TSceneFolder;

namespace {

// The places of the trail's points that hold one, newest first.
std::vector<TD3DVector> trailPlaces(const TSnailFactory& T)
{
    std::vector<TD3DVector> out;
    for (const TNav3DSnailPoint& p : T.Points)
        if (p.Valid)
            out.push_back({p.X, p.Y, p.Z});
    return out;
}

// Points whose sprite is in the scene, and where their frames stand.
int trailShownCount(const TSnailFactory& T)
{
    int n = 0;
    for (const TNav3DSnailPoint& p : T.Points)
        n += p.Frame && !p.Frame->Decals().empty() ? 1 : 0;
    return n;
}

struct TTrailFixture
{
    TSceneFolder folder;
    TChartScene scene;
    QString picture = folder.picture(QStringLiteral("Snail32_Red.Bmp"), 32, qRgb(255, 0, 0), 4);
};

} // namespace

TEST(SnailTrails, PointSizesShrinkFromTheNewest)
{
    TTrailFixture f;
    TSnailFactory trail(&f.scene);
    trail.Init(10, QString(), f.picture);
    ASSERT_TRUE(trail.Ready);
    ASSERT_EQ(trail.PointCount(), 10);
    // Built at size 5: 3.5 for the newest, 3.5 x (1 - 0.63) for the oldest.
    EXPECT_NEAR(trail.Points[0].Decal->DecalWidth(), 3.5, 1e-5);
    EXPECT_NEAR(trail.Points[1].Decal->DecalWidth(), 3.5 * 0.93, 1e-5);
    EXPECT_NEAR(trail.Points[9].Decal->DecalWidth(), 1.295, 1e-5);
    trail.SetPointSize(2);
    EXPECT_NEAR(trail.Points[0].Decal->DecalHeight(), 1.4, 1e-5);
    EXPECT_NEAR(trail.Points[9].Decal->DecalHeight(), 1.4 * 0.37, 1e-5);
    // Each point a sprite of its own, centred on its picture, black transparent.
    EXPECT_NE(trail.Points[0].Decal, trail.Points[1].Decal);
    EXPECT_EQ(trail.Points[0].Decal->DecalOriginX(), 16);
    EXPECT_TRUE(trail.Points[0].Decal->DecalTransparency());
}

TEST(SnailTrails, PointsKeepHalfAMetreApartAndTheFirstIsAlwaysTaken)
{
    TTrailFixture f;
    TSnailFactory trail(&f.scene);
    trail.Init(3, QString(), f.picture);
    trail.SetVisible(true);
    // Close to the world origin: still the first point.
    trail.AddPoint({0.2f, -40, 0.1f}, 1.0);
    ASSERT_EQ(trailPlaces(trail).size(), 1u);
    // Drawn one metre above the chart whatever the depth.
    EXPECT_FLOAT_EQ(trail.Points[0].Frame->GetPosition(f.scene.scene.get()).y, 1.0f);
    EXPECT_FLOAT_EQ(trail.Points[0].Frame->GetPosition(f.scene.scene.get()).x, 0.2f);
    trail.AddPoint({0.6f, -40, 0.1f}, 2.0);   // 0.4 m on: not taken
    EXPECT_EQ(trailPlaces(trail).size(), 1u);
    EXPECT_DOUBLE_EQ(trail.LastTime, 1.0);
    trail.AddPoint({0.8f, -40, 0.1f}, 3.0);   // 0.6 m from the last taken
    trail.AddPoint({0.8f, -40, 5.0f}, 4.0);
    // Height differences do not count, only the distance over the chart.
    trail.AddPoint({0.8f, 10, 5.0f}, 5.0);
    auto p = trailPlaces(trail);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].z, 5.0f);
    EXPECT_FLOAT_EQ(p[2].x, 0.2f);
    // Full: the oldest goes.
    trail.AddPoint({10, 0, 10}, 6.0);
    p = trailPlaces(trail);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].x, 10);
    EXPECT_FLOAT_EQ(p[2].x, 0.8f);
    EXPECT_EQ(trailShownCount(trail), 3);
    // A place that is not finite adds nothing.
    trail.AddPoint({std::numeric_limits<float>::quiet_NaN(), 0, 50}, 7.0);
    EXPECT_FLOAT_EQ(trailPlaces(trail)[0].x, 10);

    // Hidden: the sprites leave the scene, the places stay.
    trail.SetVisible(false);
    EXPECT_EQ(trailShownCount(trail), 0);
    EXPECT_EQ(trailPlaces(trail).size(), 3u);
    trail.SetVisible(true);
    EXPECT_EQ(trailShownCount(trail), 3);
}

TEST(SnailTrails, ATrailSetUpEmptyGrowsFromItsPictureLater)
{
    TTrailFixture f;
    TSnailFactory trail(&f.scene);
    trail.Init(0, QStringLiteral("t"), f.picture);
    EXPECT_EQ(trail.PointCount(), 0);
    EXPECT_EQ(trail.TexturePath, f.picture);
    trail.AddPoint({5, 0, 5}, 1.0);   // nothing to add to
    trail.SetLength(4);
    EXPECT_EQ(trail.PointCount(), 4);
    EXPECT_TRUE(trail.Ready);
    EXPECT_TRUE(f.scene.messages.isEmpty()) << qPrintable(f.scene.messages.join(u'|'));
    trail.SetVisible(true);
    trail.AddPoint({0, 0, 0.1f}, 2.0);
    trail.AddPoint({3, 0, 0}, 3.0);
    // The same length keeps the points; another rebuilds without them.
    trail.SetLength(4);
    EXPECT_EQ(trailPlaces(trail).size(), 2u);
    trail.SetLength(6);
    EXPECT_EQ(trail.PointCount(), 6);
    EXPECT_TRUE(trailPlaces(trail).empty());
    // After a rebuild the first point is taken wherever it lies.
    trail.AddPoint({3.1f, 0, 0}, 4.0);
    EXPECT_EQ(trailPlaces(trail).size(), 1u);
    trail.SetLength(0);
    EXPECT_EQ(trail.PointCount(), 0);
    EXPECT_EQ(f.scene.scene->Children().size(), 1u);   // only the surface's camera frame
}

TEST(SnailTrails, MissingOrBrokenPicturesLeaveTheTrailEmpty)
{
    TTrailFixture f;
    TSnailFactory missing(&f.scene);
    missing.Init(5, QString(), f.folder.path(QStringLiteral("none.bmp")));
    missing.SetLength(8);
    EXPECT_EQ(missing.PointCount(), 0);
    EXPECT_TRUE(f.scene.messages.isEmpty());

    const QString broken = f.folder.write(QStringLiteral("broken.bmp"), "not a picture");
    TSnailFactory bad(&f.scene);
    bad.Init(5, QString(), broken);
    EXPECT_EQ(bad.PointCount(), 0);
    EXPECT_FALSE(bad.Ready);
    ASSERT_EQ(f.scene.messages.size(), 1);
    EXPECT_EQ(f.scene.messages[0], QStringLiteral("Unable to open texture file %1").arg(broken));

    // A length beyond reason is cut.
    TSnailFactory huge(&f.scene);
    huge.Init(1 << 30, QString(), f.picture);
    EXPECT_EQ(huge.PointCount(), TSnailFactory::MaxLength);
}

namespace {

struct TMarkFixture
{
    TSceneFolder folder;
    TChartScene scene;
    QString red = folder.picture(QStringLiteral("PosPing64_Red0.BMP"), 16, qRgb(255, 0, 0), 2);
    QString orange = folder.picture(QStringLiteral("PosPing64_Org0.BMP"), 16, qRgb(255, 128, 0), 2);
    TMarkerVisual mark{scene, 0, red, orange, scene.scene};

    // What the mark shows: 'R' red, 'O' orange, '-' nothing.
    char shows() const
    {
        const auto& d = mark.Frame->Decals();
        if (d.empty())
            return '-';
        return d[0] == mark.RedDecal ? 'R' : d[0] == mark.OrangeDecal ? 'O' : '?';
    }
    // Frames of Step ms for Ms ms; what the mark showed after each.
    std::string run(int Ms, int Step = 50)
    {
        std::string out;
        for (int t = 0; t < Ms; t += Step) {
            mark.Tick(Step);
            out += shows();
        }
        return out;
    }
};

int markChanges(const std::string& S)
{
    int n = 0;
    for (size_t i = 1; i < S.size(); ++i)
        n += S[i] != S[i - 1] ? 1 : 0;
    return n;
}

} // namespace

TEST(SnailTrails, AMarkStaysRedThenBlinksRedThenOrangeThenHides)
{
    TMarkFixture f;
    EXPECT_EQ(f.run(1000), std::string(20, '-'));
    f.mark.Ping({12, -30, 7});
    const TD3DVector at = f.mark.Frame->GetPosition(f.scene.scene.get());
    EXPECT_FLOAT_EQ(at.x, 12);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 7);
    // Steady red for 10 s (the first frame shows it, 10 s of frames after it).
    const std::string steady = f.run(10050);
    EXPECT_EQ(steady, std::string(steady.size(), 'R'));
    EXPECT_EQ(f.mark.State, TMarkerVisual::msBlinkRed);
    EXPECT_NEAR(f.mark.RedDecal->DecalWidth(), 10, 1e-6);
    // Blinking red for 10 s: a change every 300 ms at 50 ms frames (more than 250 ms).
    const std::string blinkRed = f.run(10000);
    EXPECT_EQ(blinkRed.find('O'), std::string::npos);
    EXPECT_NE(blinkRed.find('-'), std::string::npos);
    EXPECT_GE(markChanges(blinkRed), 30);
    EXPECT_LE(markChanges(blinkRed), 36);
    // Then orange, blinking, for 10 s, then nothing.
    const std::string blinkOrange = f.run(10100);
    EXPECT_EQ(blinkOrange.find('R'), std::string::npos);
    EXPECT_GE(markChanges(blinkOrange), 30);
    EXPECT_EQ(f.mark.State, TMarkerVisual::msHide);
    EXPECT_EQ(f.run(2000), std::string(40, '-'));
    EXPECT_EQ(f.mark.State, TMarkerVisual::msIdle);
}

TEST(SnailTrails, AMarksNextChangeIsTheTickThatTurnsItsStateOrBlink)
{
    TMarkFixture f;
    EXPECT_EQ(f.mark.NextChangeMs(), 0) << "hidden at first, idle on the next tick";
    f.mark.Tick(16);
    EXPECT_EQ(f.mark.NextChangeMs(), -1);
    f.mark.Ping({0, 0, 0});
    // Ticked in passes of 16 ms, as the world steps it: nothing turns before the time it gives,
    // and the pass that reaches that time turns the state or what the mark shows.
    const auto seen = [&] { return std::make_pair(f.mark.State, f.shows()); };
    int turns = 0;
    for (int ms = f.mark.NextChangeMs(); ms >= 0; ms = f.mark.NextChangeMs()) {
        const auto before = seen();
        const int passes = std::max(1, (ms + 15) / 16);
        for (int k = 1; k < passes; ++k) {
            f.mark.Tick(16);
            ASSERT_EQ(seen(), before) << "turned " << k * 16 << " ms into a wait of " << ms << " ms";
        }
        f.mark.Tick(16);
        ASSERT_NE(seen(), before) << "no turn after a wait of " << ms << " ms";
        ASSERT_LT(++turns, 200);
    }
    EXPECT_EQ(f.mark.State, TMarkerVisual::msIdle);
    // Red, 2 x 10 s of blinks (each after more than 250 ms), orange, hidden, idle.
    EXPECT_GE(turns, 2 * 10000 / 272);
    EXPECT_LE(turns, 2 * 10000 / 256 + 8);
}

TEST(SnailTrails, PingsWithinTheHoldKeepTheMarkRedAndAClearHidesIt)
{
    TMarkFixture f;
    for (int k = 0; k < 5; ++k) {
        f.mark.Ping({float(k), 0, 0});
        const std::string s = f.run(8000);
        EXPECT_EQ(s, std::string(s.size(), 'R')) << k;
    }
    // A ping during the orange phase starts red again.
    f.run(17000);   // 25 s after the last ping
    EXPECT_EQ(f.mark.State, TMarkerVisual::msBlinkOrange);
    f.mark.Ping({0, 0, 0});
    EXPECT_EQ(f.run(100), "RR");
    f.mark.Clear();
    EXPECT_EQ(f.run(50), "-");
    // A new size applies at once to a mark shown.
    f.mark.Ping({0, 0, 0});
    f.run(50);
    f.mark.SetMarkSize(4);
    EXPECT_EQ(f.shows(), 'R');
    EXPECT_NEAR(f.mark.RedDecal->DecalWidth(), 4, 1e-6);
}

TEST(SnailTrails, MarksWithoutPicturesNeverShowAndWithoutOrangeBlinkRed)
{
    TSceneFolder folder;
    TChartScene scene;
    TMarkerVisual none(scene, 0, folder.path(QStringLiteral("a.bmp")), folder.path(QStringLiteral("b.bmp")), scene.scene);
    none.Ping({1, 0, 1});
    for (int k = 0; k < 100; ++k)
        none.Tick(50);
    EXPECT_TRUE(none.Frame->Decals().empty());

    // Without its orange picture a mark goes on blinking red, and a later ping still shows.
    const QString red = folder.picture(QStringLiteral("r.bmp"), 8, qRgb(255, 0, 0));
    TMarkerVisual redOnly(scene, 1, red, folder.path(QStringLiteral("b.bmp")), scene.scene);
    redOnly.Ping({1, 0, 1});
    for (int k = 0; k < 700; ++k)
        redOnly.Tick(50);
    EXPECT_EQ(redOnly.State, TMarkerVisual::msIdle);
    redOnly.Ping({1, 0, 1});
    redOnly.Tick(50);
    ASSERT_EQ(redOnly.Frame->Decals().size(), 1u);
    EXPECT_EQ(redOnly.Frame->Decals()[0], redOnly.RedDecal);
}

TEST(SnailTrails, TheManagerMovesTheMarkAndFeedsTheVehiclesTrail)
{
    TTrailFixture f;
    const QString red = f.folder.picture(QStringLiteral("r.bmp"), 8, qRgb(255, 0, 0));
    TMobile vehicle(2, f.scene.scene, &f.scene);
    vehicle.SnailTrail = std::make_unique<TSnailFactory>(&f.scene);
    vehicle.SnailTrail->Init(5, QString(), f.picture);
    vehicle.SnailTrail->SetVisible(true);
    TSnailMarkManager marks(&f.scene);
    TSnailMarkSettings settings;
    settings.Name = QStringLiteral("ROV");
    settings.RedPicture = red;
    settings.OrangePicture = red;
    EXPECT_EQ(marks.Add(settings, nullptr), 0);
    EXPECT_EQ(marks.Add(settings, &vehicle), 1);
    ASSERT_TRUE(marks.Marks[1].Marker);
    EXPECT_EQ(marks.Marks[1].Marker->Index, 1);

    marks.Update(1, true, 45000.5, {3, -20, 4}, true);
    EXPECT_DOUBLE_EQ(marks.Marks[1].Time, 45000.5);
    EXPECT_EQ(marks.Marks[1].Marker->State, TMarkerVisual::msPinged);
    EXPECT_EQ(trailPlaces(*vehicle.SnailTrail).size(), 1u);
    // A fix without a ping clears the mark; without a snail point the trail stays.
    marks.Update(1, false, 45001.0, {9, -20, 4}, false);
    EXPECT_EQ(marks.Marks[1].Marker->State, TMarkerVisual::msHide);
    EXPECT_FLOAT_EQ(marks.Marks[1].Position.x, 9);
    EXPECT_EQ(trailPlaces(*vehicle.SnailTrail).size(), 1u);
    // Indexes out of range and places that are not finite change nothing.
    marks.Update(7, true, 1, {0, 0, 0}, true);
    marks.Update(-1, true, 1, {0, 0, 0}, true);
    marks.Update(1, true, 1, {std::numeric_limits<float>::infinity(), 0, 0}, true);
    EXPECT_FLOAT_EQ(marks.Marks[1].Position.x, 9);
    // Clearing releases the marks' sprites.
    const size_t frames = f.scene.scene->Children().size();
    marks.Clear();
    EXPECT_EQ(f.scene.scene->Children().size(), frames - 2);
}
