// velkor_chart_grab <folder> <png> [--scale <denominator>] [--size <width>x<height>] [--grid]
//
// What an operator brings for the 2-D chart, taken as the positioning window takes it, on the
// settings hive $VELKOR_HIVE: the folder's chart INI file ("Sonv3Ch.Ini", found without regard to
// case) is imported into the chart list of the job "Chart" (bitmaps named relative to the
// file's "CHARTPATH", or to the folder without one); every "*.txt" point file of the folder
// becomes a reference feature set; "MarkerFiles.Ini" of the folder's "Markers" folder (else of
// the folder itself) gives the markers. The file's current chart (else the first) is loaded and
// shown at the scale given (else the list's "MapScaleIdx", 1:2000 by default) in an offscreen
// chart control of 800 x 600, whose picture is saved to <png>. Prints what it did; exit 0, 1 when
// a step fails (saying which), 2 for a wrong command line.

#include "core/registry_ctrl.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "positioning/chart_2d/chart_track.h"
#include "positioning/files/chart_ini.h"
#include "positioning/files/chart_registry.h"
#include "positioning/files/map_scales.h"
#include "positioning/files/marker_files.h"
#include "positioning/files/point_file.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

const QString RegPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
const QString JobKey = QStringLiteral("NavV4\\NavJobs\\Chart");

int fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "velkor_chart_grab: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return 1;
}

QString fileIn(const QDir& dir, const QString& name)
{
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

QString slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The bitmap of an imported chart: as named when absolute, else in the file's chart folder
// (itself relative to the file's folder), else beside the file.
QString bitmapOf(const QString& IniFile, const QString& ChartPath, const QString& FileName)
{
    const QString name = slashes(FileName);
    if (QDir::isAbsolutePath(name))
        return name;
    QDir base = QFileInfo(IniFile).absoluteDir();
    if (!ChartPath.trimmed().isEmpty())
        base = QDir(base.absoluteFilePath(slashes(ChartPath.trimmed())));
    return QDir::cleanPath(base.absoluteFilePath(name));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    double scale = 0;
    QSize size(800, 600);
    bool grid = false;
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--grid")) {
            grid = true;
        } else if (a == QLatin1String("--scale") && i + 1 < args.size()) {
            scale = args[++i].toDouble();
        } else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            const auto m = QRegularExpression(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$")).match(args[++i]);
            size = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
        } else if (!a.startsWith(QLatin1Char('-'))) {
            plain << a;
        } else {
            plain.clear();
            break;
        }
    }
    if (plain.size() != 2 || size.width() < 1 || size.height() < 1 || scale < 0) {
        std::fprintf(stderr, "usage: velkor_chart_grab <folder> <png> [--scale <denominator>] "
                             "[--size <width>x<height>] [--grid]\n");
        return 2;
    }
    const QDir folder(plain[0]);
    const QString png = QFileInfo(plain[1]).absoluteFilePath();

    Registry::RegHive hive;
    Registry::HiveFile hiveFile(hive);
    const QString hivePath = Registry::HiveFile::defaultPath(QStringLiteral("Velkor"));
    if (!hiveFile.open(hivePath) || hiveFile.mode() != Registry::HiveFile::Mode::Saving)
        return fail("the settings hive cannot be written", hivePath);
    TRegistryCtrl store(nullptr, &hive);
    store.SetRegPath(RegPath);
    const QString chartsKey = ChartsKeyOf(RegPath, JobKey);

    // The chart INI into the job's chart list.
    const QString ini = fileIn(folder, QStringLiteral("Sonv3Ch.Ini"));
    if (ini.isEmpty())
        return fail("no chart INI file in", folder.absolutePath());
    QStringList names, status;
    TCharts imported;
    ImportChartIni(ini, names, imported, &status);
    for (const QString& s : status)
        std::printf("chart INI: %s\n", qPrintable(s));
    if (imported.Charts.empty())
        return fail("the chart INI file lists no chart", ini);
    TRegCharts list;
    list.ChartPath = imported.ChartPath;
    list.ChartIni = QFileInfo(ini).absoluteFilePath();
    list.ShowChart = true;
    list.ShowGrid = grid;
    for (const TChart& c : imported.Charts) {
        TRegChartRec r;
        r.Name = c.Name;
        r.BmpPath = bitmapOf(ini, imported.ChartPath, c.FileName);
        r.SizeX = c.SizeX;
        r.SizeY = c.SizeY;
        r.Ellipsoid = c.Ellipsoid;
        r.Geog = c.Geog;
        r.Origin = c.Origin;
        r.HaveGeogs = c.HaveGeogs;
        list.Charts.push_back(r);
    }
    const int current = imported.CurChart >= 1 && size_t(imported.CurChart) <= list.Charts.size() ? imported.CurChart - 1 : 0;
    list.CurrentChart = list.Charts[size_t(current)].Name;
    status.clear();
    if (!WriteChartRegistry(RootKeyOf(rpCurrentUser), chartsKey, list, &status, &hive))
        return fail("the chart list was not written", status.join(QStringLiteral("; ")));

    // The chart control on that list.
    TChartTrack track;
    track.resize(size);
    track.show();
    TChartView& view = track.View();
    view.ChartRoot = &store;
    view.ChartKey = chartsKey;
    view.SetClientSize(size.width(), size.height());

    TNavPointRecArray sets;
    const uint8_t ellipsoid = list.Charts[size_t(current)].Ellipsoid;
    for (const QString& f : folder.entryList({QStringLiteral("*.txt"), QStringLiteral("*.TXT")}, QDir::Files, QDir::Name)) {
        TNAVPointRec set;
        if (!ReadPointFile(folder.filePath(f), ellipsoid, set))
            return fail("not a point file", folder.filePath(f));
        set.Visible = true;
        std::printf("point file %s: %d points\n", qPrintable(f), int(set.Points.size()));
        sets.push_back(std::move(set));
    }
    view.RefFeatures = &sets;

    const QDir markers(folder.filePath(QStringLiteral("Markers")));
    status.clear();
    if (LoadMarkerFiles(markers.exists() ? markers.absolutePath() : folder.absolutePath(), view.Markers, &status))
        std::printf("markers: %d\n", int(view.Markers.size()));
    for (const QString& s : status)
        std::printf("markers: %s\n", qPrintable(s));

    const QString chart = view.GetCurrentChart();
    if (!view.LoadChart(chart))
        return fail("the chart did not load", view.Status());
    if (scale <= 0) {
        const int idx = store.ReadInteger(chartsKey, QStringLiteral("MapScaleIdx"), 6);
        scale = MapScales::ChartScales[size_t(idx >= 0 && size_t(idx) < MapScales::ChartScales.size() ? idx : 6)];
    }
    view.SetScale(scale);
    std::printf("chart %s: %dx%d pixels, %g x %g m; scale 1:%g (index %d), zoom %g, view from %.3f E %.3f N\n",
                qPrintable(chart), view.BitmapWidth, view.BitmapHeight, double(view.ChartSizeX), double(view.ChartSizeY),
                view.Scale, view.ScaleIndex, view.Zoom, view.ViewLeftE, view.ViewBottomN);

    const QImage picture = track.grab().toImage();
    if (picture.isNull() || !picture.save(png, "PNG"))
        return fail("the picture was not saved", png);
    if (!hiveFile.close())
        return fail("the settings hive was not saved", hivePath);
    std::printf("%s\n", qPrintable(png));
    return 0;
}
