/*
 * Tests log replay. Each test writes or builds a log file, starts it with ReplayFromFile and
 * drives it through HandleReplay, HandleReplayTurn or PlayRecord. It then checks what the fake
 * nodes received, the registry hive, the status text and the logger's callbacks. The fixture adds
 * a sonar head on node 20, which is master of its node outside replay, and a FakeUi that tests
 * attach when they need dialogs or a replay window.
 */
#include "logger_fixture.h"

#include "core/byte_order.h"
#include "log/wave_file.h"
#include "support/test_audio.h"
#include "support/test_sonar_head.h"

#include <functional>
#include <vector>

using namespace LogTest;
using HiveTest::readBytes;
using HiveTest::writeBytes;

namespace {

// Adds to LoggerFixture the head that replay must take mastership from, plus helpers to play to
// the end, to compare the hive without the snapshot, and to patch header fields.
class LogReplay : public LoggerFixture
{
protected:
    void SetUp() override
    {
        LoggerFixture::SetUp();
        // The head joins the exchange and goes active after the base setup, so the exchange
        // reports it as master before a replay starts.
        head.SetConnection(&ex);
        head.SetActive(true);
    }
    void TearDown() override
    {
        // Ui is cleared first, so the ReplayOff at teardown does not reach the FakeUi that some
        // tests attached.
        logger.Ui = nullptr;
        logger.ReplayOff();
    }

    // Plays on to the last record.
    void playToEnd()
    {
        // Stops at index RecordCount() - 1, or earlier if the replay ends. With 6 records,
        // HandleReplay is called until CurrentRecord() is 5, so no call ever pauses or wraps at
        // the end.
        while (logger.IsReplaying() && logger.CurrentRecord() < logger.RecordCount() - 1)
            logger.HandleReplay();
    }

    // Every value of the hive but the snapshot under "\V4Log".
    QByteArray hiveWithoutSnapshot()
    {
        Registry::RegHive copy;
        // A parse failure is reported, but the function still returns the serialised copy.
        EXPECT_TRUE(Registry::HiveCodec::read(hiveText(), copy));
        // Only the snapshot key under CurrentUser is dropped. What remains must match the state
        // captured before the replay.
        copy.deleteKey(Registry::Root::CurrentUser, QStringLiteral("V4Log"));
        return Registry::HiveCodec::write(copy);
    }

    // Little-endian image of v for patching header fields. A negative value goes through its
    // unsigned form, so -1 gives four 0xFF bytes.
    static QByteArray le32(int32_t v)
    {
        QByteArray b(4, '\0');
        LE::put32(reinterpret_cast<uint8_t*>(b.data()), uint32_t(v));
        return b;
    }

    // The sonar head on node 20 is master of its node whenever no replay runs.
    TestSupport::TestSonarHead head{QStringLiteral("head20"), 200, 20};
    FakeUi ui;
};

} // namespace

// Written, then replayed through the exchange: node 20 hears the node table, then every record
// as it was logged; nobody is master, nothing reaches the console's own node.
TEST_F(LogReplay, RecordsReachTheirNodeAsLogged)
{
    // writeLog returns the messages that were sent. The two Clear calls drop what logging
    // delivered, so only replay traffic is counted.
    const auto sent = writeLog(QStringLiteral("road.V4LOG"), 6);
    node20.Clear();
    node255.Clear();
    EXPECT_TRUE(ex.IsMaster(&head));

    // On failure, the status text is printed beside the assertion.
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("road.V4LOG")))) << qPrintable(logger.LastStatus());
    EXPECT_FALSE(ex.IsMaster(&head));
    EXPECT_FALSE(ex.IsMaster(&node20));
    // During replay the registry controller works under "\V4Log", where the log's settings
    // snapshot was imported.
    EXPECT_TRUE(logger.RegCtrl()->RegPath().startsWith(QLatin1String("\\V4Log")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), {}), QStringLiteral("Velkor test"))
        << "the snapshot is read";
    playToEnd();

    const auto& got = node20.Messages();
    // Two extra messages come first: the logged version and params records of node 20, taken from
    // the node table. Every logged record follows in order.
    ASSERT_EQ(got.size(), sent.size() + 2);
    EXPECT_EQ(bytesOf(got[0]), QByteArray(reinterpret_cast<const char*>(node20.version.data()), TNodeVersionRec::Size));
    EXPECT_EQ(bytesOf(got[1]), QByteArray(reinterpret_cast<const char*>(node20.params.data()), TNodeParamsRec::Size));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(bytesOf(got[i + 2]), bytesOf(sent[i])) << i;
    EXPECT_TRUE(node255.Messages().empty());
    EXPECT_EQ(node20.events, (std::vector<int>{0, 1, 2, 3, 4}));

    logger.ReplayOff();
    // ReplayOff gives node 20 one more event after the 0..4 it heard during the replay.
    EXPECT_EQ(node20.events.back(), 5);
    EXPECT_EQ(reg.RegPath(), QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    EXPECT_FALSE(hive.keyExists(Registry::Root::CurrentUser, QStringLiteral("V4Log")));
    EXPECT_TRUE(ex.IsMaster(&head));
}

// What the closing objects write goes with the snapshot, not to the hive's root.
TEST_F(LogReplay, WritesWhileClosingLeaveNoTrace)
{
    writeLog(QStringLiteral("c.V4LOG"), 3);
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("c.V4LOG"))));
    // Captured after the replay started, minus the snapshot, so only changes made outside "\V4Log"
    // would show.
    const QByteArray before = hiveWithoutSnapshot();
    logger.OnReplayClose = [this](TLogger*) {
        EXPECT_TRUE(logger.IsReplaying());
        reg.WriteString(QStringLiteral("Apps"), QStringLiteral("Saved"), QStringLiteral("while closing"));
    };
    logger.ReplayOff();
    EXPECT_FALSE(hive.keyExists(Registry::Root::CurrentUser, QStringLiteral("V4Log")));
    EXPECT_FALSE(hive.keyExists(Registry::Root::CurrentUser, QStringLiteral("Apps")));
    // ReplayOff stores Log/Position, so that value is removed before the comparison.
    reg.DeleteValue(QStringLiteral("Log"), QStringLiteral("Position"));
    EXPECT_EQ(hiveText(), before);
}

TEST_F(LogReplay, PacingFollowsTheRecordTimes)
{
    LogImage image;
    // Four records at 0, 2, 12 and 12 seconds of record time, all for node 20.
    for (double t : {0.0, 2.0, 12.0, 12.0})
        image.records.push_back(bytesOf(makeMsg(20, mtHeadData, timeAt(t), 8, 1)));
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("p.V4LOG")), image.bytes()));
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("p.V4LOG"))));
    logger.SetSync(true);

    struct Case { int64_t from, to; int speed; };
    // From 0 to 1 the 2 s gap gives a 2000 ms wait. From 0 to 2 the 12 s gap is held at 5000.
    // Equal times in 2 to 3 give 5, the same as the first record after sync restarts.
    const Case cases[] = {{0, 1, 2000}, {0, 2, 5000}, {2, 3, 5}};
    for (const Case& c : cases) {
        logger.SetSync(true);   // pacing starts again from the next record
        logger.PlayRecord(c.from);
        EXPECT_EQ(logger.ReplaySpeed(), 5);
        logger.PlayRecord(c.to);
        EXPECT_NEAR(logger.ReplaySpeed(), c.speed, 1) << c.from << "->" << c.to;
    }

    // Real time counts: two seconds of record time after one real second leave one to wait.
    logger.PlayRecord(0);
    // The clock counts in days. Adding 1000/MsPerDay moves real time one second, so the 2 s gap
    // leaves 1000 ms to wait.
    clock += 1000 / MsPerDay;
    logger.PlayRecord(1);
    EXPECT_NEAR(logger.ReplaySpeed(), 1000, 1);
}

TEST_F(LogReplay, LoopsOrPausesAtTheEnd)
{
    const auto sent = writeLog(QStringLiteral("l.V4LOG"), 3);
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("l.V4LOG"))));
    playToEnd();
    node20.Clear();
    // At the last record a call neither plays nor wraps: the replay pauses and stays on record 2.
    logger.HandleReplay();
    EXPECT_TRUE(logger.Pause());
    EXPECT_EQ(logger.CurrentRecord(), 2);
    EXPECT_TRUE(node20.Messages().empty());

    logger.SetPause(false);
    logger.SetCont(true);
    // With Cont set and the pause lifted, the next call wraps to record 0 and delivers it again.
    logger.HandleReplay();
    EXPECT_EQ(logger.CurrentRecord(), 0);
    ASSERT_EQ(node20.Messages().size(), 1u);
    EXPECT_EQ(bytesOf(node20.Messages()[0]), bytesOf(sent[0]));
}

// At the fastest speed a turn plays records in order until a frame's time has passed on the
// replay clock, looping when asked; at any other pace, or synced, a turn is one record.
TEST_F(LogReplay, FastestTurnsPlayRecordsForAFrameTime)
{
    const auto sent = writeLog(QStringLiteral("t.V4LOG"), 40);
    int64_t ms = 0;
    // The replay clock is a counter that the record hook advances by one per record. A fastest
    // turn therefore plays exactly ReplaySliceMs records.
    logger.ReplayClock = [&] { return ms; };
    std::vector<int64_t> played;
    logger.OnLogReplayRecord = [&](TLogger* l, const TConMsgView&) {
        played.push_back(l->CurrentRecord());
        ++ms;   // each record takes a millisecond
    };
    logger.SetReplaySpeed(0);
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("t.V4LOG"))));
    // Starting the replay already played record 0, so the first turn begins at 1.
    node20.Clear();
    played.clear();

    const auto turn = [&] {
        played.clear();
        logger.HandleReplayTurn();
        return played;
    };
    const auto run = [](int64_t from, int64_t to) {
        std::vector<int64_t> r;
        for (int64_t i = from; i <= to; ++i)
            r.push_back(i);
        return r;
    };
    EXPECT_EQ(turn(), run(1, TLogger::ReplaySliceMs));
    EXPECT_EQ(turn(), run(TLogger::ReplaySliceMs + 1, 2 * TLogger::ReplaySliceMs));
    logger.SetReplaySpeed(5);
    // At a set speed a turn is one record: the one after the two slices.
    EXPECT_EQ(turn(), run(33, 33));
    logger.SetReplaySpeed(0);
    logger.SetSync(true);
    EXPECT_EQ(turn(), run(34, 34));
    logger.SetSync(false);
    logger.SetReplaySpeed(0);
    logger.SetCont(true);
    // With Cont, the turn runs from 35 to the last record, 39, and wraps to 0..10. That is 5 + 11
    // records, the same count as a full slice.
    auto wrapped = run(35, 39);
    for (int64_t r : run(0, 10))
        wrapped.push_back(r);
    EXPECT_EQ(turn(), wrapped);

    // Every record reached its node once per pass, as logged.
    std::vector<QByteArray> expected;
    // Record 0 of the first pass was delivered before node20 was cleared, so the expected traffic
    // starts at 1.
    for (int64_t r : run(1, 39))
        expected.push_back(bytesOf(sent[size_t(r)]));
    for (int64_t r : run(0, 10))
        expected.push_back(bytesOf(sent[size_t(r)]));
    std::vector<QByteArray> got;
    for (const auto& m : node20.Messages())
        got.push_back(bytesOf(m));
    EXPECT_EQ(got, expected);
    // The hook captures locals of this test and must not outlive it.
    logger.OnLogReplayRecord = nullptr;
}

// A fastest turn stops with the record after which the replay paused, left the fastest speed
// or closed, whatever the clock says; a paused turn plays nothing and the next one goes on.
TEST_F(LogReplay, AFastestTurnStopsWhenThePaceChanges)
{
    writeLog(QStringLiteral("s.V4LOG"), 20);
    // The clock never advances, so a fastest turn ends only when the action at record 5 changes
    // the pace.
    logger.ReplayClock = [] { return int64_t(0); };   // no time passes: only the change stops it
    struct Case { const char* what; std::function<void(TLogger*)> act; bool replaying; };
    const Case cases[] = {
        {"pause", [](TLogger* l) { l->SetPause(true); }, true},
        {"speed", [](TLogger* l) { l->SetReplaySpeed(100); }, true},
        {"sync", [](TLogger* l) { l->SetSync(true); }, true},
        {"close", [](TLogger* l) { l->CloseReplay(); }, false},
    };
    std::vector<int64_t> played;
    // Pointed at the current case before each replay starts, because the hook reads it.
    const Case* now = nullptr;
    logger.OnLogReplayRecord = [&](TLogger* l, const TConMsgView&) {
        played.push_back(l->CurrentRecord());
        // The action fires inside the delivery of record 5, so record 5 is the last one that turn
        // plays.
        if (l->CurrentRecord() == 5)
            now->act(l);
    };
    for (const Case& c : cases) {
        now = &c;
        logger.SetReplaySpeed(0);
        logger.SetSync(false);
        logger.SetPause(false);
        played.clear();
        ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("s.V4LOG")))) << c.what;
        logger.HandleReplayTurn();
        EXPECT_EQ(played, (std::vector<int64_t>{0, 1, 2, 3, 4, 5})) << c.what;
        EXPECT_EQ(logger.IsReplaying(), c.replaying) << c.what;
        if (!c.replaying)
            continue;
        played.clear();
        // Only the pause case is still paused. Its next turn plays nothing, and playing resumes
        // after the pause is lifted.
        if (logger.Pause()) {
            logger.HandleReplayTurn();
            EXPECT_TRUE(played.empty()) << "paused";
            logger.SetPause(false);
        }
        logger.HandleReplayTurn();
        ASSERT_FALSE(played.empty()) << c.what;
        // Whatever the new pace, playing goes on from the record after the stop.
        EXPECT_EQ(played.front(), 6) << c.what;
        // Each case starts a fresh replay of the same file.
        logger.ReplayOff();
    }
    logger.OnLogReplayRecord = nullptr;
}

// A sound track beside the log: synchronised replay, the track played from the start and
// resumed at the matching point.
TEST_F(LogReplay, SoundTrackForcesSyncAndPlaysInStep)
{
    TestSupport::TestAudioDevices devices;
    writeLog(QStringLiteral("s.V4LOG"), 5);
    TWaveFormat fmt;
    fmt.UpdateFormat();
    // Each sample byte holds its index modulo 256, so a resumed copy from the wrong offset would
    // not match.
    QByteArray samples(1000, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i);
    // The wave file has the log's base name, "s", so the replay finds it beside "s.V4LOG".
    const auto head = WaveFile::Header(fmt, uint32_t(samples.size()));
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("s.wav")),
                           QByteArray(reinterpret_cast<const char*>(head.data()), int(head.size())) + samples));

    logger.Ui = &ui;
    // The saved window position (7, 8) must be where the replay window is shown.
    reg.WritePoint(QStringLiteral("Log"), QStringLiteral("Position"), QPoint(7, 8));
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("s.V4LOG"))));
    EXPECT_TRUE(logger.HasAudio());
    EXPECT_TRUE(logger.Sync());
    ASSERT_TRUE(ui.window);
    EXPECT_TRUE(ui.window->sync);
    // A sound track forces sync on and disables the control, so the user cannot turn sync off.
    EXPECT_FALSE(ui.window->syncEnabled);
    EXPECT_EQ(ui.window->shownAt, (std::vector<QPoint>{QPoint(7, 8)}));
    ASSERT_EQ(devices.played.size(), 1u);
    EXPECT_EQ(devices.played[0], samples);

    // Records 0..4 one second apart, the log closed at 0: record 2 stands at 2 s of 4.
    logger.PlayRecord(2);
    logger.StopAudio();
    logger.ResumeAudio();
    ASSERT_EQ(devices.played.size(), 2u);
    // Record 2 stands at 2 s of a 4 s span. 0.5 × 1000 gives 500, so the resumed audio is samples
    // from byte 500 on.
    const int64_t at = int64_t((logger.CurrentTime() - logger.StartTime()) / (logger.EndTime() - logger.StartTime())
                               * samples.size());
    EXPECT_EQ(devices.played[1], samples.mid(at));

    logger.CloseReplay();
    EXPECT_FALSE(logger.IsReplaying());
    EXPECT_EQ(ui.window->closes, 1);
    // Closing stores the window's position, which the FakeUi reports as (40, 50).
    EXPECT_EQ(reg.ReadPoint(QStringLiteral("Log"), QStringLiteral("Position"), {}), QPoint(40, 50));
}

TEST_F(LogReplay, UnplayableSoundLeavesASilentReplay)
{
    writeLog(QStringLiteral("w.V4LOG"), 3);
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("w.wav")), "not a sound file at all"));
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("w.V4LOG"))));
    // Sync is forced even though the track cannot play. The status names the file, and the replay
    // still reaches its last record.
    EXPECT_TRUE(logger.Sync());
    EXPECT_TRUE(logger.LastStatus().contains(logFile(QStringLiteral("w.wav")) + " is not a valid wave file"))
        << qPrintable(logger.LastStatus());
    playToEnd();
    EXPECT_EQ(logger.CurrentRecord(), 2);
}

// A video beside the log whose time span is empty gives frame 0, never a division by zero.
TEST_F(LogReplay, VideoFrameOfAnEmptySpan)
{
    LogImage image;
    // Start equals end, and every record carries the start time, so the span is zero.
    image.end = image.start;
    for (int i = 0; i < 3; ++i)
        image.records.push_back(bytesOf(makeMsg(20, mtHeadData, image.start, 4, uint32_t(i))));
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("v.V4LOG")), image.bytes()));
    // A video file with only these four bytes still counts as present.
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("v.avi")), "RIFF"));
    int moves = 0;
    QObject owner;
    logger.VideoPosList.Add(&owner, [&](QObject*) { ++moves; });
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("v.V4LOG"))));
    playToEnd();
    EXPECT_TRUE(logger.HasVideo());
    EXPECT_EQ(logger.VideoFrame(), 0);
    // The position callback runs once per played record, so it runs 3 times.
    EXPECT_EQ(moves, 3);
    logger.VideoPosList.Remove(&owner);
}

// A replay that cannot start says which file and why, and leaves the settings as they were.
TEST_F(LogReplay, RefusedStartsSayWhy)
{
    // The binary value makes the snapshot hold "=hex:AB", a spot where a patch can break the
    // import.
    reg.WriteBinary(QStringLiteral("#ROOT"), QStringLiteral("Blob"), "\xAB", 1);
    const QString good = logFile(QStringLiteral("good.V4LOG"));
    writeLog(QStringLiteral("good.V4LOG"), 4);
    const QByteArray image = readBytes(good);
    ::LogFormat::TLogContents log;
    recordsOf(good, nullptr, &log);
    const LogFormat::THeader& h = log.Header;
    // The offset skips the five characters of "=hex:" and lands on "AB", which the "snapshot" case
    // overwrites with "ZZ".
    const qint64 blob = image.indexOf("=hex:AB") + 5;

    struct Case { const char* what; qint64 at; QByteArray bytes; const char* reason; };
    // Each case patches one field of a good image: the offsets 0 to 52 are header fields, and the
    // rest hit the index, the node table or the snapshot.
    const Case cases[] = {
        {"signature", 0, "W", "bad signature"},
        {"version", 32, le32(15), "version 15"},
        {"last byte", h.IndexEnd, "C", "no end mark"},
        {"settings before the header", 36, le32(10), "out of order"},
        {"node table past the index", 52, le32(int32_t(h.IndexStart + 1)), "out of order"},
        {"node table span", 48, le32(int32_t(h.NodeTableStart + 1)), "node table is not a whole number"},
        {"negative count", 44, le32(-1), "record count"},
        {"count beyond the index", 44, le32(1000), "record count"},
        {"index entry", h.IndexStart + 4, le32(5), "index entry 1"},
        {"index not increasing", h.IndexStart + 4, le32(int32_t(log.Index[0])), "index entry 1"},
        {"node entry length", h.NodeTableStart, "\x2C\x01", "node table entry 0"},
        {"snapshot", blob, "ZZ", "cannot be imported"},
        {"two records", 44, le32(2), "only 2 records"},
    };
    const QByteArray settingsBefore = hiveText();
    for (const Case& c : cases) {
        const QString file = logFile(QStringLiteral("bad.V4LOG"));
        ASSERT_TRUE(writeBytes(file, image));
        patch(file, c.at, c.bytes);
        node20.Clear();
        EXPECT_FALSE(logger.ReplayFromFile(file)) << c.what;
        EXPECT_FALSE(logger.IsReplaying()) << c.what;
        EXPECT_TRUE(logger.LastStatus().startsWith("Replay of " + file + " failed: ")) << qPrintable(logger.LastStatus());
        EXPECT_TRUE(logger.LastStatus().contains(QLatin1String(c.reason))) << c.what << ": " << qPrintable(logger.LastStatus());
        // A refused start must leave the hive byte for byte as it was and send nothing to any
        // node.
        EXPECT_EQ(hiveText(), settingsBefore) << c.what;
        EXPECT_TRUE(node20.Messages().empty()) << c.what;
    }
    // A missing file and a file shorter than a header are refused with their own reasons.
    EXPECT_FALSE(logger.ReplayFromFile(logFile(QStringLiteral("none.V4LOG"))));
    EXPECT_EQ(logger.LastStatus(), "Replay of " + logFile(QStringLiteral("none.V4LOG")) + " failed: no such file");
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("tiny.V4LOG")), "Velkor"));
    EXPECT_FALSE(logger.ReplayFromFile(logFile(QStringLiteral("tiny.V4LOG"))));
    EXPECT_TRUE(logger.LastStatus().contains(QLatin1String("too short"))) << qPrintable(logger.LastStatus());
}

// A record whose length does not fit its slot is skipped with a status; the replay goes on.
TEST_F(LogReplay, DamagedRecordIsSkipped)
{
    const auto sent = writeLog(QStringLiteral("d.V4LOG"), 4);
    ::LogFormat::TLogContents log;
    recordsOf(logFile(QStringLiteral("d.V4LOG")), nullptr, &log);
    // Record 1 gets a length far beyond its slot, and record 2 a length of 3.
    patch(logFile(QStringLiteral("d.V4LOG")), log.Index[1], "\xFF\xFF");
    patch(logFile(QStringLiteral("d.V4LOG")), log.Index[2], "\x03\x00");
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("d.V4LOG"))));
    node20.Clear();
    // Each call handles one record. The two damaged ones only set a status, and the third call
    // delivers record 3.
    logger.HandleReplay();
    EXPECT_TRUE(logger.LastStatus().startsWith(QLatin1String("Record 1 of "))) << qPrintable(logger.LastStatus());
    logger.HandleReplay();
    EXPECT_TRUE(logger.LastStatus().startsWith(QLatin1String("Record 2 of "))) << qPrintable(logger.LastStatus());
    logger.HandleReplay();
    ASSERT_EQ(node20.Messages().size(), 1u);
    EXPECT_EQ(bytesOf(node20.Messages()[0]), bytesOf(sent[3]));
}

// The snapshot lands under "\V4Log" whatever its sections say; keyless ones are skipped.
TEST_F(LogReplay, SnapshotCannotReachOutside)
{
    LogImage image;
    // The sections are the product's own key, another root, empty and backslash-only subkeys, no
    // key, ".." segments and an unclosed bracket. All of them must end up under "\V4Log" or be
    // dropped.
    image.snapshot = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n\"Caption\"=\"snap\"\r\n"
                     "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"x\"=\"1\"\r\n"
                     "\r\n[HKEY_CURRENT_USER\\]\r\n\"top\"=\"1\"\r\n"
                     "\r\n[HKEY_CURRENT_USER\\\\\\]\r\n\"top2\"=\"1\"\r\n"
                     "\r\n[NoKeyAtAll]\r\n\"y\"=\"2\"\r\n"
                     "\r\n[HKEY_CURRENT_USER\\..\\..\\Escape]\r\n\"z\"=\"3\"\r\n"
                     "\r\n[\r\n\"w\"=\"4\"\r\n";
    for (int i = 0; i < 3; ++i)
        image.records.push_back(bytesOf(makeMsg(20, mtHeadData, timeAt(i), 4, uint32_t(i))));
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("h.V4LOG")), image.bytes()));
    // These two writes repeat what the replay itself stores, so "before" matches the hive that
    // replay leaves.
    logger.SaveSettings();   // as the replay does at its start
    reg.WritePoint(QStringLiteral("Log"), QStringLiteral("Position"), QPoint(0, 0));   // and at its end
    const QByteArray before = hiveText();

    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("h.V4LOG")))) << qPrintable(logger.LastStatus());
    EXPECT_EQ(QString::fromLatin1(hiveWithoutSnapshot()), QString::fromLatin1(before));
    EXPECT_EQ(reg.ReadString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), {}), QStringLiteral("snap"));
    // Values from sections with empty key paths are skipped, not placed at the top of "\V4Log".
    EXPECT_FALSE(HiveTest::value(hive, QStringLiteral("V4Log"), QStringLiteral("top")));
    EXPECT_FALSE(HiveTest::value(hive, QStringLiteral("V4Log"), QStringLiteral("top2")));
    logger.ReplayOff();
    // After ReplayOff the hive matches the original byte for byte.
    EXPECT_EQ(QString::fromLatin1(hiveText()), QString::fromLatin1(before));
}

TEST_F(LogReplay, ChosenInTheDialog)
{
    writeLog(QStringLiteral("pick.V4LOG"), 3);
    logger.Ui = &ui;
    logger.SetLogPath(dir.path());
    // The FakeUi answers with an empty name, which counts as cancelled.
    EXPECT_FALSE(logger.Replay()) << "cancelled";
    ui.answer = logFile(QStringLiteral("pick.V4LOG"));
    ASSERT_TRUE(logger.Replay());
    EXPECT_EQ(ui.askedFolder, dir.path());
    // The log path becomes the folder of the chosen file.
    EXPECT_EQ(logger.LogPath(), logs);
    EXPECT_EQ(logger.ReplayFileName(), ui.answer);
    EXPECT_EQ(logger.GetLogSize(), QFileInfo(ui.answer).size());
    // Logging is refused while a replay runs.
    EXPECT_FALSE(logger.LogOnFile(logFile(QStringLiteral("x")))) << "no log while replaying";
}
