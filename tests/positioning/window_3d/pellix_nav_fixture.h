#pragma once

// The 3-D positioning window on a console of its own: a fresh data folder (the default scene and
// pictures are written there), the settings in a hive of their own, and a current job with a
// 2000 x 1000 m chart whose picture has a colour per quadrant.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/files/chart_registry.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/window_3d/pellix_nav_form.h"
#include "scene/chart_3d_world/bmp_chart_visual.h"
#include "scene/chart_3d_world/chart_fixture.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/simulator/default_scene.h"
#include "support/hive_test_util.h"
#include "support/pane_console_fixture.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace PellixNavTest {

inline const QString formPath = QStringLiteral("Apps\\Positioning3D\\Positioning3D");
inline const QString jobName = QStringLiteral("Harbour Survey");
inline const QString jobKey = QStringLiteral("NavV4\\NavJobs\\") + jobName;
inline constexpr double originE = 500000, originN = 6000000;

class TPellixNavFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        console.reg.WriteString(formPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
        console.headKey(QStringLiteral("Heads\\QuorNav 90"), QStringLiteral("QuorNav"), 90);
    }

    // The current job: a ship platform (or a fixed one) with a 2000 x 1000 m chart "Harbour"
    // whose bottom-left corner is at (originE, originN).
    void makeJob(int PlatformType = 1, double Vos = 0, bool WithChart = true)
    {
        TNavJobRec j;
        ClearNavJob(j);
        j.GPS.Ellipsoid = 9;
        j.Platform.PlatformType = uint8_t(PlatformType);
        j.Platform.Ship.VesselLength = 40;
        j.Platform.Ship.VesselBeam = 10;
        j.Platform.Ship.VesselBowAngle = 120;
        j.AcoNav.AcoUseVOS = Vos;
        ASSERT_TRUE(SaveNavJob(j, &console.reg, jobKey));
        console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), dir.filePath("jobs"));
        console.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), jobName);
        if (!WithChart)
            return;
        TRegCharts list;
        list.ChartPath = charts.folder();
        list.ChartIni = QStringLiteral("Charts.ini");
        list.CurrentChart = QStringLiteral("Harbour");
        list.ShowChart = true;
        TRegChartRec r;
        r.Name = QStringLiteral("Harbour");
        r.BmpPath = ChartTest::QuadrantChart(charts, QStringLiteral("harbour.bmp"));
        r.SizeX = 2000;
        r.SizeY = 1000;
        r.Ellipsoid = 9;
        r.Origin.Easting = originE;
        r.Origin.Northing = originN;
        r.Origin.Zone = 30;
        r.Origin.Band = 'U';
        list.Charts.push_back(r);
        ASSERT_TRUE(WriteChartRegistry(console.reg.RootKey(), ChartsKeyOf(console.reg.RegPath(), jobKey), list,
                                       nullptr, &console.reg.Hive()));
    }

    std::unique_ptr<TbaPellixNavForm> made()
    {
        return std::make_unique<TbaPellixNavForm>(
            TAppFormArgs{nullptr, &console.reg, formPath, QStringLiteral("Positioning3D"), replaying}, console.parts());
    }

    std::unique_ptr<TbaPellixNavForm> shown()
    {
        auto form = made();
        form->resize(900, 700);
        form->show();
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return !form->Pane().Loading(); }));
        return form;
    }

    bool replaying = false;   // forms made from here on replay a log
    QTemporaryDir dir;
    WorldTest::TSceneFolder charts;
    TestSupport::ScopedEnv env;
    TestSupport::TScriptedShellPrompts prompts;
    PaneConsoleFixture::PaneConsole console;
};

// The window's tests, on the form or on its logic alone.
class PellixNavWindow : public TPellixNavFixture
{
};

// Prompts from outside data: none from inside a paint, and none that holds off a quit signal.
class PromptsAndSignals : public TPellixNavFixture
{
protected:
    // The chart world's scene as an operator may leave it: the shipped one with field Field of
    // the ship's body line replaced by Value. The line the world refuses.
    QString breakShipLine(int Field, const QString& Value)
    {
        const QString folder = DefaultScene::Folder();
        EXPECT_TRUE(NavWorldAssets::WriteSceneIfMissing(folder));
        const QString file = folder + NavWorldAssets::SceneName();
        QStringList lines = QString::fromLatin1(HiveTest::readBytes(file)).split(QStringLiteral("\r\n"));
        const qsizetype at = lines.indexOf(QStringLiteral("BODY=navship.x,0,1,1,1,0,0,2,0,1,0,0,0,1,Ship,0"));
        EXPECT_GE(at, 0);
        if (at >= 0) {
            QStringList fields = lines[at].mid(5).split(u',');
            fields[Field] = Value;
            lines[at] = QStringLiteral("BODY=") + fields.join(u',');
        }
        EXPECT_TRUE(HiveTest::writeBytes(file, lines.join(QStringLiteral("\r\n")).toLatin1()));
        return QStringLiteral("Invalid .ini file. Could not read: SHIP : BODY");
    }
};

inline bool chartLoaded(TCN_D3DWorldModel& W)
{
    TNavDisplayInfo info;
    W.GetNavDisplayInfo(info);
    return W.Chart() && info.Loaded;
}

} // namespace PellixNavTest
