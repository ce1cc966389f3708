/*
 * Tests the chart-side file code: importing a chart INI into TCharts and a name list, reading and
 * writing the chart list under a registry key, loading marker bitmaps listed in MarkerFiles.Ini,
 * the scale text tables, the scroll-bar range helpers, and choosing a chart INI through a file
 * question that refills a combo box. The ChartFiles fixture writes registry values and INI text
 * byte for byte, so each reader sees input exactly as stored. Readers that take a status list add
 * one message for each entry they leave out, and the tests check both the count and the names in
 * those messages. DialogHost installs itself as the main-window host for its lifetime, so that
 * SelectChartIni can find a parent for its question when the caller gives none.
 */
#include "positioning/nav_files_support.h"
#include "support/log_capture.h"
#include "support/scripted_shell_prompts.h"

#include "positioning/chart_2d/chart_file_boxes.h"
#include "positioning/files/bar_range.h"
#include "positioning/files/chart_ini.h"
#include "positioning/files/chart_registry.h"
#include "positioning/files/map_scales.h"
#include "positioning/files/marker_files.h"
#include "shell/main_window_host.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Path of the charts key under CurrentUser. The fixture helpers and the read and write calls all
// use it, so they address the same key; ChartsKeyOf at the end of the refusal test rebuilds it
// from a base path and a job path.
const QString ChartsKey = QStringLiteral("\\Software\\Brantel\\Velkor\\NavV4\\NavJobs\\Solent\\Charts");

class ChartFiles : public NavFilesTest::StoreFixture
{
protected:
    TestSupport::LogCapture log;   // the readers say what they leave out

    // Passing true creates the key when it is missing, as the refusal test shows for
    // "Software\\Other". Each helper therefore works on an empty hive, and every call reopens the
    // key rather than keeping a pointer.
    Registry::RegKey* chartsKey() { return hive.openKey(Registry::Root::CurrentUser, ChartsKey, true); }
    Registry::RegKey* chartKey(const QString& name) { return chartsKey()->createSubKey(name); }
    // Stores the double's eight raw bytes in host byte order as REG_BINARY, the form the reader
    // decodes back to 1000, 800 and so on in RegistryReadAsStored.
    static void putDouble(Registry::RegKey* k, const char* name, double v)
    {
        QByteArray d(8, '\0');
        std::memcpy(d.data(), &v, 8);
        k->setValue(QLatin1String(name), Registry::REG_BINARY, d);
    }
    static void putText(Registry::RegKey* k, const char* name, const char* v)
    {
        k->setValue(QLatin1String(name), Registry::REG_SZ, Registry::RegValue::textData(QLatin1String(v)));
    }
    static void putDword(Registry::RegKey* k, const char* name, uint32_t v)
    {
        k->setValue(QLatin1String(name), Registry::REG_DWORD, Registry::RegValue::dwordData(v));
    }
    // Writes the four sizes and origin a chart key needs; Basin below loses SizeY and is then
    // skipped as a whole, with a status naming both.
    Registry::RegKey* sizedChart(const QString& name)
    {
        Registry::RegKey* k = chartKey(name);
        putDouble(k, "SizeX", 1000);
        putDouble(k, "SizeY", 800);
        putDouble(k, "OriginX", 600000);
        putDouble(k, "OriginY", 5600000);
        return k;
    }

    // Always writes the same file name, so a later call overwrites an earlier one, and a test that
    // calls it again reads only the newest text.
    QString iniFile(const QByteArray& text)
    {
        const QString f = file(QStringLiteral("Sonv3Ch.Ini"));
        EXPECT_TRUE(NavFilesTest::writeAll(f, text));
        return f;
    }
};

// Every field is set, and the sizes are not whole numbers, so the write-then-read loop checks that
// doubles and the band, zone, ellipsoid and geographic values survive unchanged; BmpPath is
// derived from the name.
TRegChartRec regChart(const char* name, double originE)
{
    TRegChartRec c;
    c.Name = QLatin1String(name);
    c.BmpPath = QStringLiteral("/charts/") + c.Name + QStringLiteral(".bmp");
    c.SizeX = 1500.5;
    c.SizeY = 1200.25;
    c.Origin = {originE, 5620000, 0, 'U', 30};
    c.Ellipsoid = 9;
    c.Geog = {50.75, -1.25, 0};
    c.HaveGeogs = true;
    return c;
}

} // namespace

TEST_F(ChartFiles, ChartIniAsAChartToolWritesIt)
{
    // CHARTS=99 is capped to the eight keys in [Solent] (CHARTS, CURCHART and CHART1 to CHART6),
    // so CHART7 and CHART8 are reported missing. CHART4's "8OO" is not a number, CHART6 has five
    // items, and CHART5 uses quotes to carry blanks; that leaves four charts imported.
    const QString f = iniFile("; charts of the Solent\r\n"
                              "[BMPCHART]\r\n"
                              "CHARTPATH = \"C:\\Charts\\Solent\"\r\n"
                              "CHARTSETS=1\r\n"
                              "CHARTSET=Solent\r\n"
                              "\r\n"
                              "[Solent]\r\n"
                              "CHARTS=99\r\n"
                              "CURCHART=5\r\n"
                              "CHART1=Approach,approach.bmp,2000,1500,600000,5600000,0,0\r\n"
                              "CHART2=Harbour,harbour.bmp,1000,800,0,0,1.5,2.5,9,50.8,-1.1\r\n"
                              "CHART3=Pier,pier.bmp,100,80,612000,5630000,0,0,7,-33.9,151.2,32\r\n"
                              "CHART4=Broken,broken.bmp,1000,8OO,0,0,0,0\r\n"
                              "CHART5=\"Inner Basin\",\"inner basin.bmp\",500.5,400,601000,5601000,0,0,12,50.8,-1.1\r\n"
                              "CHART6=Short,short.bmp,1,2,3\r\n");
    // Starts non-empty to show that the import replaces the list rather than appending to it.
    QStringList names{QStringLiteral("stale")};
    TCharts charts;
    QStringList status;
    ImportChartIni(f, names, charts, &status);
    EXPECT_EQ(charts.IniFile, f);
    EXPECT_EQ(charts.ChartPath, QStringLiteral("C:\\Charts\\Solent"));
    EXPECT_EQ(charts.ChartSets, QStringLiteral("1"));
    EXPECT_EQ(charts.ChartSet, QStringLiteral("Solent"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Approach"), QStringLiteral("Harbour"), QStringLiteral("Pier"),
                                  QStringLiteral("Inner Basin")}));
    ASSERT_EQ(charts.Count, 4);
    ASSERT_EQ(charts.Charts.size(), 4u);
    EXPECT_EQ(charts.CurChart, 4) << "the file's fifth chart is the fourth imported";

    // Lines left out, each named. "CHARTS" counts at most the section's eight keys.
    ASSERT_EQ(status.size(), 4) << status.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(status[0].contains(QStringLiteral("CHART4")) && status[0].contains(QStringLiteral("8OO")));
    EXPECT_TRUE(status[1].contains(QStringLiteral("CHART6")));
    EXPECT_TRUE(status[2].contains(QStringLiteral("CHART7 is missing")));
    EXPECT_TRUE(status[3].contains(QStringLiteral("CHART8 is missing")));

    const TChart& approach = charts.Charts[0];
    EXPECT_EQ(approach.FileName, QStringLiteral("approach.bmp"));
    EXPECT_EQ(approach.SizeX, 2000);
    EXPECT_EQ(approach.Origin.Northing, 5600000);
    EXPECT_FALSE(approach.HaveGeogs) << "eight items";

    // Eleven items and origin 0, 0: the whole origin from latitude and longitude.
    const TChart& harbour = charts.Charts[1];
    // The expected origin comes from the same conversion and ellipsoid 9 (harbour's ninth item),
    // so the check follows LatLonToUtm rather than fixed numbers. The seventh and eighth items
    // land in Extra1 and Extra2.
    TGridPosRec g;
    LatLonToUtm(g, {50.8, -1.1, 0}, 9);
    EXPECT_TRUE(harbour.HaveGeogs);
    EXPECT_EQ(harbour.Extra1, 1.5);
    EXPECT_EQ(harbour.Extra2, 2.5);
    EXPECT_EQ(harbour.Origin.Easting, g.Easting);
    EXPECT_EQ(harbour.Origin.Northing, g.Northing);
    EXPECT_EQ(harbour.Origin.Band, 'U');
    EXPECT_EQ(harbour.Origin.Zone, 30);

    // A given origin keeps its numbers and takes band and zone; a twelfth item sets the zone.
    const TChart& pier = charts.Charts[2];
    EXPECT_EQ(pier.Ellipsoid, 7);
    EXPECT_EQ(pier.Origin.Easting, 612000);
    // Band 'H' follows from latitude -33.9. Zone 32 comes from the twelfth item, not from the
    // longitude.
    EXPECT_EQ(pier.Origin.Band, 'H');
    EXPECT_EQ(pier.Origin.Zone, 32);

    const TChart& inner = charts.Charts[3];
    EXPECT_EQ(inner.FileName, QStringLiteral("inner basin.bmp"));
    EXPECT_EQ(inner.SizeX, 500.5);
    EXPECT_EQ(inner.Ellipsoid, 9) << "12 is outside the table";
}

TEST_F(ChartFiles, ChartIniWithoutChartsOrFile)
{
    QStringList names{QStringLiteral("kept")};
    TCharts charts;
    charts.Count = 3;
    ImportChartIni(file(QStringLiteral("missing.Ini")), names, charts);
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(charts.Count, 3);
    EXPECT_TRUE(charts.IniFile.isEmpty());

    // A file with no chart set still reads CHARTPATH and empties the names and Count.
    ImportChartIni(iniFile("[BMPCHART]\r\nCHARTPATH=/charts\r\n"), names, charts);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(charts.Count, 0);
    EXPECT_EQ(charts.ChartPath, QStringLiteral("/charts"));

    // The current chart left out: none is current.
    ImportChartIni(iniFile("[BMPCHART]\nCHARTSET=S\n[S]\nCHARTS=2\nCURCHART=2\nCHART1=A,a.bmp,1,1,0,0,0,0\nCHART2=B,b\n"),
                   names, charts);
    EXPECT_EQ(charts.Count, 1);
    EXPECT_EQ(charts.CurChart, 0);
    // A negative CHARTS gives no charts even though CHART1 is present.
    ImportChartIni(iniFile("[BMPCHART]\nCHARTSET=S\n[S]\nCHARTS=-3\nCHART1=A,a.bmp,1,1,0,0,0,0\n"), names, charts);
    EXPECT_EQ(charts.Count, 0);
}

TEST_F(ChartFiles, RegistryReadAsStored)
{
    putText(chartsKey(), "ChartPath", "/charts/solent");
    putText(chartsKey(), "ChartIni", "/charts/solent/Sonv3Ch.Ini");
    // "Gone" matches no chart subkey, so the reader keeps the CurrentChart the caller passed in
    // ("Before").
    putText(chartsKey(), "CurrentChart", "Gone");
    // A one-byte binary 1 reads as true.
    chartsKey()->setValue(QStringLiteral("ShowGrid"), Registry::REG_BINARY, QByteArray(1, '\1'));
    Registry::RegKey* a = sizedChart(QStringLiteral("Approach"));
    putText(a, "BmpPath", "C:\\Charts\\approach.bmp");
    // A ZoneP text that is not exactly one character ("32" here, "" for Cove) leaves the band as
    // 'C'; the zone comes from ZoneM alone.
    putText(a, "ZoneP", "32");
    putDword(a, "ZoneM", 30);
    putDword(a, "Ellipsoid", 40);
    putDword(a, "HaveGeogs", 1);
    putDouble(a, "LatDeg", 50.5);
    Registry::RegKey* b = sizedChart(QStringLiteral("Basin"));
    // "T" would be a usable band, but Basin is skipped because its SizeY is gone, so only Approach
    // and Cove reach names and Charts.
    putText(b, "ZoneP", "T");
    b->deleteValue(QStringLiteral("SizeY"));
    Registry::RegKey* c = sizedChart(QStringLiteral("Cove"));
    putText(c, "ZoneP", "");

    TRegCharts charts;
    charts.CurrentChart = QStringLiteral("Before");
    charts.ShowChart = true;
    QStringList names{QStringLiteral("stale")};
    QStringList status;
    ASSERT_TRUE(ReadChartRegistry(HKEY_CURRENT_USER, ChartsKey, charts, names, &status, &hive));
    EXPECT_EQ(charts.ChartPath, QStringLiteral("/charts/solent"));
    EXPECT_EQ(charts.ChartIni, QStringLiteral("/charts/solent/Sonv3Ch.Ini"));
    EXPECT_EQ(charts.CurrentChart, QStringLiteral("Before")) << "\"Gone\" names no chart";
    EXPECT_TRUE(charts.ShowChart) << "not stored: kept";
    EXPECT_TRUE(charts.ShowGrid);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Approach"), QStringLiteral("Cove")}));
    ASSERT_EQ(charts.Charts.size(), 2u);
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status[0].contains(QStringLiteral("Basin")) && status[0].contains(QStringLiteral("SizeY")));

    const TRegChartRec& ap = charts.Charts[0];
    EXPECT_EQ(ap.Name, QStringLiteral("Approach"));
    EXPECT_EQ(ap.BmpPath, QStringLiteral("C:\\Charts\\approach.bmp"));
    EXPECT_EQ(ap.SizeX, 1000);
    EXPECT_EQ(ap.SizeY, 800);
    EXPECT_EQ(ap.Origin.Easting, 600000);
    EXPECT_EQ(ap.Origin.Northing, 5600000);
    EXPECT_EQ(ap.Origin.Band, 'C') << "\"32\" is not one character";
    EXPECT_EQ(ap.Origin.Zone, 30);
    EXPECT_EQ(ap.Ellipsoid, 9) << "40 indexes no table";
    EXPECT_EQ(ap.Geog.Lat, 50.5);
    EXPECT_TRUE(ap.HaveGeogs);
    EXPECT_EQ(charts.Charts[1].Origin.Band, 'C');

    // The current chart is taken when it names one.
    putText(chartsKey(), "CurrentChart", "cove");
    ReadChartRegistry(HKEY_CURRENT_USER, ChartsKey, charts, names, nullptr, &hive);
    EXPECT_EQ(charts.CurrentChart, QStringLiteral("cove"));

    // Without a key, or a root: nothing; a missing key empties the lists.
    EXPECT_FALSE(ReadChartRegistry(HKEY_NONE, ChartsKey, charts, names, nullptr, &hive));
    EXPECT_EQ(names.size(), 2);
    // A key that does not exist fails too, but this case first empties both the names and Charts.
    EXPECT_FALSE(ReadChartRegistry(HKEY_CURRENT_USER, ChartsKey + QStringLiteral("X"), charts, names, nullptr, &hive));
    EXPECT_TRUE(names.isEmpty() && charts.Charts.empty());
}

TEST_F(ChartFiles, WriteKeepsTheScaleAndDropsARemovedChart)
{
    // MapScaleIdx and ClampZoom are not part of TRegCharts; the checks after the write show that
    // writing leaves them alone.
    putDword(chartsKey(), "MapScaleIdx", 9);
    chartsKey()->setValue(QStringLiteral("ClampZoom"), Registry::REG_BINARY, QByteArray(1, '\0'));
    // "Old" has no entry in the list and is deleted. "Keep" matches "keep" regardless of case, so
    // its subkey keeps its own spelling and the hand-typed "Note" value.
    sizedChart(QStringLiteral("Old"));
    putText(sizedChart(QStringLiteral("Keep")), "Note", "typed by hand");

    TRegCharts list;
    list.ChartPath = QStringLiteral("/charts/solent");
    list.ChartIni = QStringLiteral("/charts/solent/Sonv3Ch.Ini");
    list.CurrentChart = QStringLiteral("New");
    list.ShowChart = true;
    list.ShowGrid = false;
    list.Charts = {regChart("keep", 601000), regChart("New", 602000)};
    // A band other than the 'U' from regChart, so the round trip checks that the band is really
    // written.
    list.Charts[1].Origin.Band = 'V';
    ASSERT_TRUE(WriteChartRegistry(HKEY_CURRENT_USER, ChartsKey, list, nullptr, &hive));

    EXPECT_EQ(chartsKey()->value(QStringLiteral("MapScaleIdx"))->toDword(), 9u);
    EXPECT_EQ(chartsKey()->value(QStringLiteral("ClampZoom"))->data, QByteArray(1, '\0'));
    EXPECT_EQ(chartsKey()->subKeyNames(), (QStringList{QStringLiteral("Keep"), QStringLiteral("New")}));
    EXPECT_EQ(chartsKey()->subKey(QStringLiteral("Keep"))->value(QStringLiteral("Note"))->toText(),
              QStringLiteral("typed by hand"));

    TRegCharts back;
    QStringList names;
    ASSERT_TRUE(ReadChartRegistry(HKEY_CURRENT_USER, ChartsKey, back, names, nullptr, &hive));
    EXPECT_EQ(back.ChartPath, list.ChartPath);
    EXPECT_EQ(back.ChartIni, list.ChartIni);
    EXPECT_EQ(back.CurrentChart, list.CurrentChart);
    EXPECT_EQ(back.ShowChart, list.ShowChart);
    EXPECT_EQ(back.ShowGrid, list.ShowGrid);
    ASSERT_EQ(back.Charts.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TRegChartRec& w = list.Charts[i];
        const TRegChartRec& r = back.Charts[i];
        EXPECT_EQ(r.BmpPath, w.BmpPath);
        EXPECT_EQ(r.SizeX, w.SizeX);
        EXPECT_EQ(r.SizeY, w.SizeY);
        EXPECT_EQ(r.Origin.Easting, w.Origin.Easting);
        EXPECT_EQ(r.Origin.Northing, w.Origin.Northing);
        EXPECT_EQ(r.Origin.Band, w.Origin.Band);
        EXPECT_EQ(r.Origin.Zone, w.Origin.Zone);
        EXPECT_EQ(r.Ellipsoid, w.Ellipsoid);
        EXPECT_EQ(r.Geog.Lat, w.Geog.Lat);
        EXPECT_EQ(r.Geog.Lon, w.Geog.Lon);
        EXPECT_EQ(r.HaveGeogs, w.HaveGeogs);
    }

    // The exported key is compared with the chart_list.reg golden file, which pins down the exact
    // value types and bytes.
    NavFilesTest::expectGolden(exported(QStringLiteral("NavV4\\NavJobs\\Solent\\Charts")), QStringLiteral("chart_list.reg"));
}

TEST_F(ChartFiles, WriteRefusesWhatTheSettingsCannotKeep)
{
    TRegCharts list;
    // Four names are refused (one with a backslash, an empty one, one of 300 characters, and one
    // with CR LF), giving four status lines. The call returns false, yet Good is still written.
    list.Charts = {regChart("Good", 1), regChart("Bad\\Name", 2), regChart("", 3),
                   regChart(QByteArray(300, 'x').constData(), 4), regChart("Line\r\nbreak", 5)};
    QStringList status;
    EXPECT_FALSE(WriteChartRegistry(HKEY_CURRENT_USER, ChartsKey, list, &status, &hive));
    EXPECT_EQ(status.size(), 4);
    EXPECT_EQ(chartsKey()->subKeyNames(), QStringList{QStringLiteral("Good")});

    // A key of separators alone is the root: nothing is written or deleted there.
    hive.openKey(Registry::Root::CurrentUser, QStringLiteral("Software\\Other"), true);
    // Keys made only of separators and blanks mean the root. They are refused, and the checks
    // below show that no value was written there and that the sibling key "Software\\Other" was
    // not deleted.
    for (const char* key : {"", "\\", " \\ "})
        EXPECT_FALSE(WriteChartRegistry(HKEY_CURRENT_USER, QLatin1String(key), list, nullptr, &hive)) << key;
    EXPECT_TRUE(hive.keyExists(Registry::Root::CurrentUser, QStringLiteral("Software\\Other")));
    EXPECT_EQ(hive.root(Registry::Root::CurrentUser)->value(QStringLiteral("ChartPath")), nullptr);
    EXPECT_FALSE(WriteChartRegistry(HKEY_NONE, ChartsKey, list, nullptr, &hive));

    // The trailing separator of the base does not double up, and "Charts" is appended after the
    // job path.
    EXPECT_EQ(ChartsKeyOf(QStringLiteral("\\Software\\Brantel\\Velkor\\"), QStringLiteral("NavV4\\NavJobs\\Solent")),
              ChartsKey);
}

TEST_F(ChartFiles, MarkerFiles)
{
    QDir(dir.path()).mkpath(QStringLiteral("Markers/Symbols"));
    const QString folder = dir.filePath(QStringLiteral("Markers"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/markers/buoy24.bmp"), folder + QStringLiteral("/buoy24.bmp")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/markers/wreck8.bmp"), folder + QStringLiteral("/Symbols/wreck8.bmp")));
    // 1100 pixels wide, larger than the loader takes for a marker, so it loads as a null image.
    QImage big(1100, 4, QImage::Format_RGB32);
    big.fill(Qt::white);
    ASSERT_TRUE(big.save(folder + QStringLiteral("/big.bmp")));
    // Starts with "BM" but holds no bitmap, so decoding fails and the marker stays without an
    // image.
    ASSERT_TRUE(NavFilesTest::writeAll(folder + QStringLiteral("/bad.bmp"), "BM not a bitmap"));
    auto markerFile = [&](const QByteArray& text) {
        EXPECT_TRUE(NavFilesTest::writeAll(folder + QStringLiteral("/MarkerFiles.Ini"), text));
    };

    // "Markers,6" sets six slots. MK lines with numbers 1 to 5 fill them. Numbers 7, 0 and "x" are
    // ignored, as is the MK line before the version line. "MK,6" with no name or file leaves slot
    // six empty.
    markerFile("MK,1,Early,buoy24.bmp\r\n"   // before the version: ignored
               "MarkerFileV1.0A\r\n"
               "; symbols\r\n"
               "Markers,6\r\n"
               "MK,1,Buoy,buoy24.bmp\r\n"
               "MK,2,\"Old wreck\",Symbols\\wreck8.bmp\r\n"
               "MK,3,Missing,nothere.bmp\r\n"
               "MK,4,Huge,big.bmp\r\n"
               "MK,5,Broken,bad.bmp\r\n"
               "MK,7,Beyond,buoy24.bmp\r\n"
               "MK,0,Before,buoy24.bmp\r\n"
               "MK,x,Nan,buoy24.bmp\r\n"
               "MK,6\r\n");
    std::vector<TChartMarkRec> markers;
    QStringList status;
    ASSERT_TRUE(LoadMarkerFiles(folder, markers, &status));
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_EQ(markers[0].Name, QStringLiteral("Buoy"));
    EXPECT_EQ(markers[1].Name, QStringLiteral("Old wreck"));
    // A file that cannot be found still keeps the marker and its name; only the image is null.
    EXPECT_EQ(markers[2].Name, QStringLiteral("Missing"));
    EXPECT_TRUE(markers[2].Bitmap.isNull());
    EXPECT_TRUE(markers[3].Bitmap.isNull()) << "larger than a marker";
    EXPECT_TRUE(markers[4].Bitmap.isNull());
    EXPECT_TRUE(markers[5].Name.isEmpty() && markers[5].Bitmap.isNull());
    EXPECT_EQ(status.size(), 2) << status.join(QLatin1Char('\n')).toStdString();

    // 24-bit: white (its bottom-left colour) goes, the red dot stays; hot spot (w div 2, h - 3).
    const QImage& buoy = markers[0].Bitmap;
    // Hot spot worked through: width 9 gives 9 div 2 = 4, and height 7 gives 7 - 3 = 4. For the 24
    // by 8 wreck this is 12 and 5.
    ASSERT_EQ(buoy.size(), QSize(9, 7));
    EXPECT_EQ(markers[0].HotX, 4);
    EXPECT_EQ(markers[0].HotY, 4);
    EXPECT_EQ(qAlpha(buoy.pixel(8, 6)), 0);
    EXPECT_EQ(qAlpha(buoy.pixel(1, 1)), 0);
    EXPECT_EQ(buoy.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(buoy.pixel(0, 0), qRgb(255, 0, 0));
    // 8-bit palette, in a subfolder named with "\".
    const QImage& wreck = markers[1].Bitmap;
    ASSERT_EQ(wreck.size(), QSize(24, 8));
    EXPECT_EQ(markers[1].HotX, 12);
    EXPECT_EQ(markers[1].HotY, 5);
    EXPECT_EQ(qAlpha(wreck.pixel(23, 0)), 0) << "green throughout";
    EXPECT_EQ(wreck.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(wreck.pixel(21, 2), qRgb(255, 0, 0));

    // Counts outside 1..50 leave no markers; so does a count before the version line.
    for (const QByteArray& text : {QByteArray("MarkerFileV1.0A\r\nMarkers,51\r\nMK,1,A,buoy24.bmp\r\n"),
                                   QByteArray("MarkerFileV1.0A\r\nMarkers,0\r\n"),
                                   QByteArray("MarkerFileV1.0A\r\nMarkers,many\r\n"),
                                   QByteArray("Markers,5\r\nMarkerFileV1.0A\r\nMK,1,A,buoy24.bmp\r\n")}) {
        markerFile(text);
        // Filled first, so an empty result shows the loader cleared the earlier contents.
        markers.resize(3);
        EXPECT_TRUE(LoadMarkerFiles(folder, markers, nullptr)) << text.constData();
        EXPECT_TRUE(markers.empty()) << text.constData();
    }
    // Without a version line the call fails, and the markers are still emptied.
    markerFile("Markers,50\r\nMK,1,A,buoy24.bmp\r\n");
    EXPECT_FALSE(LoadMarkerFiles(folder, markers, nullptr)) << "no version line";
    EXPECT_TRUE(markers.empty());

    markers.resize(2);
    // A folder without a marker file fails before the vector is cleared.
    EXPECT_FALSE(LoadMarkerFiles(dir.filePath(QStringLiteral("Nowhere")), markers, nullptr));
    EXPECT_EQ(markers.size(), 2u) << "untouched without a marker file";
}

TEST_F(ChartFiles, ScaleListsAndScrollBars)
{
    const QStringList& chart = MapScales::ChartScaleTexts();
    // Texts below 1:100,000 carry no thousands separator ("1:50000"); from 1:100,000 up they use
    // commas.
    ASSERT_EQ(chart.size(), 17);
    EXPECT_EQ(chart[0], QStringLiteral("1:25"));
    EXPECT_EQ(chart[7], QStringLiteral("1:2500"));
    EXPECT_EQ(chart[12], QStringLiteral("1:50000"));
    EXPECT_EQ(chart[13], QStringLiteral("1:100,000"));
    EXPECT_EQ(chart[16], QStringLiteral("1:10,000,000"));
    const QStringList& world = MapScales::WorldScaleTexts();
    ASSERT_EQ(world.size(), 18);
    EXPECT_EQ(world[14], QStringLiteral("1:200,000"));
    EXPECT_EQ(world[9], QStringLiteral("1:10000"));
    EXPECT_EQ(MapScales::WorldScaleOf(14), 200000);
    // Indexes outside 0 to 17 give 0, not a scale.
    EXPECT_EQ(MapScales::WorldScaleOf(18), 0);
    EXPECT_EQ(MapScales::WorldScaleOf(-1), 0);

    // Each case gives the bounds, the reversal flag and the starting position, followed by the
    // expected Min, Max, Position and Tag. Tag is 1 for a plain bar and -1 for a reversed one, and
    // a reversed bar's range mirrors the plain one (-750..250 against -250..750).
    struct Case { int low, high; bool reversed; int position; int min, max, pos, tag; };
    const Case cases[] = {
        {-500, 500, false, 0, -250, 750, 0, 1},
        {-500, 500, true, 0, -750, 250, 0, -1},
        {-501, 501, false, 900, -251, 751, 751, 1},     // position brought down
        {-100, 100, true, -900, -150, 50, -150, -1},    // and up
        {100, -100, false, 0, 50, 50, 50, 1},           // reversed bounds: an empty range
        {INT_MIN, INT_MAX, false, 0, INT_MIN + INT_MAX / 2, INT_MAX, 0, 1},   // no overflow
    };
    for (const Case& c : cases) {
        TBarRange bar;
        bar.Position = c.position;
        SetBarRange(bar, c.low, c.high, c.reversed);
        EXPECT_EQ(bar.Min, c.min) << c.low << " " << c.high;
        EXPECT_EQ(bar.Max, c.max) << c.low << " " << c.high;
        EXPECT_EQ(bar.Position, c.pos) << c.low << " " << c.high;
        EXPECT_EQ(bar.Tag, c.tag);
    }
    // On a reversed bar, SetBarPos stores the negated position and GetBarPos negates it back: 100
    // is stored as -100.
    TBarRange bar;
    SetBarRange(bar, -500, 500, true);
    SetBarPos(bar, 100);
    EXPECT_EQ(bar.Position, -100);
    EXPECT_EQ(GetBarPos(bar), 100);
    // -2000 negates to 2000, which is clamped to Max 250. INT_MIN, which has no positive value in
    // int, also ends at 250.
    SetBarPos(bar, -2000);
    EXPECT_EQ(bar.Position, 250) << "kept inside the range";
    SetBarPos(bar, INT_MIN);
    EXPECT_EQ(bar.Position, 250);
}

namespace {

// Registered as the main-window host from construction to destruction; only DialogParent returns
// anything, and the other overrides do nothing.
class DialogHost : public TMainWindowHost
{
public:
    explicit DialogHost(QWidget* W) : window(W) { InstallMainWindowHost(this); }
    ~DialogHost() override { InstallMainWindowHost(nullptr); }
    QWidget* DialogParent() override { return window; }
    void HandleVuskKey(uint8_t) override {}
    void ShowAppMessage(const QString&) override {}

private:
    QWidget* window;
};

} // namespace

TEST_F(ChartFiles, SelectChartIniThroughTheFileQuestion)
{
    const QString f = iniFile("[BMPCHART]\r\nCHARTSET=Solent\r\n[Solent]\r\nCHARTS=3\r\nCURCHART=2\r\n"
                              "CHART1=Approach,approach.bmp,2000,1500,600000,5600000,0,0\r\n"
                              "CHART2=\"Inner Basin\",basin.bmp,500,400,601000,5601000,0,0\r\n"
                              "CHART3=Pier,pier.bmp,100,80,612000,5630000,0,0\r\n");
    // Records each file question as one '|'-joined text together with its parent, and answers from
    // fileNames; with no names left, the question counts as cancelled.
    TestSupport::TScriptedShellPrompts prompts;
    QWidget owner;
    QComboBox box;
    box.addItems({QStringLiteral("old")});
    TCharts charts;
    charts.IniFile = QStringLiteral("old.Ini");
    charts.Count = 1;
    charts.CurChart = 1;
    charts.Charts.resize(1);

    // Cancelled: the charts are emptied all the same, the box keeps its items.
    EXPECT_FALSE(SelectChartIni(&owner, dir.path(), &box, charts));
    ASSERT_EQ(prompts.fileQuestions.size(), 1);
    // The question carries mode, title, filter and extension, then a default path of Sonv3Ch.Ini
    // inside the folder given.
    EXPECT_EQ(prompts.fileQuestions[0], QStringLiteral("open|Select Chart INI File To Load|Chart INI files (*.Ini)|Ini|") +
                                    file(QStringLiteral("Sonv3Ch.Ini")));
    EXPECT_EQ(prompts.fileParent, &owner);
    EXPECT_TRUE(charts.IniFile.isEmpty());
    EXPECT_EQ(charts.Count, 0);
    EXPECT_EQ(charts.CurChart, 0);
    EXPECT_TRUE(charts.Charts.empty());
    EXPECT_EQ(box.count(), 1);

    // Chosen, without an owner: asked over the main window; the box lists the file's charts
    // with its current chart selected.
    QWidget mainWindow;
    DialogHost host(&mainWindow);
    prompts.fileNames = {f};
    // With a null owner the question is asked over DialogParent(), that is mainWindow. CURCHART=2
    // is one-based, so the box selects index 1.
    EXPECT_TRUE(SelectChartIni(nullptr, dir.path(), &box, charts));
    EXPECT_EQ(prompts.fileParent, &mainWindow);
    EXPECT_EQ(charts.IniFile, f);
    EXPECT_EQ(charts.Count, 3);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), QStringLiteral("Inner Basin"));
    EXPECT_EQ(box.currentIndex(), 1);

    // A file without a current chart selects nothing.
    prompts.fileNames = {iniFile("[BMPCHART]\r\nCHARTSET=S\r\n[S]\r\nCHARTS=1\r\nCHART1=A,a.bmp,1,1,0,0,0,0\r\n")};
    // An empty folder is accepted. The file has no CURCHART, so CurChart is 0 and no box item is
    // selected.
    EXPECT_TRUE(SelectChartIni(&owner, QString(), &box, charts));
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), -1);

    // The scale box: the chart's seventeen scales, an index past them selects none.
    FillScaleList(&box, 7);
    ASSERT_EQ(box.count(), 17);
    EXPECT_EQ(box.currentText(), QStringLiteral("1:2500"));
    FillScaleList(&box, 17);
    EXPECT_EQ(box.count(), 17);
    EXPECT_EQ(box.currentIndex(), -1);
    FillScaleList(&box, -1);
    EXPECT_EQ(box.currentIndex(), -1);
}
