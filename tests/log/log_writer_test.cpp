#include "logger_fixture.h"

#include "support/file_size_cap.h"
#include "support/pump.h"

using namespace LogTest;
using HiveTest::readBytes;
using HiveTest::writeBytes;

namespace {

using TestSupport::FileSizeCap;

class LogWriter : public LoggerFixture
{
protected:
    void touch(const QString& name) { ASSERT_TRUE(writeBytes(logFile(name), "old")); }

    QStringList logNames() const
    {
        return QDir(logs).entryList({QStringLiteral("*.V4LOG")}, QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(LogWriter, AutomaticNamesFollowTheLargestNumber)
{
    EXPECT_EQ(logger.NextLogFileName(), logFile(QStringLiteral("AutoLog1.V4LOG")));
    touch(QStringLiteral("AutoLog3.V4LOG"));
    touch(QStringLiteral("AutoLog12.V4LOG"));
    touch(QStringLiteral("autolog7.v4log"));
    touch(QStringLiteral("AutoLogX.V4LOG"));
    touch(QStringLiteral("Other40.V4LOG"));
    EXPECT_EQ(logger.NextLogFileName(), logFile(QStringLiteral("AutoLog13.V4LOG")));

    // By date and time: the third log of a minute gets "(3)".
    logger.AutoLogUseBase = false;
    clock = DateTimeToDouble(QDateTime(QDate(2026, 3, 16), QTime(7, 5, 30)));
    const QString stamp = QStringLiteral("Mon_16_Mar_07_05");
    EXPECT_EQ(logger.NextLogFileName(), logFile(stamp + ".V4LOG"));
    touch(stamp + ".V4LOG");
    touch(stamp + "(2).V4LOG");
    EXPECT_EQ(logger.NextLogFileName(), logFile(stamp + "(3).V4LOG"));
}

TEST_F(LogWriter, StartsOnlyWithRoomAndAFolder)
{
    struct Case { const char* what; int maxSize; int64_t free; QString file; };
    const Case cases[] = {
        {"MaxSize 50 gives a limit below 100000", 50, freeSpace, logFile("a")},
        {"little free space", 0, 110000, logFile("a")},   // 90 % of it is below 100000
        {"free space unknown", 0, -1, logFile("a")},
        {"no such folder", 0, freeSpace, dir.filePath("missing/a")},
    };
    for (const Case& c : cases) {
        logger.SetMaxSize(c.maxSize);
        freeSpace = c.free;
        statuses.clear();
        EXPECT_FALSE(logger.LogOnFile(c.file)) << c.what;
        EXPECT_FALSE(logger.IsLogging()) << c.what;
        EXPECT_EQ(statuses.size(), 1u) << c.what;
    }
    EXPECT_TRUE(logNames().isEmpty());

    logger.SetMaxSize(100);
    freeSpace = int64_t(1) << 40;
    EXPECT_TRUE(logger.LogOnFile(QStringLiteral("relative")));
    EXPECT_EQ(logger.FileName(), logFile(QStringLiteral("relative.V4LOG"))) << "taken in the log folder";
}

TEST_F(LogWriter, FolderThatTakesNoFileLeavesTheLoggerIdle)
{
    EXPECT_FALSE(logger.LogOnFile(QStringLiteral("/proc/velkor-log")));
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_TRUE(logger.LastStatus().startsWith(QLatin1String("Cannot create /proc/velkor-log.V4LOG")))
        << qPrintable(logger.LastStatus());
    EXPECT_TRUE(logger.FileName().isEmpty());
}

// The settings snapshot goes through a private folder of its own: a name planted in the shared
// temporary folder is neither followed nor removed.
TEST_F(LogWriter, SettingsSnapshotStaysPrivate)
{
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    env.set("TMPDIR", QFile::encodeName(tmp));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(writeBytes(victim, "precious"));
    ASSERT_TRUE(QFile::link(victim, tmp + QStringLiteral("/V4Log")));

    writeLog(QStringLiteral("p.V4LOG"), 3);
    ASSERT_TRUE(logger.ReplayFromFile(logFile(QStringLiteral("p.V4LOG")))) << qPrintable(logger.LastStatus());
    const QFileInfoList during = QDir(tmp).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(during.size(), 1);
    EXPECT_EQ(during[0].permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions()) << "owner only";
    logger.ReplayOff();

    EXPECT_EQ(readBytes(victim), QByteArray("precious"));
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("V4Log")});
}

TEST_F(LogWriter, OnlyValidMessagesAreLogged)
{
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("x"))));
    int logged = 0;
    logger.OnLog = [&](TLogger*, TDateTime) { ++logged; };
    const TConMsg good = makeMsg(20, mtHeadData, timeAt(1), 4, 7);
    uint8_t zero[20] = {};
    uint8_t claimsMore[20] = {};
    LE::put16(claimsMore, 40);   // says 40 bytes, holds 20
    logger.LogMsg(TConMsgView(zero, sizeof zero));
    logger.LogMsg(TConMsgView(claimsMore, sizeof claimsMore));
    logger.LogMsg(TConMsgView());
    logger.LogMsg(good);
    EXPECT_EQ(logger.RecordCount(), 1);
    EXPECT_EQ(logged, 1);
    logger.LogOff();
    const auto records = recordsOf(logFile(QStringLiteral("x.V4LOG")));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], bytesOf(good));
}

// Nodes hear of the log's start and end, the card's node excepted, and hand in their records.
TEST_F(LogWriter, NodesAreToldAndTheirRecordsKept)
{
    EventNode card{QStringLiteral("card"), NodeQelm, 10};
    card.SetConnection(&ex);
    card.SetActive(true);
    int64_t closedSize = 0;
    logger.OnLogOff = [&](TLogger*, const QString&, int64_t size) { closedSize = size; };

    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("n"))));
    EXPECT_EQ(node20.events, (std::vector<int>{0, 1}));
    EXPECT_EQ(logger.ParamsEntry(20).Length(), TNodeParamsRec::Size) << "handed in at kind 0";
    // The table so far is kept beside the log while it runs.
    logger.StoreParamsRec(makeRec<TNodeParamsRec>(7, mtBBUserData, 0x77));
    logger.TimerTick();
    EXPECT_EQ(readBytes(logFile(QStringLiteral("n.V4LOGNODES"))).size(), 2 * LogFormat::NodeEntrySize);
    logSome(3);
    logger.LogOff();
    EXPECT_EQ(node20.events, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(card.events.empty());
    EXPECT_EQ(closedSize, QFileInfo(logFile(QStringLiteral("n.V4LOG"))).size());
    EXPECT_FALSE(QFile::exists(logFile(QStringLiteral("n.V4LOGNODES"))));
}

// A log is never replaced unless the user confirmed it in the save dialog.
TEST_F(LogWriter, NothingIsOverwrittenUnconfirmed)
{
    touch(QStringLiteral("keep.V4LOG"));
    touch(QStringLiteral("keep(2).V4LOGIDX"));   // a crashed log's leftover counts as taken
    QString opened;
    logger.OnLogOn = [&](TLogger*, const QString& f) { opened = f; };

    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("keep.V4LOG"))));
    EXPECT_EQ(opened, logFile(QStringLiteral("keep(3).V4LOG")));
    logger.LogOff();
    EXPECT_EQ(readBytes(logFile(QStringLiteral("keep.V4LOG"))), QByteArray("old"));

    // A name from a command client or OnCheckLogOn: never confirmed.
    logger.OnCheckLogOn = [](TLogger*, bool&, QString& name) { name = QStringLiteral("keep"); };
    logger.LogOn();
    EXPECT_EQ(opened, logFile(QStringLiteral("keep(4).V4LOG")));
    logger.LogOff();

    // The save dialog, with the replacement confirmed.
    FakeUi ui;
    logger.Ui = &ui;
    logger.OnCheckLogOn = nullptr;
    ui.answer = logFile(QStringLiteral("keep.V4LOG"));
    ui.overwrite = true;
    clock = DateTimeToDouble(QDateTime(QDate(2026, 3, 14), QTime(9, 26)));
    logger.LogOn();
    EXPECT_EQ(ui.proposed, QStringLiteral("Sat_14_Mar_09_26"));
    EXPECT_EQ(ui.askedFolder, logs);
    EXPECT_EQ(opened, logFile(QStringLiteral("keep.V4LOG")));
    logSome(3);
    logger.LogOff();
    EXPECT_EQ(recordsOf(logFile(QStringLiteral("keep.V4LOG"))).size(), 3u);
    logger.Ui = nullptr;
}

// Below 100000 free bytes the log closes properly, the message is not logged, and the warning
// comes after the delivery, not inside it. The disk is asked once a second of the logger's clock.
TEST_F(LogWriter, LowSpaceClosesTheLogProperly)
{
    FakeUi ui;
    logger.Ui = &ui;
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("low"))));
    auto sent = logSome(4);
    freeSpace = 99999;
    clock = timeAt(0.999);
    sent.push_back(sequenceMsg(4));
    logger.LogMsg(sent.back());
    EXPECT_TRUE(logger.IsLogging());
    clock = timeAt(1);
    logger.LogMsg(makeMsg(20, mtHeadData, timeAt(9), 10, 99));
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_EQ(logger.LastStatus(), QStringLiteral("Disk drive low on space. Logging stopped."));
    EXPECT_TRUE(ui.warnings.empty());
    TestSupport::pumpPending();
    EXPECT_EQ(ui.warnings, (std::vector<QString>{"Velkor Logger: Disk drive low on space. Logging stopped."}));

    QString why;
    const auto records = recordsOf(logFile(QStringLiteral("low.V4LOG")), &why);
    ASSERT_EQ(records.size(), sent.size()) << qPrintable(why);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(records[i], bytesOf(sent[i]));
    logger.Ui = nullptr;
}

// Within one second the disk is asked again after each MiB logged; a clock set back counts too.
TEST_F(LogWriter, FreeSpaceIsAskedOnceASecondOrPerMiB)
{
    int asked = 0;
    logger.FreeSpace = [&](const QString&) { ++asked; return freeSpace; };
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("space"))));
    const int atStart = asked;
    const TConMsg big = makeMsg(20, mtHeadData, timeAt(0), 4000 - ConMsgHeaderSize, 7);   // 4004 bytes logged
    const int perMiB = (1024 * 1024 + 4003) / 4004;
    for (int i = 1; i < perMiB; ++i)
        logger.LogMsg(big);
    EXPECT_EQ(asked, atStart);
    logger.LogMsg(big);   // the MiB is full: the next message asks
    EXPECT_EQ(asked, atStart);
    logger.LogMsg(big);
    EXPECT_EQ(asked, atStart + 1);

    clock = timeAt(-1);
    logger.LogMsg(big);
    EXPECT_EQ(asked, atStart + 2);
    freeSpace = 99999;
    for (int i = 1; i < perMiB && logger.IsLogging(); ++i)
        logger.LogMsg(big);
    EXPECT_TRUE(logger.IsLogging());
    logger.LogMsg(big);
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_EQ(logger.LastStatus(), QStringLiteral("Disk drive low on space. Logging stopped."));
    QString why;
    EXPECT_EQ(recordsOf(logFile(QStringLiteral("space.V4LOG")), &why).size(), size_t(2 * perMiB + 1))
        << qPrintable(why);
}

// Records wait for the end of the event-loop pass; a write that fails then stops the log with
// its status, and the log keeps, closed, every record written before.
TEST_F(LogWriter, FailedWriteStopsTheLogKeepingWhatIsOnDisk)
{
    const QString file = logFile(QStringLiteral("full.V4LOG"));
    ASSERT_TRUE(logger.LogOnFile(file));
    const auto sent = logSome(5);
    const qint64 before = QFileInfo(file).size();
    TestSupport::pumpPending();
    const qint64 written = QFileInfo(file).size();
    EXPECT_GT(written, before);
    {
        // Room for the closing tables, not for three more records of 515 bytes.
        FileSizeCap cap(rlim_t(written + 700));
        for (uint32_t id = 50; id < 53; ++id)
            logger.LogMsg(makeMsg(20, mtHeadData, timeAt(5), 500, id));
        EXPECT_TRUE(logger.IsLogging());
        TestSupport::pumpPending();
    }
    EXPECT_FALSE(logger.IsLogging());
    const QString status = logger.LastStatus();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Writing %1 failed (").arg(file))
                && status.endsWith(QStringLiteral("); logging stopped")))
        << qPrintable(status);
    QString why;
    const auto records = recordsOf(file, &why);
    ASSERT_EQ(records.size(), sent.size()) << qPrintable(why);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(records[i], bytesOf(sent[i]));
}

// A log closes before it could pass the size positions can address; with automatic logging
// the next one takes the message, so the logs together hold every message in order.
TEST_F(LogWriter, LoweredCapRollsOverWithoutLosingAMessage)
{
    logger.SizeCap = LogFormat::CloseReserve + 3000;
    logger.SetAutoLogOn(true);
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("AutoLog1"))));
    const auto sent = logSome(40);
    logger.SetAutoLogOn(false);
    logger.LogOff();

    const QStringList names = logNames();
    ASSERT_GT(names.size(), 2);
    std::vector<QByteArray> all;
    for (const QString& n : names) {
        LogFormat::TLogContents log;
        const auto part = recordsOf(logFile(n), nullptr, &log);
        // Even a full node table would have fitted.
        EXPECT_LE(log.Header.NodeTableStart + 4 * log.Header.RecordCount + LogFormat::CloseReserve, logger.SizeCap)
            << qPrintable(n);
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(all.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(all[i], bytesOf(sent[i])) << i;

    // Without automatic logging, logging stops and says so; what was logged stays.
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("single"))));
    logSome(40);
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_TRUE(logger.LastStatus().contains(QLatin1String("largest size"))) << qPrintable(logger.LastStatus());
    EXPECT_GT(recordsOf(logFile(QStringLiteral("single.V4LOG"))).size(), 0u);
}

// The tick closes a log at its limit; with automatic logging the next starts in the same tick.
TEST_F(LogWriter, TickClosesAtTheLimitAndAutoLogStartsTheNext)
{
    logger.SetMaxSize(100);   // limit 100000 bytes
    ASSERT_TRUE(logger.LogOnFile(logFile(QStringLiteral("AutoLog1"))));
    int opened = 0;
    logger.OnLogOn = [&](TLogger*, const QString&) { ++opened; };
    while (logger.GetLogSize() <= 100000)
        logSome(50);
    logger.SetAutoLogOn(true);
    logger.TimerTick();
    EXPECT_TRUE(logger.IsLogging());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(logger.FileName(), logFile(QStringLiteral("AutoLog2.V4LOG")));
    EXPECT_FALSE(recordsOf(logFile(QStringLiteral("AutoLog1.V4LOG"))).empty());

    logger.SetAutoLogOn(false);
    logger.LogOff();
    logger.TimerTick();
    EXPECT_FALSE(logger.IsLogging());
}

TEST_F(LogWriter, LogInfoAndSettings)
{
    int changes = 0;
    logger.OnLogInfoChanged = [&](TLogger*) { ++changes; };
    FakeUi ui;
    logger.Ui = &ui;
    logger.SetLogInfo(QStringLiteral("\"/data/my logs, 2026\",Dive,1,500,20"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ui.refreshes, 1);
    EXPECT_EQ(logger.LogPath(), QStringLiteral("/data/my logs, 2026"));
    EXPECT_EQ(logger.AutoLogBaseName(), QStringLiteral("Dive"));
    EXPECT_TRUE(logger.AutoLogOn());
    EXPECT_EQ(logger.MaxSize(), 500);
    EXPECT_EQ(logger.ReplaySpeed(), 20);
    EXPECT_EQ(logger.GetLogInfo(), QStringLiteral("\"/data/my logs, 2026\",Dive,1,500,20"));

    logger.SetLogInfo(QStringLiteral("/x,,yes,many"));
    EXPECT_TRUE(logger.AutoLogOn()) << "anything but 0 is on";
    EXPECT_EQ(logger.MaxSize(), 0);
    EXPECT_EQ(logger.ReplaySpeed(), 0);
    logger.SetLogInfo(QStringLiteral("/x"));
    EXPECT_FALSE(logger.AutoLogOn());
    EXPECT_EQ(logger.GetLogInfo(), QStringLiteral("/x,,0,0,0"));

    logger.SetMaxSize(7);
    EXPECT_EQ(changes, 1);
    logger.SaveSettings();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("Version"), 0), 16);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), 0), 7);
    reg.WriteInteger(QStringLiteral("Log"), QStringLiteral("LogSafetyMargin"), 150);
    logger.LoadSettings();
    EXPECT_EQ(logger.LogSafetyMargin(), 100);
    EXPECT_EQ(changes, 2);
    logger.ShowSetup();
    EXPECT_EQ(ui.setups, 1);
    logger.Ui = nullptr;
}
