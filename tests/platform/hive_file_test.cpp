/*
 * Tests Registry::HiveFile, which ties an in-memory RegHive to a file on disk. open loads the file
 * into the hive, or clears the hive when there is none, and takes a ".lock" beside it. Later
 * changes to the hive set off saves on timers, and close makes the final save and drops the lock.
 * Timed saves only run when the tests pump the event loop with pumpPending or pumpUntil. A
 * separate hive_writer process, run by Writer, holds the lock for the cross-process cases.
 * Failures show through mode(), statusText(), saveCount() and the bytes left on disk.
 */
#include "support/hive_test_util.h"

#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace HiveTest;
using Registry::HiveCodec;
using Registry::REG_SZ;
using Registry::RegHive;
using Registry::RegValue;
using Registry::Root;
using Mode = Registry::HiveFile::Mode;

namespace {

// The key that every helper here and the hive_writer peer write under, so savedText can find what
// either of them wrote.
const QString TestKey = QStringLiteral("Software\\Brantel\\Test");

// Creates the key if it is missing and stores the text as REG_SZ; on a hive a HiveFile watches,
// each call counts as a change that arms a save.
void setText(RegHive& h, const QString& name, const QString& text)
{
    h.openKey(Root::CurrentUser, TestKey, true)->setValue(name, REG_SZ, RegValue::textData(text));
}

// Decodes the file on disk into a separate hive, so the check sees what was written and not the
// watched hive's memory.
QString savedText(const QString& path, const QString& name)
{
    RegHive back;
    // A file that is missing or fails to decode gives a marker string, so the caller's comparison
    // fails with a readable value.
    if (!HiveCodec::read(readBytes(path), back))
        return QStringLiteral("<unreadable>");
    return text(back, TestKey, name);
}

// A hive_writer process: holds the hive, has written one value, waits for a signal.
class Writer
{
public:
    // Gathers stdout over many pumps, because "ready" can arrive in pieces; it stops early if the
    // process exits and succeeds only if "ready" was seen within 30 s.
    bool start(const QString& hive, const QString& name, const QString& text)
    {
        proc.setProgram(QStringLiteral(HIVE_WRITER_EXE));
        proc.setArguments({hive, name, text});
        proc.start();
        return TestSupport::pumpUntil([&] {
            out += proc.readAllStandardOutput();
            return out.contains("ready") || proc.state() == QProcess::NotRunning;
        }, 30000) && out.contains("ready");
    }
    // Only waits for the exit, for up to 30 s; the caller checks the exit status and code.
    bool finish()
    {
        return TestSupport::pumpUntil([&] { return proc.state() == QProcess::NotRunning; }, 30000);
    }
    QProcess proc;
    QByteArray out;
};

// Each test gets a fresh temporary directory, a hive path inside it that does not exist yet, and
// an empty hive.
class HiveFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    // Built from dir at member initialisation, which works because dir is declared first and so is
    // constructed first.
    QString path = dir.filePath(QStringLiteral("Velkor.reg"));
    RegHive hive;
};

} // namespace

TEST_F(HiveFile, MissingFileStartsEmptyAndABurstMakesOneSave)
{
    // Put in before open: opening a missing file must clear it, which isEmpty checks below.
    setText(hive, QStringLiteral("left over"), QStringLiteral("x"));
    Registry::HiveFile file(hive);
    file.setSaveDelays(30, 60000);
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.mode(), Mode::Saving);
    EXPECT_TRUE(isEmpty(hive));
    // Runs whatever open queued; had open scheduled a save, the file would appear here.
    TestSupport::pumpPending();
    EXPECT_FALSE(QFile::exists(path));   // nothing changed yet: nothing written

    // The loop never pumps events, so no timer fires between the 200 changes and they form one
    // burst.
    for (int i = 0; i < 200; ++i)
        setText(hive, QStringLiteral("v%1").arg(i), QString::number(i));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return file.saveCount() >= 1; }));
    // Gives a second save the chance to run; the count must still be one.
    TestSupport::pumpPending();
    EXPECT_EQ(file.saveCount(), 1);
    EXPECT_EQ(savedText(path, QStringLiteral("v199")), QStringLiteral("199"));
    // The save writes to a ".tmp" file first and does not leave it behind.
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

// Changes that never pause are still saved once the bound is reached.
TEST_F(HiveFile, ChangesThatKeepComingAreSavedWithinTheBound)
{
    Registry::HiveFile file(hive);
    // The quiet delay is an hour, so only the 20 ms bound can trigger the save.
    file.setSaveDelays(3600 * 1000, 20);
    ASSERT_TRUE(file.open(path));
    int n = 0;
    // Every pump changes the value again, so the hive never goes quiet.
    ASSERT_TRUE(TestSupport::pumpUntil([&] {
        setText(hive, QStringLiteral("tick"), QString::number(++n));
        return file.saveCount() >= 1;
    }));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(HiveFile, CloseSavesAndTheNextOpenLoads)
{
    {
        Registry::HiveFile file(hive);
        // Both delays are an hour, so nothing but close can write the file.
        file.setSaveDelays(3600 * 1000, 3600 * 1000);
        ASSERT_TRUE(file.open(path));
        setText(hive, QStringLiteral("Caption"), QStringLiteral("at exit"));
        TestSupport::pumpPending();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(file.close());
        EXPECT_EQ(file.mode(), Mode::Closed);
    }
    // close removes the lock as well as writing the file.
    EXPECT_FALSE(QFile::exists(path + ".lock"));
    RegHive again;
    Registry::HiveFile file(again);
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(text(again, TestKey, QStringLiteral("Caption")), QStringLiteral("at exit"));
    EXPECT_TRUE(file.statusText().contains(path));
}

// A hive without a file (new, or its damaged file moved aside) is created at close even when
// nothing changed; the damaged copy stays as it was.
TEST_F(HiveFile, HiveWithoutAFileIsCreatedAtClose)
{
    const QByteArray junk("not a hive");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        // Clears the file left by the previous pass.
        QFile::remove(path);
        if (damaged) {
            ASSERT_TRUE(writeBytes(path, junk));
        }
        Registry::HiveFile file(hive);
        // Even with zero delays, open alone writes nothing; only close creates the file.
        file.setSaveDelays(0, 0);
        ASSERT_TRUE(file.open(path));
        TestSupport::pumpPending();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(file.close());
        EXPECT_EQ(file.saveCount(), 1);
        RegHive back;
        Registry::HiveError err;
        EXPECT_TRUE(HiveCodec::read(readBytes(path), back, &err)) << qPrintable(err.text());
        EXPECT_TRUE(isEmpty(back));
        if (damaged) {
            // The damaged bytes were moved aside to corruptPath() whole, not rewritten.
            EXPECT_EQ(readBytes(file.corruptPath()), junk);
        }

        // Opened again, the file is there and unchanged: nothing is rewritten.
        const QByteArray written = readBytes(path);
        // The same object is opened again; saveCount starts over from this open, so 0 means close
        // found nothing to write.
        ASSERT_TRUE(file.open(path));
        EXPECT_TRUE(file.close());
        EXPECT_EQ(file.saveCount(), 0);
        EXPECT_EQ(readBytes(path), written);
    }
}

TEST_F(HiveFile, UnchangedHiveIsNotRewritten)
{
    // A file that loads and has not changed is left alone, even with zero delays and a close.
    const QByteArray golden = readBytes(QStringLiteral(TEST_DATA_DIR "/golden.reg"));
    ASSERT_TRUE(writeBytes(path, golden));
    Registry::HiveFile file(hive);
    file.setSaveDelays(0, 0);
    ASSERT_TRUE(file.open(path));
    TestSupport::pumpPending();
    EXPECT_TRUE(file.close());
    EXPECT_EQ(file.saveCount(), 0);
    EXPECT_EQ(readBytes(path), golden);
}

// A directory where the temporary file goes makes the save fail even for root.
TEST_F(HiveFile, FailedSaveKeepsThePreviousFileAndRetriesOnTheNextChange)
{
    Registry::HiveFile file(hive);
    file.setSaveDelays(0, 0);
    ASSERT_TRUE(file.open(path));
    setText(hive, QStringLiteral("A"), QStringLiteral("first"));
    ASSERT_TRUE(file.saveNow());
    const QByteArray before = readBytes(path);

    // A directory named like the temporary file makes that write fail whatever the process's
    // rights.
    ASSERT_TRUE(QDir().mkdir(path + ".tmp"));
    setText(hive, QStringLiteral("B"), QStringLiteral("second"));
    EXPECT_FALSE(file.saveNow());
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(file.statusText().contains(QLatin1String("Cannot save"))) << qPrintable(file.statusText());
    EXPECT_TRUE(file.statusText().contains(path + ".tmp")) << qPrintable(file.statusText());
    // A failed save is not retried on a timer; the count stays at the one good save.
    TestSupport::pumpPending();
    EXPECT_EQ(file.saveCount(), 1);

    ASSERT_TRUE(QDir().rmdir(path + ".tmp"));
    setText(hive, QStringLiteral("C"), QStringLiteral("third"));
    // The next change saves again, and that save carries B from the failed attempt too.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return file.saveCount() == 2; }));
    EXPECT_EQ(savedText(path, QStringLiteral("B")), QStringLiteral("second"));
    EXPECT_EQ(savedText(path, QStringLiteral("C")), QStringLiteral("third"));
    EXPECT_FALSE(file.statusText().contains(QLatin1String("Cannot save")));
}

// Another process holds the hive: refused with its pid, nothing read or written; once that
// process quits on SIGTERM its own changes are in the file.
TEST_F(HiveFile, SecondWriterIsRefusedAndTheHolderSavesOnSigterm)
{
    Writer w;
    ASSERT_TRUE(w.start(path, QStringLiteral("Owner"), QStringLiteral("writer")))
        << w.proc.readAllStandardError().constData();

    // This value and the change count show that a refused open leaves the hive untouched.
    setText(hive, QStringLiteral("Mine"), QStringLiteral("kept"));
    const quint64 changes = hive.changeCount();
    Registry::HiveFile file(hive);
    EXPECT_FALSE(file.open(path));
    EXPECT_EQ(file.mode(), Mode::Refused);
    EXPECT_EQ(file.holderPid(), w.proc.processId());
    EXPECT_TRUE(file.statusText().contains(path)) << qPrintable(file.statusText());
    EXPECT_TRUE(file.statusText().contains(QString::number(w.proc.processId())));
    EXPECT_EQ(hive.changeCount(), changes);
    // The writer's save delays are an hour, so its value is not on disk until it closes.
    EXPECT_FALSE(QFile::exists(path));

    // terminate sends SIGTERM; the writer's SignalQuit ends its event loop, and its close makes
    // the final save.
    w.proc.terminate();
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(w.proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(w.proc.exitCode(), 0) << w.proc.readAllStandardError().constData();
    EXPECT_EQ(savedText(path, QStringLiteral("Owner")), QStringLiteral("writer"));

    // The writer's close released the lock, so this process can now take the hive.
    EXPECT_TRUE(file.open(path));
    EXPECT_EQ(file.mode(), Mode::Saving);
}

TEST_F(HiveFile, StaleLockOfADeadProcessIsTakenOver)
{
    Writer w;
    ASSERT_TRUE(w.start(path, QStringLiteral("Owner"), QStringLiteral("killed")));
    // SIGKILL skips the writer's close, so the lock stays behind and names a process that is gone.
    w.proc.kill();
    ASSERT_TRUE(w.finish());
    ASSERT_TRUE(QFile::exists(path + ".lock"));

    Registry::HiveFile file(hive);
    file.setSaveDelays(0, 0);
    ASSERT_TRUE(file.open(path)) << qPrintable(file.statusText());
    EXPECT_EQ(file.mode(), Mode::Saving);
    setText(hive, QStringLiteral("After"), QStringLiteral("takeover"));
    EXPECT_TRUE(file.saveNow());
    EXPECT_EQ(savedText(path, QStringLiteral("After")), QStringLiteral("takeover"));
}

// A crash between creating the lock and writing it leaves a lock naming no one: refused while it
// may still be being written, taken over once it is clearly left behind.
TEST_F(HiveFile, HalfMadeLockIsTakenOverOnceOld)
{
    const QString lockPath = path + ".lock";
    // An empty lock file names no process; while it is new, open refuses.
    ASSERT_TRUE(writeBytes(lockPath, QByteArray()));
    Registry::HiveFile file(hive);
    EXPECT_FALSE(file.open(path));
    EXPECT_EQ(file.mode(), Mode::Refused);
    EXPECT_TRUE(file.statusText().contains(lockPath)) << qPrintable(file.statusText());

    // Dated a minute back, the same empty lock counts as left behind and is taken over.
    ASSERT_TRUE(setModified(lockPath, QDateTime::currentDateTime().addSecs(-60)));
    EXPECT_TRUE(file.open(path)) << qPrintable(file.statusText());
    EXPECT_EQ(file.mode(), Mode::Saving);
}

TEST_F(HiveFile, FolderThatCannotBeMadeRunsFromMemory)
{
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    ASSERT_TRUE(writeBytes(blocker, "not a folder"));
    // The folder cannot be made because a plain file sits where it would go.
    const QString inside = blocker + "/brantel/Velkor.reg";
    Registry::HiveFile file(hive);
    // open still succeeds, but the hive then lives only in memory: saveNow fails, close succeeds
    // and writes nothing.
    ASSERT_TRUE(file.open(inside));
    EXPECT_EQ(file.mode(), Mode::MemoryOnly);
    EXPECT_TRUE(file.statusText().contains(blocker + "/brantel")) << qPrintable(file.statusText());
    setText(hive, QStringLiteral("v"), QStringLiteral("memory"));
    EXPECT_FALSE(file.saveNow());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readBytes(blocker), QByteArray("not a folder"));
}

TEST_F(HiveFile, HivePathThatIsAFolderIsNeverReplaced)
{
    // A directory at the hive path puts the file into memory-only mode, and close does not replace
    // that directory.
    ASSERT_TRUE(QDir().mkdir(path));
    Registry::HiveFile file(hive);
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.mode(), Mode::MemoryOnly);
    EXPECT_TRUE(file.statusText().contains(path));
    setText(hive, QStringLiteral("v"), QStringLiteral("memory"));
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// The name leaves no room for the ".corrupt-..." ending, so the rename fails (also for root).
TEST_F(HiveFile, DamagedFileThatCannotBeMovedIsNeverOverwritten)
{
    // The name is 236 'h' characters plus ".reg", 240 in all, so adding an ending for the damaged
    // copy makes the rename fail.
    const QString longPath = dir.filePath(QString(236, QLatin1Char('h')) + ".reg");
    const QByteArray junk("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:0x\r\n");
    ASSERT_TRUE(writeBytes(longPath, junk));
    Registry::HiveFile file(hive);
    file.setSaveDelays(0, 0);
    // open succeeds in memory-only mode with an empty hive; the status gives the parse error, the
    // path and the failed move.
    ASSERT_TRUE(file.open(longPath));
    EXPECT_EQ(file.mode(), Mode::MemoryOnly);
    EXPECT_TRUE(file.corruptPath().isEmpty());
    const QString status = file.statusText();
    EXPECT_TRUE(status.contains(QLatin1String("could not be moved"))) << qPrintable(status);
    EXPECT_TRUE(status.contains(QLatin1String("line 4: bad hex pair"))) << qPrintable(status);
    EXPECT_TRUE(status.contains(longPath)) << qPrintable(status);
    EXPECT_TRUE(isEmpty(hive));

    setText(hive, QStringLiteral("v"), QStringLiteral("memory"));
    TestSupport::pumpPending();
    EXPECT_FALSE(file.saveNow());
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readBytes(longPath), junk);
    // Only the damaged file remains afterwards, with no copy, temporary file or lock beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(HiveFile, DefaultPathFollowsTheEnvironment)
{
    const QByteArray oldHive = qgetenv("VELKOR_HIVE");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");

    // VELKOR_HIVE is taken as the whole path, whatever name is asked for.
    qputenv("VELKOR_HIVE", "/somewhere/own.reg");
    EXPECT_EQ(Registry::HiveFile::defaultPath(QStringLiteral("Velkor")), QStringLiteral("/somewhere/own.reg"));
    qunsetenv("VELKOR_HIVE");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Registry::HiveFile::defaultPath(QStringLiteral("Velkor")), QStringLiteral("/cfg/brantel/Velkor.reg"));
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to ~/.config the same as when
    // it is unset.
    qputenv("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(Registry::HiveFile::defaultPath(QStringLiteral("Pellix")), QDir::homePath() + "/.config/brantel/Pellix.reg");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Registry::HiveFile::defaultPath(QStringLiteral("Velkor")), QDir::homePath() + "/.config/brantel/Velkor.reg");

    // Puts the environment back as far as it was read, so later tests see the same variables.
    if (!oldHive.isEmpty())
        qputenv("VELKOR_HIVE", oldHive);
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", oldXdg);
}
