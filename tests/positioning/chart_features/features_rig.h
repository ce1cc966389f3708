/*
 * Supplies the fakes and helpers shared by both chart features suites. TTestHost answers the
 * logic's host calls from public fields and counts the calls that return nothing.
 * TRecordingFeaturesView keeps the latest values from each view call. FeaturesRig ties scripted
 * prompts, a settings store, a temporary job folder and a chart to the host. ChartFeatures adds
 * the logic on the recording view, plus shorthands for loading the list and clicking the chart.
 */
#pragma once

// A job folder, a settings store, a chart view, a host and a recording view for the chart
// features: what the positioning window hands them, kept where a test can look.

#include "positioning/nav_files_support.h"

#include "core/data_folder.h"
#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/chart_features/quor_nav_features.h"
#include "sensors/mercator.h"
#include "support/data_folder_fixture.h"
#include "support/scripted_shell_prompts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace FeaturesTest {

class TTestHost : public TQuorNavFeaturesHost
{
public:
    TRegistryCtrl* Store = nullptr;
    TChartView* ChartView = nullptr;
    bool Replay = false;
    QString Logs;
    // Returned by Now(), so tests set it to fix the time a placement sees.
    TDateTime Clock = 0;
    bool Minimised = false;
    int Redraws = 0;
    int FeatureGroupUpdates = 0;
    // Left empty until FeaturesListed is called, so a test can tell no call from a false one.
    std::optional<bool> Listed;
    QStringList Statuses;
    int Beeps = 0;

    TRegistryCtrl* Settings() override { return Store; }
    TChartView* Chart() override { return ChartView; }
    void RedrawChart() override { ++Redraws; }
    bool Replaying() override { return Replay; }
    QString LogFolder() override { return Logs; }
    TDateTime Now() override { return Clock; }
    TLatLonRec GridToLatLon(const TGridPosRec& Grid) override
    {
        TLatLonRec ll;
        // Converts with the same 9 that the job record carries.
        UtmToLatLon(ll, Grid, 9);
        return ll;
    }
    bool UserFeaturesMinimised() override { return Minimised; }
    void UpdateFeatureGroup() override { ++FeatureGroupUpdates; }
    void FeaturesListed(bool Present) override { Listed = Present; }
    void FeatureStatus(const QString& Text) override { Statuses << Text; }
    void Beep() override { ++Beeps; }
    QWidget* DialogParent() override { return nullptr; }
};

class TRecordingFeaturesView : public TQuorNavFeaturesView
{
public:
    std::vector<TFeatureRow> Rows;
    // Stays -1 until ShowFeatureLineColour is first called.
    TColor LineColour = -1;
    bool LineEnabled = false;
    QStringList MarkerNames;
    // Returned as the selected marker index, so tests set it before a click.
    int Selected = 0;
    std::optional<bool> UserGroupVisible;
    bool Blinking = false;
    QString Label;
    bool Red = false;
    QStringList Popups;   // "text@x,y"
    bool OptShow = false, OptText = false, OptTextEnabled = false;

    void ShowFeatureRows(const std::vector<TFeatureRow>& R) override { Rows = R; }
    void ShowFeatureLineColour(TColor Colour, bool Enabled) override
    {
        LineColour = Colour;
        LineEnabled = Enabled;
    }
    void ShowMarkers(const std::vector<TChartMarkRec>& Markers) override
    {
        MarkerNames.clear();
        for (const TChartMarkRec& m : Markers)
            MarkerNames << m.Name;
    }
    int SelectedMarker() const override { return Selected; }
    void ShowUserGroup(bool Visible) override { UserGroupVisible = Visible; }
    void ShowPending(bool B, const QString& L) override
    {
        Blinking = B;
        Label = L;
    }
    void ShowPendingRed(bool R) override { Red = R; }
    void PopupComment(const QString& Text, QPoint At) override
    {
        Popups << QStringLiteral("%1@%2,%3").arg(Text).arg(At.x()).arg(At.y());
    }
    void ShowUserOptions(bool S, bool T, bool E) override
    {
        OptShow = S;
        OptText = T;
        OptTextEnabled = E;
    }
};

// The job's settings key: FeaturesSetting is stored under it, and jobRec passes it to the logic.
inline const QString JobKey = QStringLiteral("NavV4\\NavJobs\\Survey");

// A grid position in UTM zone 30 (band U), as the chart's cursor gives it.
inline TGridPosRec gridAt(double E, double N)
{
    TGridPosRec g;
    g.Easting = E;
    g.Northing = N;
    g.Band = 'U';
    g.Zone = 30;
    return g;
}

// Turns a time of day on one fixed day into the TDateTime value that the host's clock returns.
inline TDateTime at(int H, int M, int S)
{
    return DateTimeToDouble(QDateTime(QDate(2026, 3, 10), QTime(H, M, S)));
}

class FeaturesRig
{
public:
    TestSupport::TDataFolderFixture data;
    TestSupport::TScriptedShellPrompts prompts;
    Registry::RegHive hive;
    // hive is declared before store, so it is built first and its address is valid when store
    // takes it.
    TRegistryCtrl store{nullptr, &hive};
    QTemporaryDir job;
    TChartView chart;
    // host comes last, and the constructor then points it at store and chart.
    TTestHost host;

    FeaturesRig()
    {
        store.SetRegPath(QStringLiteral("\\Software\\Brantel\\Velkor"));
        host.Store = &store;
        host.ChartView = &chart;
        host.Clock = at(12, 34, 56);
        // A chart with a bitmap gives the user features the canvas's pen.
        chart.ChartBitmap = QImage(8, 8, QImage::Format_RGB32);
    }

    QString jobFile(const QString& Name) const { return job.filePath(Name); }
    QString featuresDir() const { return job.filePath(QStringLiteral("Features")); }
    QString userFile() const { return jobFile(QStringLiteral("NewFeatures.txt")); }

    void writeFeature(const QString& Name, const QByteArray& Text)
    {
        QDir().mkpath(featuresDir());
        ASSERT_TRUE(NavFilesTest::writeAll(featuresDir() + QLatin1Char('/') + Name, Text));
    }

    TQuorNavFeatures::TJob jobRec(const QString& Dir = QString()) const
    {
        // A null Dir means the default Features folder; any other string is passed through, so a
        // test can check how a stored path is read.
        return {JobKey, job.path(), Dir.isNull() ? featuresDir() : Dir, 9};
    }

    // "Markers" in the data folder: two symbols with their bitmaps.
    void writeMarkers()
    {
        // The Markers folder is resolved inside the data folder that the fixture sets up.
        const QString folder = DataFolder::Resolve(QStringLiteral("Markers"));
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/markers/buoy24.bmp"), folder + QStringLiteral("/buoy24.bmp"));
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/markers/wreck8.bmp"), folder + QStringLiteral("/wreck8.bmp"));
        // The ini lists two marker lines, Buoy and Wreck, each naming its bitmap file.
        ASSERT_TRUE(NavFilesTest::writeAll(folder + QStringLiteral("/MarkerFiles.Ini"),
                                           "MarkerFileV1.0A\r\nMarkers,2\r\nMK,1,Buoy,buoy24.bmp\r\n"
                                           "MK,2,Wreck,wreck8.bmp\r\n"));
    }
};

// A reference point file of the given kind with two points.
inline QByteArray pointFile(int RecType, const char* Title, int PenColour)
{
    // The arguments fill %1 with the title, %2 with the record type and %3 with the pen colour in
    // decimal.
    return QStringLiteral("*POINTFILEA,0,%1\r\n*RECTYPE,%2\r\n*COORDTYPE,0\r\n*PENCOLOR,%3,4,0,1\r\n"
                          "\"A\",5030.000000,N,00300.000000,W\r\n\"B\",5031.000000,N,00301.000000,W\r\n")
        .arg(QLatin1String(Title))
        .arg(RecType)
        .arg(PenColour)
        .toLatin1();
}

// The chart features' suite: the logic on a recording view and the rig's host.
class ChartFeatures : public ::testing::Test, public FeaturesRig
{
protected:
    TRecordingFeaturesView view;
    // view is declared before features, so the logic receives an already built view.
    TQuorNavFeatures features{host, view};

    void load() { features.LoadFeatureList(jobRec()); }
    // Every click reports the screen point (40,30), which is where comment popups are recorded.
    void click(Qt::MouseButton B, double E = 500000, double N = 5600000)
    {
        features.MouseDown(B, gridAt(E, N), QPoint(40, 30));
    }
    QStringList fileNames() const
    {
        // Collects the File column of the rows last shown, in order.
        QStringList names;
        for (const TFeatureRow& r : view.Rows)
            names << r.File;
        return names;
    }
};

} // namespace FeaturesTest
