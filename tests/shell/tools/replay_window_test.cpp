/*
 * Drives log replay through its window. A short log is written with the console's own logger and
 * replayed at the fastest speed. The tests then check which records the logger plays, what the
 * replay window shows, and how the main form's Play and Stop actions follow. Played records are
 * seen through the logger's per-record hook, which replayFastest installs before the replay opens.
 * Every test ends with the replay closed, either by closing its window or by CloseReplay.
 */
#include "shell/shell_fixture.h"

#include "core/con_msg.h"
#include "core/date_time.h"
#include "shell/basic_app_form.h"
#include "shell/tools/replay_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

using namespace ShellTest;

namespace {

// Shell fixture with helpers that write a short log, find the open replay window, and start a
// replay that notes each record it plays.
class ReplayWindow : public ShellFixture
{
protected:
    // A log the console's own logger writes: count messages from node 20, a second apart.
    QString writeLog(int count)
    {
        // The log goes in the fixture's temporary folder. A failed open is reported with the
        // logger's last status, but the messages are still sent.
        const QString path = dir.filePath(QStringLiteral("short.V4LOG"));
        EXPECT_TRUE(data->Logger->LogOnFile(path, true)) << qPrintable(data->Logger->LastStatus());
        // Times are day fractions as DateTimeToDouble gives them, so adding i / 86400.0 moves
        // message i on by i seconds. Record 29 is stamped 09:00:29, as the window later shows.
        const TDateTime start = DateTimeToDouble(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
        for (int i = 0; i < count; ++i) {
            // Each message is the header plus 8 bytes; the first 4 after the header hold the
            // message's index.
            TConMsg m(uint16_t(ConMsgHeaderSize + 8));
            m.setTime(start + i / 86400.0);
            m.setTx(20);
            m.setRx(NodeConsole);
            m.setMsgType(mtHeadData);
            m.setSeq(SeqSingle);
            m.setNode(20);
            m.setU32(ConMsgHeaderSize, uint32_t(i));
            data->MainConnection->LogMsg(m);
        }
        // Logging is turned off before the path is returned, so the replay opens a log that is no
        // longer being written.
        data->Logger->LogOff();
        return path;
    }

    // The replay window is a child of the main form; this gives null when no replay window exists.
    TReplayForm* window() { return form->findChild<TReplayForm*>(); }

    // The log replayed at the fastest speed, each record played noted in Played; false when the
    // replay did not open.
    bool replayFastest(const QString& Log, std::vector<int64_t>& Played)
    {
        // The hook keeps a reference to Played and appends the logger's current record each time
        // one is played. The vector must therefore outlive the replay, and each test ends the
        // replay before its vector goes.
        data->Logger->OnLogReplayRecord = [&Played](TLogger* l, const TConMsgView&) { Played.push_back(l->CurrentRecord()); };
        // Speed 0 is the fastest, so the window paces records as quickly as it can.
        data->Logger->SetReplaySpeed(0);
        return data->Logger->ReplayFromFile(Log);
    }
};

} // namespace

TEST_F(ReplayWindow, StepsThroughTheLogAndEndsTheReplayWhenClosed)
{
    start();
    const QString log = writeLog(30);
    std::vector<int64_t> played;

    ASSERT_TRUE(replayFastest(log, played)) << qPrintable(data->Logger->LastStatus());
    TReplayForm* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("short.V4LOG"));
    EXPECT_EQ(w->pRecords->text(), QStringLiteral("30"));
    EXPECT_EQ(w->tbCurrentRec->maximum(), 30);
    EXPECT_FALSE(w->pStartTime->text().isEmpty());
    // While a replay runs, Play is off and Stop is on. Closing the window swaps them back, as
    // checked below.
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar")) << "reopened from the log's settings";
    EXPECT_FALSE(form->PlayAction->isEnabled());
    EXPECT_TRUE(form->StopAction->isEnabled());

    // Paced by the window until the last record, where the replay pauses.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return data->Logger->Pause(); }));
    // Records count from 0, so the last of 30 is 29, and all 30 reached the hook.
    EXPECT_EQ(data->Logger->CurrentRecord(), 29);
    EXPECT_EQ(played.size(), 30u);
    EXPECT_TRUE(w->cbPause->isChecked());
    EXPECT_EQ(w->pCurTime->text(), QStringLiteral("14/03/2026 09:00:29.000"));
    EXPECT_EQ(w->tbCurrentRec->value(), 29);

    // QPointer goes null only when the window is deleted, so the wait below needs the window
    // destroyed, not just hidden. The replay is then found ended.
    QPointer<TReplayForm> guard(w);
    w->close();
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(data->Logger->IsReplaying());
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    EXPECT_TRUE(form->PlayAction->isEnabled());
    EXPECT_FALSE(form->StopAction->isEnabled());
}

// A pane may take its node only at its first paint (the 3-D positioning window does): records
// played at the fastest speed before that, all in one turn, would reach no one.
TEST_F(ReplayWindow, RecordsWaitForAShownPaneToPaint)
{
    start();
    const QString log = writeLog(30);
    form->show();
    // A pane on the main form. Turning updates off lets it be shown while its first paint is held
    // back.
    auto* pane = new TBasicAppForm(form.get(), nullptr, QString(), QString(), true);
    pane->setUpdatesEnabled(false);   // shown, but no paint yet
    pane->show();
    ASSERT_TRUE(pane->isVisible());
    std::vector<int64_t> played;
    ASSERT_TRUE(replayFastest(log, played)) << qPrintable(data->Logger->LastStatus());
    TReplayForm* w = window();
    ASSERT_TRUE(w);

    // PaneWaits counts the turns the window held back while a shown pane had not painted. Once it
    // is above 0, the replay is known to be waiting.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return w->PaneWaits() > 0; }));
    // Only record 0, played as the replay opened, got through before the hold.
    EXPECT_EQ(played, std::vector<int64_t>{0}) << "only the record the replay opens with";
    EXPECT_FALSE(pane->Painted());

    // Letting the pane paint frees the replay, which then runs to its last record and pauses.
    pane->setUpdatesEnabled(true);
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return data->Logger->Pause(); }));
    EXPECT_TRUE(pane->Painted());
    std::vector<int64_t> expected(30);
    for (int r = 0; r < 30; ++r)
        expected[size_t(r)] = r;
    EXPECT_EQ(played, expected) << "every record, in order, once the pane painted";
    data->Logger->CloseReplay();
}

TEST_F(ReplayWindow, DraggingPlaysEveryRecordPassedAndPauseHolds)
{
    start();
    const QString log = writeLog(80);
    std::vector<int64_t> played;
    ASSERT_TRUE(replayFastest(log, played));
    TReplayForm* w = window();
    ASSERT_TRUE(w);
    // Clicking the pause box pauses the logger at once. The window's timer keeps running but makes
    // no step.
    w->cbPause->click();
    EXPECT_TRUE(data->Logger->Pause());
    const int64_t at = data->Logger->CurrentRecord();
    TestSupport::pumpPending();
    EXPECT_EQ(data->Logger->CurrentRecord(), at) << "paused: no step";
    EXPECT_TRUE(w->Stepping()) << "the timer still runs";

    played.clear();
    // A value set while the slider is not held down only moves the marker, so no record is played.
    w->tbCurrentRec->setValue(10);
    EXPECT_TRUE(played.empty()) << "not held: the slider only shows the position";
    // Held down, moving from 10 to 60 plays each record passed, 11 through 60, within the single
    // setValue call.
    w->tbCurrentRec->setSliderDown(true);
    w->tbCurrentRec->setValue(60);
    std::vector<int64_t> expected;
    for (int r = 11; r <= 60; ++r)
        expected.push_back(r);
    EXPECT_EQ(played, expected);
    played.clear();
    // Dragging back plays downward too: 59, 58, 57.
    w->tbCurrentRec->setValue(57);   // and back
    EXPECT_EQ(played, (std::vector<int64_t>{59, 58, 57}));
    played.clear();
    // Releasing the slider plays the record under it once more, and pacing carries on from there.
    w->tbCurrentRec->setSliderDown(false);
    EXPECT_EQ(played, std::vector<int64_t>{57}) << "released: that record again, paced from there";
    data->Logger->CloseReplay();
    EXPECT_FALSE(data->Logger->IsReplaying());
}

TEST_F(ReplayWindow, APausedReplayOnlyLooksForItsEndAndResumesAtOnce)
{
    start();
    const QString log = writeLog(30);
    std::vector<int64_t> played;
    ASSERT_TRUE(replayFastest(log, played));
    TReplayForm* w = window();
    ASSERT_TRUE(w);
    // Pausing the running replay; at first the window's next turn is still due at the fastest
    // pace.
    w->cbPause->click();
    ASSERT_TRUE(data->Logger->Pause());
    // The turn due at the fastest speed finds the pause, and the next comes a look's time on.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return w->StepDueMs() > 50; }));
    EXPECT_TRUE(w->Stepping());
    // Unpausing brings the next turn to 0 ms, so playing resumes without waiting out the paused
    // delay.
    w->cbPause->click();
    EXPECT_FALSE(data->Logger->Pause());
    EXPECT_EQ(w->StepDueMs(), 0) << "resumed: the next turn at once";
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return data->Logger->Pause(); }));
    EXPECT_EQ(played.size(), 30u) << "on to the last record";
    EXPECT_EQ(data->Logger->CurrentRecord(), 29);
    // Paused at the last record: looks again, at a look's pace.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return w->StepDueMs() > 50; }));
    data->Logger->CloseReplay();
}

TEST_F(ReplayWindow, ALogOnTheCommandLineIsReplayed)
{
    // The log is written with the logger of a first start. The form is then dropped and the shell
    // started again with -P and the log path as arguments.
    makeData();
    start();
    const QString log = writeLog(5);
    form.reset();
    // With a log path among the arguments, start opens a replay of it together with its window.
    start({QStringLiteral("-P"), log});
    EXPECT_TRUE(data->Logger->IsReplaying());
    EXPECT_TRUE(window());
    data->Logger->CloseReplay();
}
