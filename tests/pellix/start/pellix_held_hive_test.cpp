/*
 * Starts the program as a separate process on a settings hive that this test process holds open
 * through its own HiveFile. It checks that the program refuses to start: it ends normally with
 * exit code HeldHiveExit, names the file and this process's id on standard error, and leaves the
 * file's bytes as the test wrote them.
 */
#include "pellix/controller/pellix_start_fixture.h"

#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "shell/shell_start.h"
#include "support/hive_test_util.h"
#include "support/program_process.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A hive another process holds: Pellix says whose it is, ends with exit 2 and leaves the file as
// it was.
TEST_F(PellixStart, ASecondWriterOfTheHiveIsRefused)
{
    QTemporaryDir held;
    ASSERT_TRUE(held.isValid());
    TestSupport::ProgramProcess pellix(held.filePath(QStringLiteral("held")), QStringLiteral(PELLIX_EXE),
                                       QStringLiteral("Pellix"));
    const QByteArray text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Pellix\\System]\r\n"
                            "\"Mine\"=\"kept\"\r\n\r\n";
    ASSERT_TRUE(HiveTest::writeBytes(pellix.hive(), text));
    Registry::RegHive other;
    Registry::HiveFile holder(other);
    // From here until holder goes out of scope, this process is the hive's holder, so the id the
    // program reports must be this test's own pid.
    ASSERT_TRUE(holder.open(pellix.hive()));

    pellix.start({});
    ASSERT_TRUE(pellix.finished());
    EXPECT_EQ(pellix.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellix.p.exitCode(), TShellStart::HeldHiveExit);
    const QString err = pellix.stderrText();
    EXPECT_TRUE(err.contains(QStringLiteral("Settings file %1 is in use by process %2\n")
                                 .arg(pellix.hive())
                                 .arg(QCoreApplication::applicationPid())))
        << qPrintable(err);
    // The refusal must not rewrite the hive, even to its own encoding: the bytes must match the
    // REGEDIT4 text exactly.
    EXPECT_EQ(HiveTest::readBytes(pellix.hive()), text);
}
