#pragma once

// The job popup's surroundings for its tests: the console's settings on a hive of the test's
// own, jobs written through the job store, a folder for jobs and chart files, a window host that
// counts closings, a recording view and scripted prompts.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/job_setup/job_setup_rules.h"
#include "positioning/job_setup/quor_nav_job_setup.h"
#include "positioning/job_setup/quor_nav_job_setup_host.h"
#include "positioning/job_setup/quor_nav_job_setup_view.h"
#include "positioning/jobs/nav_job_store.h"
#include "support/scripted_shell_prompts.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace JobSetupTest {

class TTestHost : public TQuorNavJobSetupHost
{
public:
    TRegistryCtrl* Settings = nullptr;
    bool ServiceMode = false;
    int Closed = 0;

    TRegistryCtrl* JobSettings() override { return Settings; }
    bool JobServiceMode() override { return ServiceMode; }
    void JobSetupClosed() override { ++Closed; }
};

class TRecordingJobSetupView : public TQuorNavJobSetupView
{
public:
    JobSetup::TScreen Last;
    int Shown = 0;
    int Closes = 0;

    void ShowScreen(const JobSetup::TScreen& Screen) override
    {
        Last = Screen;
        ++Shown;
    }
    QWidget* DialogParent() override { return nullptr; }
    void CloseSetup() override { ++Closes; }
};

class Rig : public ::testing::Test
{
protected:
    static inline const QString Root = QStringLiteral("\\Software\\Brantel\\Velkor");

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    QTemporaryDir dir;
    TTestHost host;
    TRecordingJobSetupView view;
    TestSupport::TScriptedShellPrompts prompts;

    Rig()
    {
        reg.SetRegPath(Root);
        host.Settings = &reg;
    }

    QString folder() const { return dir.path(); }

    // A job as the store writes it; with Current it becomes the console's current job.
    void writeJob(const QString& Name, const TNavJobRec& Job, bool Current = true)
    {
        ASSERT_TRUE(SaveNavJob(Job, &reg, JobSetup::JobKeyOf(Name)));
        if (Current) {
            reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), folder());
            reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), Name);
        }
    }
    static TNavJobRec fixedJob()
    {
        TNavJobRec j;
        ClearNavJob(j);
        j.Platform.Datum.Geog = {53.5, -3.0, 10.0};
        j.Platform.NorthSelect = 4;
        return j;
    }
    QString chartsKey(const QString& Job) const { return JobSetup::JobKeyOf(Job) + QStringLiteral("\\Charts"); }

    // The popup made and created, as the window opens it.
    std::unique_ptr<TQuorNavJobSetup> open()
    {
        auto p = std::make_unique<TQuorNavJobSetup>(host, view);
        p->FormCreate();
        return p;
    }

    QString writeFile(const QString& Name, const QByteArray& Bytes) const
    {
        const QString path = QDir(folder()).filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
        return path;
    }
    // A chart INI of four charts (the second its current one) in a folder of its own.
    QString chartIni()
    {
        QDir(folder()).mkpath(QStringLiteral("charts"));
        return writeFile(QStringLiteral("charts/Sonv3Ch.Ini"), "[BMPCHART]\r\n"
                                                               "CHARTSET=Bay\r\n"
                                                               "[Bay]\r\n"
                                                               "CHARTS=4\r\n"
                                                               "CURCHART=2\r\n"
                                                               "CHART1=North,north.bmp,2000,1500,600000,5600000,0,0\r\n"
                                                               "CHART2=East,east.bmp,1000,800,0,0,0,0,9,53.5,-3.0\r\n"
                                                               "CHART3=South,south.bmp,500,400,601000,5601000,0,0\r\n"
                                                               "CHART4=West,west.bmp,100,80,602000,5602000,0,0\r\n");
    }
};

} // namespace JobSetupTest
