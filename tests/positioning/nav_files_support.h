#pragma once

// Shared by the job store, point file, chart file and positioning road tests: a settings store on
// a hive of the test's own, a folder of the test's own, golden files in the test data, and the
// quay's fixed-datum job.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/jobs/nav_job_store.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace NavFilesTest {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Compares with the file in the test data, or writes it when VELKOR_WRITE_GOLDEN=1. Text files,
// so a difference shows as text.
inline void expectGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = QStringLiteral(TEST_DATA_DIR "/") + name;
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == QLatin1String("1")) {
        ASSERT_TRUE(writeAll(path, bytes)) << path.toStdString();
        return;
    }
    const QByteArray golden = readAll(path);
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << path.toStdString();
    EXPECT_EQ(bytes.toStdString(), golden.toStdString()) << name.toStdString();
}

// A store whose path is the console's settings root, on a hive of the test's own.
class StoreFixture : public ::testing::Test
{
protected:
    static inline const QString Root = QStringLiteral("\\Software\\Brantel\\Velkor");

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    QTemporaryDir dir;

    StoreFixture() { reg.SetRegPath(Root); }

    QString file(const QString& name) const { return dir.filePath(name); }
    // A value as stored, below the settings root.
    const Registry::RegValue* stored(const QString& key, const QString& name)
    {
        Registry::RegKey* k = hive.openKey(Registry::Root::CurrentUser, Root + QLatin1Char('\\') + key, false);
        return k ? k->value(name) : nullptr;
    }
    bool keyExists(const QString& key) { return hive.keyExists(Registry::Root::CurrentUser, Root + QLatin1Char('\\') + key); }
    // The key exported as the registry editor writes it.
    QByteArray exported(const QString& key)
    {
        const QString out = file(QStringLiteral("export.reg"));
        EXPECT_TRUE(reg.ExportKey(Root + QLatin1Char('\\') + key, out));
        return readAll(out);
    }
};

// The fixed-datum job on the quay: projected to UTM on ellipsoid 9, its datum at 50 N 4 W.
inline TNavJobRec QuayJob()
{
    TNavJobRec job;
    ClearNavJob(job);
    job.GPS.Ellipsoid = 9;
    job.GPS.LLtoEN = true;
    job.GPS.IsUTM = true;
    job.Platform.PlatformType = 0;
    job.Platform.Datum.Geog = {50.0, -4.0, 0};
    return job;
}

} // namespace NavFilesTest
