// A scene load that fails, then the pane or the whole console goes: in process, the replay steps
// on past a pane that is gone and reach nothing of it; from outside, the built console replaying
// a peer's log whose scene is damaged ends on SIGTERM in order.

#include "video3d_sim_fixture.h"

#include "core/con_video_control.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"
#include "scene/simulator/d3d_world_widget.h"
#include "scene/simulator/default_scene.h"

#include "support/hive_test_util.h"
#include "support/program_process.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"
#include "support/video_control_msg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

namespace {

using namespace Video3DSimFixture;

constexpr TNodes VideoSimNode = 243;

// Prompts that run a step of the test's while a notice is open, as the operator's quit or a
// replay's close would.
class TNoticePrompts : public TestSupport::TScriptedShellPrompts
{
public:
    void Tell(QWidget* Parent, const QString& Text, TKind Kind) override
    {
        TScriptedShellPrompts::Tell(Parent, Text, Kind);
        if (WhileOpen)
            WhileOpen();
    }
    std::function<void()> WhileOpen;
};

// A sanitized console on a busy machine may take well over half a minute to start or end; the
// waits end as soon as it has.
constexpr int ProcessCeilingMs = 100000;

// The shipped scene's line that starts with Start, field Field replaced by Value.
QByteArray withField(QByteArray Scene, const QByteArray& Start, int Field, const QByteArray& Value)
{
    const qsizetype at = Scene.indexOf("\r\n" + Start) + 2;
    const qsizetype end = Scene.indexOf("\r\n", at);
    QList<QByteArray> fields = Scene.mid(at, end - at).split(',');
    fields[Field] = Value;
    return Scene.replace(at, end - at, fields.join(','));
}

} // namespace

// The replay goes on after the pane whose scene failed has gone, whether it went before the
// load's notice came or while the notice was open: no step and no notice reaches what the pane
// held, and the next steps meet no node.
TEST(SceneTeardown, ReplayStepsAfterAFailedLoadReachNothingOfAPaneThatIsGone)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    TestSupport::ScopedEnv env;
    env.set("XDG_DATA_HOME", QFile::encodeName(data.path()));
    ASSERT_TRUE(DefaultScene::WriteIfMissing(DefaultScene::Folder()));
    ASSERT_TRUE(HiveTest::writeBytes(DefaultScene::Folder() + DefaultScene::Name(), QByteArray()));
    TNoticePrompts prompts;

    for (const bool duringNotice : {false, true}) {
        SCOPED_TRACE(duringNotice ? "the pane goes while the notice is open" : "the pane goes before the notice");
        prompts.told.clear();
        SimConsole c;
        c.addCamera();
        ASSERT_TRUE(c.logger.LogOnFile(c.file(QStringLiteral("Peer"))));
        const auto log = [&](const TConMsg& M) {
            TConMsg m = M;
            m.setTime(c.now);
            c.logger.LogMsg(m.view());
            c.advanceMs(100);
        };
        using namespace TestSupport;
        log(loadVideoMsg(VideoSimNode, VideoSimNode));
        log(loadSimulationMsg(VideoSimNode, "SimV4_3.ini", VideoSimNode));
        log(TWorldCommandList().VehicleLight(0, 0, 0.5f).Msg(VideoSimNode, true, VideoSimNode));
        log(loadSimulationMsg(VideoSimNode, "SimV4_3.ini", VideoSimNode));
        log(loadVideoMsg(VideoSimNode, VideoSimNode));
        c.logger.LogOff();
        ASSERT_TRUE(c.logger.ReplayFromFile(c.file(QStringLiteral("Peer.V4LOG"))));
        ASSERT_EQ(c.logger.RecordCount(), 5);

        auto form = c.form(true);
        ASSERT_TRUE(form->Pane().Control().Active());
        c.logger.PlayRecord(1);
        EXPECT_FALSE(form->D3DWorld()->World().Initialized());
        EXPECT_EQ(form->Pane().Control().SimulationStatus(), QStringLiteral("Scene not loaded: SimV4_3.ini"));
        EXPECT_TRUE(c.messages.contains(QStringLiteral("Invalid ini file."))) << qPrintable(c.messages.join(u'|'));
        EXPECT_TRUE(prompts.told.isEmpty()) << "no prompt inside the replay's step";

        if (duringNotice) {
            prompts.WhileOpen = [&] { form.reset(); };
            ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
            prompts.WhileOpen = nullptr;
            EXPECT_FALSE(form);
        } else {
            form.reset();
        }
        const QStringList messages = c.messages;
        for (int64_t i = 2; i < c.logger.RecordCount(); ++i)
            c.logger.PlayRecord(i);
        TestSupport::pumpPending();
        EXPECT_TRUE(c.logger.IsReplaying());
        EXPECT_EQ(c.logger.CurrentRecord(), c.logger.RecordCount() - 1);
        EXPECT_EQ(c.messages, messages) << "a later step reached a node that is gone";
        EXPECT_EQ(prompts.told.size(), duringNotice ? 1 : 0) << "the notice of a world that is gone";
        c.logger.CloseReplay();
    }
}

// The whole console: a peer's log replayed loads a damaged scene (or one whose mesh is missing),
// then SIGTERM. Exit 0, the replay closed and the settings saved, the lock freed.
TEST(SceneTeardown, AFailedSceneLoadThenSigtermEndsTheConsoleInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess made;
    made.start(QStringLiteral(VIDEOSIM_LOG_EXE), {dir.filePath(QStringLiteral("peer.V4LOG"))});
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return made.state() == QProcess::NotRunning; }, ProcessCeilingMs));
    ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().constData();
    const QString log = QString::fromLocal8Bit(made.readAllStandardOutput()).trimmed().split(u'\n').last();
    ASSERT_TRUE(QFile::exists(log)) << qPrintable(log);

    const QString shippedFolder = dir.filePath(QStringLiteral("shipped/"));
    ASSERT_TRUE(DefaultScene::WriteIfMissing(shippedFolder));
    const QByteArray shipped = HiveTest::readBytes(shippedFolder + DefaultScene::Name());
    ASSERT_TRUE(shipped.contains("\r\nBODY=rov.x,"));
    QByteArray manyItems = "MODELITEMS=SEABED,WRECK";
    for (int i = 0; i < 100000; ++i)
        manyItems += ",IT" + QByteArray::number(i);
    struct Case
    {
        const char* kind;
        QByteArray scene;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", shipped.left(shipped.indexOf("\r\nBODY=rov.x,") + 16)},
        {"NaN", withField(shipped, "BODY=rov.x,", 5, "nan")},
        {"a 16 MB line", shipped + "NOTE=" + QByteArray(16 * 1024 * 1024, 'x') + "\r\n"},
        {"100000 items", QByteArray(shipped).replace("MODELITEMS=SEABED,WRECK", manyItems)},
        {"a missing mesh", withField(shipped, "BODY=rov.x,", 0, "BODY=gone.x")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        TestSupport::ProgramProcess v(dir.filePath(QString::fromLatin1(k.kind).replace(u' ', u'-')),
                                      QStringLiteral(VELKOR_EXE), QStringLiteral("Velkor"));
        const QString scenes = v.dataFile(QStringLiteral("Scenes/"));
        ASSERT_TRUE(DefaultScene::WriteIfMissing(scenes));
        ASSERT_TRUE(HiveTest::writeBytes(scenes + DefaultScene::Name(), k.scene));
        // The video control node says what became of the load.
        v.env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velkor.node.debug=true"));
        v.start({QStringLiteral("-P"), QStringLiteral("-R"), log});
        QString err;
        ASSERT_TRUE(TestSupport::pumpUntil([&] {
            err = v.stderrText();
            return err.contains(QLatin1String("Scene loaded: SimV4_3.ini")) ||
                   err.contains(QLatin1String("Scene not loaded: SimV4_3.ini")) || v.p.state() == QProcess::NotRunning;
        }, ProcessCeilingMs));
        ASSERT_NE(v.p.state(), QProcess::NotRunning) << qPrintable(err.right(4000));

        ASSERT_EQ(::kill(pid_t(v.p.processId()), SIGTERM), 0);
        ASSERT_TRUE(v.finished(ProcessCeilingMs));
        EXPECT_EQ(v.p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(v.p.exitCode(), 0) << qPrintable(v.stderrText().right(4000));
        EXPECT_FALSE(QFile::exists(v.hive() + QStringLiteral(".lock")));
        Registry::RegHive back;
        Registry::HiveError error;
        ASSERT_TRUE(Registry::HiveCodec::read(HiveTest::readBytes(v.hive()), back, &error)) << qPrintable(error.text());
        EXPECT_TRUE(back.keyExists(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Apps")));
        // The replay's settings snapshot goes with the replay's orderly close.
        EXPECT_FALSE(back.keyExists(Registry::Root::CurrentUser, QStringLiteral("V4Log")));
    }
}
