#include "logger_fixture.h"

#include "support/pump.h"

#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <unistd.h>

using namespace LogTest;
using HiveTest::readBytes;
using HiveTest::writeBytes;

namespace {

class LogRecovery : public LoggerFixture
{
protected:
    void TearDown() override { logger.ReplayOff(); }

    // Replays file to its end; what node 20 heard of the records (the node table left out).
    std::vector<QByteArray> replayAll(const QString& file)
    {
        node20.Clear();
        std::vector<QByteArray> got;
        logger.OnLogReplayRecord = [&](TLogger*, const TConMsgView& m) { got.push_back(bytesOf(m)); };
        if (logger.ReplayFromFile(file))
            while (logger.CurrentRecord() < logger.RecordCount() - 1)
                logger.HandleReplay();
        logger.ReplayOff();
        logger.OnLogReplayRecord = nullptr;
        return got;
    }

    // Logs n messages and keeps a copy of the log, with its work files, as a crash after their
    // event-loop pass would have left it; then closes the log. Index gets where each record
    // begins.
    QString crashedCopy(const QString& name, int n, std::vector<TConMsg>* sent = nullptr,
                        std::vector<int64_t>* index = nullptr)
    {
        EXPECT_TRUE(logger.LogOnFile(logFile(QStringLiteral("live"))));
        const auto logged = logSome(n);
        TestSupport::pumpPending();
        const QString to = logFile(name);
        for (const char* suffix : {"", "IDX", "NODES"})
            EXPECT_TRUE(QFile::copy(logger.FileName() + suffix, to + suffix)) << suffix;
        logger.LogOff();
        ::LogFormat::TLogContents finished;
        recordsOf(logFile(QStringLiteral("live.V4LOG")), nullptr, &finished);
        if (sent)
            *sent = logged;
        if (index)
            *index = finished.Index;
        return to;
    }

    static void expectPrefix(const std::vector<QByteArray>& got, const std::vector<TConMsg>& sent, const char* what)
    {
        ASSERT_LE(got.size(), sent.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], bytesOf(sent[i])) << what << " record " << i;
    }
};

} // namespace

// A console killed while logging loses nothing its logger accepted.
TEST_F(LogRecovery, KilledWriterLosesNothingAccepted)
{
    const QString file = logFile(QStringLiteral("killed.V4LOG"));
    QProcess p;
    p.start(QStringLiteral(LOG_WRITER_EXE), {file, QStringLiteral("25")});
    ASSERT_TRUE(TestSupport::pumpUntil([&] {
        return p.canReadLine() || p.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_EQ(p.readLine().trimmed(), QByteArray("logged 25")) << p.readAllStandardError().constData();
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGKILL), 0);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return p.state() == QProcess::NotRunning; }, 30000));
    EXPECT_TRUE(QFile::exists(file + "IDX"));

    const auto got = replayAll(file);
    ASSERT_GE(got.size(), 25u) << qPrintable(logger.LastStatus());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], bytesOf(sequenceMsg(int(i)))) << i;
    EXPECT_TRUE(std::find(statuses.begin(), statuses.end(),
                          QStringLiteral("%1 was not closed: %2 records recovered").arg(file).arg(got.size()))
                != statuses.end());
    EXPECT_FALSE(QFile::exists(file + "IDX"));
    EXPECT_FALSE(QFile::exists(file + "NODES"));
    QString why;
    EXPECT_EQ(recordsOf(file, &why).size(), got.size()) << "now a finished log: " << qPrintable(why);
}

// Cut off inside a record with its header never completed: the records before the cut, and the
// node table from its work file.
TEST_F(LogRecovery, CutMidRecordWithTheHeaderUnfinished)
{
    std::vector<TConMsg> sent;
    std::vector<int64_t> index;
    const QString copy = crashedCopy(QStringLiteral("cut.V4LOG"), 10, &sent, &index);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(index[7] + 9));
    f.close();

    const auto got = replayAll(copy);
    ASSERT_EQ(got.size(), 7u) << qPrintable(logger.LastStatus());
    expectPrefix(got, sent, "cut");
    ASSERT_GE(node20.Messages().size(), 2u);
    EXPECT_EQ(node20.Messages()[0].MsgType(), mtVersionData) << "the node table came from the work file";
    EXPECT_EQ(node20.Messages()[1].MsgType(), mtBBUserData);
    ::LogFormat::TLogContents fixed;
    recordsOf(copy, nullptr, &fixed);
    EXPECT_DOUBLE_EQ(fixed.Header.EndTime, sent[6].Time());
    EXPECT_DOUBLE_EQ(fixed.Header.StartTime, timeAt(0));
}

// Cut anywhere: recovered as a byte-identical prefix of its records, or refused, unchanged,
// with a message; never a crash.
TEST_F(LogRecovery, FinishedLogCutAtRandomPoints)
{
    const auto sent = writeLog(QStringLiteral("whole.V4LOG"), 12);
    const QByteArray whole = readBytes(logFile(QStringLiteral("whole.V4LOG")));
    QRandomGenerator rng(20260314);
    int recovered = 0, refused = 0;
    for (int round = 0; round < 60; ++round) {
        const qsizetype cut = qsizetype(rng.bounded(quint32(whole.size())));
        const QString file = logFile(QStringLiteral("cut%1.V4LOG").arg(round));
        ASSERT_TRUE(writeBytes(file, whole.left(cut)));
        statuses.clear();
        const auto got = replayAll(file);
        if (got.empty()) {
            ++refused;
            ASSERT_FALSE(statuses.empty()) << "cut at " << cut;
            EXPECT_TRUE(statuses.back().contains(file)) << qPrintable(statuses.back());
            EXPECT_EQ(readBytes(file), whole.left(cut)) << "cut at " << cut;
        } else {
            ++recovered;
            EXPECT_GE(got.size(), 3u);
            expectPrefix(got, sent, "random cut");
        }
    }
    EXPECT_GT(recovered, 0);
    EXPECT_GT(refused, 0);
}

// Flipped bytes: refused with a message, or replayed without harm; a record comes out changed
// only where a flip touched it or its index entry.
TEST_F(LogRecovery, SeededByteFlips)
{
    const auto sent = writeLog(QStringLiteral("whole.V4LOG"), 12);
    const QByteArray whole = readBytes(logFile(QStringLiteral("whole.V4LOG")));
    QRandomGenerator rng(77);
    for (int round = 0; round < 80; ++round) {
        QByteArray damaged = whole;
        const int flips = 1 + int(rng.bounded(3));
        for (int k = 0; k < flips; ++k)
            damaged[qsizetype(rng.bounded(quint32(whole.size())))] ^= char(1 << rng.bounded(8));
        const QString file = logFile(QStringLiteral("flip%1.V4LOG").arg(round));
        ASSERT_TRUE(writeBytes(file, damaged));
        statuses.clear();
        const auto got = replayAll(file);
        if (got.empty()) {
            ASSERT_FALSE(statuses.empty()) << "round " << round;
            continue;
        }
        int changed = 0;
        for (size_t i = 0; i < got.size(); ++i)
            changed += i >= sent.size() || got[i] != bytesOf(sent[i]);
        EXPECT_LE(changed, 2 * flips) << "round " << round;
    }
}

// Records listed past a bad one: the file was damaged, not cut. It is left as it is.
TEST_F(LogRecovery, DamagedLogIsRefusedAndLeftAlone)
{
    std::vector<int64_t> index;
    const QString copy = crashedCopy(QStringLiteral("damaged.V4LOG"), 8, nullptr, &index);
    patch(copy, index[4], QByteArray(2, '\0'));
    const QByteArray before = readBytes(copy);
    const QByteArray idxBefore = readBytes(copy + "IDX");

    EXPECT_TRUE(replayAll(copy).empty());
    EXPECT_EQ(logger.LastStatus(), "Replay of " + copy + " failed: it is damaged at record 4, not cut off")
        << qPrintable(logger.LastStatus());
    EXPECT_EQ(readBytes(copy), before);
    EXPECT_EQ(readBytes(copy + "IDX"), idxBefore);
}

// Cut inside its first record: nothing to finish even when no least number is asked for.
TEST_F(LogRecovery, NoWholeRecordIsRefusedAndLeftAlone)
{
    std::vector<int64_t> index;
    const QString copy = crashedCopy(QStringLiteral("first.V4LOG"), 3, nullptr, &index);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(index[0] + 5));
    f.close();
    const QByteArray before = readBytes(copy);
    int64_t records = -1;
    QString why;
    EXPECT_FALSE(LogFormat::FinishUnclosedLog(copy, 0, &records, &why));
    EXPECT_EQ(why, "only 0 whole records remain");
    EXPECT_EQ(records, 0);
    EXPECT_EQ(readBytes(copy), before);
}

// A log another writer still holds is not touched.
TEST_F(LogRecovery, LiveLogIsNotFinished)
{
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("live"))));
    logSome(5);
    TLogger other;
    other.SetRegCtrl(&reg);
    const QString live = logger.FileName();
    const QByteArray before = readBytes(live);
    EXPECT_FALSE(other.ReplayFromFile(live));
    EXPECT_EQ(other.LastStatus(), "Replay of " + live + " failed: the log is still being written");
    EXPECT_EQ(readBytes(live), before);
}

TEST_F(LogRecovery, ReadOnlyLogIsNotFinished)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    const QString copy = crashedCopy(QStringLiteral("ro.V4LOG"), 5);
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner));
    EXPECT_TRUE(replayAll(copy).empty());
    EXPECT_TRUE(logger.LastStatus().contains(QLatin1String("cannot be finished"))) << qPrintable(logger.LastStatus());
}
