// A log of the simulated hub's replies replayed into the positioning window in service mode with
// "USBL DbgLog" ticked: the window learns the replayed log's name from the console's logger, so
// the USBL debug file and the job settings' export land beside the log.

#include "core/registry_ctrl.h"
#include "log/logger.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/recorders/nav_debug_recorder.h"
#include "positioning/test_panel/quor_nav_test_panel.h"
#include "sensors/con_globals.h"
#include "support/usbl_road.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <cstdint>
#include <memory>

namespace PositioningReplayLogTest {

using TestSupport::UsblRoad;

const QString replayFormPath = QStringLiteral("Apps\\Positioning\\Positioning");

// Replays File into a positioning window made on the replay exchange once the player is on it,
// handed the player as the console's logger when GiveLogger; the window goes before the replay
// ends. Returns the replies the window processed, -1 when the log did not open.
int replayIntoWindow(UsblRoad& R, const QString& File, bool GiveLogger)
{
    TConGlobals globals;
    globals.SetServiceMode(true);
    TLogger player;
    player.UseRegistry = false;
    player.SetRegCtrl(&R.road.reg);
    player.SetConnection(&R.road.replayEx);
    player.Loaded();
    TConsoleParts parts = R.road.parts(R.road.replayEx, globals);
    if (GiveLogger)
        parts.Logger = &player;
    QMainWindow window;
    auto* form = new TbaQuorNavForm(TAppFormArgs{nullptr, &R.road.reg, replayFormPath, "Positioning", true}, parts);
    window.setCentralWidget(form);
    window.resize(1000, 760);
    window.show();
    int replies = 0;
    TQuorNavPane& pane = form->Pane();
    const auto shown = pane.Hooks.NavData;
    pane.Hooks.NavData = [&] {
        ++replies;
        if (shown)
            shown();
    };
    if (!player.ReplayFromFile(File))
        return -1;
    for (int64_t i = 1; i < player.RecordCount(); ++i)
        player.PlayRecord(i);
    delete form;
    player.CloseReplay();
    return replies;
}


TEST(PositioningMainRoad, ReplayedInServiceModeTheDebugFileAndJobLandBesideTheLog)
{
    UsblRoad r;
    TRegistryCtrl& reg = r.road.reg;
    reg.WriteString(replayFormPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
    reg.WriteBool(replayFormPath, QStringLiteral("USBLDbgLog"), true);
    reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QStringLiteral("Quay"));
    ASSERT_TRUE(r.start({{1, {30, -40, -60}, 20, 2}}, TestSupport::ShortRoadParams({1})));

    ASSERT_TRUE(r.road.logger->LogOnFile(r.road.logDir.filePath(QStringLiteral("quay"))));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(r.ping());
    const QString log = r.road.logger->FileName();
    r.road.logger->LogOff();
    r.nav->SetPingTimerEnabled(false);

    const QFileInfo info(log);
    const QString debugFile = info.dir().filePath(info.completeBaseName() + TNavDebugRecorder::NavExtension());
    const QString jobFile = info.dir().filePath(info.completeBaseName() + TQuorNavTestPanel::JobExportExtension());

    // Without the logger the window cannot tell which log it replays: nothing is written.
    const int blind = replayIntoWindow(r, log, false);
    ASSERT_GE(blind, 3);
    EXPECT_FALSE(QFileInfo::exists(debugFile));
    EXPECT_FALSE(QFileInfo::exists(jobFile));

    // With it: one debug record a reply after the offsets, and the job settings beside the log.
    const int replies = replayIntoWindow(r, log, true);
    ASSERT_EQ(replies, blind);
    ASSERT_TRUE(QFileInfo::exists(debugFile)) << debugFile.toStdString();
    EXPECT_EQ(QFileInfo(debugFile).size(),
              qint64(TNavDebugRecorder::HeaderSize) + qint64(replies) * TNavDebugRecorder::RecordSize);
    QFile job(jobFile);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly)) << jobFile.toStdString();
    const QByteArray text = job.readAll();
    EXPECT_TRUE(text.startsWith("REGEDIT4")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("\"CurrentJob\"=\"Quay\"")) << text.toStdString();
}

} // namespace PositioningReplayLogTest
