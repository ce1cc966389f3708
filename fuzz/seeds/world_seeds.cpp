// Writes the seed inputs of the 3-D world's targets: the scenes, seabed grid and pictures the
// program ships (written by its own writers into a fresh data folder), the test settings, and
// hand-made damage of each kind an operator's editing leaves.
//   world_seeds <fuzz/corpus folder>

#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/files/chart_registry.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/simulator/default_scene.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

// The corpus root from the command line. write() puts each seed at corpus/<target>/<name>, so main
// must set this before any seed function runs.
QString corpus;
// Counts each failed read, write, picture encoding, chart list export and each edit that matched
// nothing. Writing carries on after a failure, and main returns 1 if the count is not zero.
int failures = 0;

// Creates the target's folder if it is missing and replaces any file of that name. A short write
// counts as a failure, just as a failed open does.
void write(const QString& Target, const QString& Name, const QByteArray& Bytes)
{
    const QString dir = QDir(corpus).filePath(Target);
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(Name));
    // Truncate means rerunning over an existing corpus leaves no tail of a longer, earlier seed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(dir), qPrintable(Name));
        ++failures;
    }
}

// Returns the whole file, or an empty array after counting a failure. Callers then go on to build
// and write seeds from empty bytes instead of stopping.
QByteArray read(const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(File));
        ++failures;
        return {};
    }
    return f.readAll();
}

// A 16-bit length and the bytes.
QByteArray chunk(const QByteArray& Bytes)
{
    // Inputs longer than 65535 bytes are cut, so the two-byte prefix always matches what follows:
    // 70000 bytes give n = 65535 and a prefix of FF FF.
    const int n = std::min<int>(int(Bytes.size()), 0xFFFF);
    // Low byte first: a length of 300 (0x012C) is written as 2C, then 01, then the 300 bytes. An
    // empty input gives just two zero bytes.
    return QByteArray(1, char(n & 0xFF)) + char(n >> 8) + Bytes.left(n);
}

// Encodes Image in the named format into memory. On failure it counts one and returns whatever the
// buffer holds, which may be nothing.
QByteArray picture(const QImage& Image, const char* Format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    if (!Image.save(&b, Format)) {
        std::fprintf(stderr, "cannot make a %s picture\n", Format);
        ++failures;
    }
    return bytes;
}

// Overwrites Bytes bytes of B from At, least significant first, so B must already be that long.
// For example, V = 30000 (0x7530) over 4 bytes gives 30 75 00 00.
void putLE(QByteArray& B, int At, uint32_t V, int Bytes)
{
    for (int k = 0; k < Bytes; ++k)
        B[At + k] = char((V >> (8 * k)) & 0xFF);
}

// Always four bytes, most significant first: 30000 gives 00 00 75 30, the byte order of the PNG
// header's width and height.
void putBE(QByteArray& B, int At, uint32_t V)
{
    for (int k = 0; k < 4; ++k)
        B[At + k] = char((V >> (8 * (3 - k))) & 0xFF);
}

// The scene with each of Edits ("FROM" -> "TO") made.
QByteArray edited(QByteArray Text, const std::vector<std::pair<QByteArray, QByteArray>>& Edits)
{
    // Edits run in order on the already-edited text, so a later FROM can match text an earlier TO
    // inserted. Each FROM is replaced wherever it occurs.
    for (const auto& [from, to] : Edits) {
        // A FROM the shipped scene no longer contains is reported and counted. The seed is still
        // written, just without that edit.
        if (!Text.contains(from)) {
            std::fprintf(stderr, "seed edit \"%s\" finds nothing\n", from.constData());
            ++failures;
        }
        Text.replace(from, to);
    }
    return Text;
}

// Each scene_file seed is a chunk of settings text followed by the scene text. Most seeds use an
// empty chunk. The variants are the shipped scene changed by string replacement, plus a few scenes
// written out in full.
void sceneSeeds(const QByteArray& Scene, const QByteArray& TestSettings)
{
    const QString t = QStringLiteral("scene_file");
    write(t, QStringLiteral("shipped"), chunk({}) + Scene);
    write(t, QStringLiteral("shipped_test_settings"), chunk(TestSettings) + Scene);
    // Settings in REGEDIT4 export form, with hex and dword values and an ini folder of /dev/
    // holding a file named zero.
    const QByteArray wild = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Simulator]\r\n"
                            "\"LightIntensity\"=hex:00,00,00,00,00,00,F8,7F\r\n\"FogColour\"=dword:FFFFFFFF\r\n"
                            "\"FogStart\"=hex:00,00,00,00,00,00,F0,7F\r\n\"FogEnd\"=hex:FF,FF,FF,FF,FF,FF,EF,FF\r\n"
                            "\"NParticles\"=dword:7FFFFFFF\r\n\"ParticlesEnabled\"=hex:01\r\n"
                            "\"IniFilePath\"=\"/dev/\"\r\n\"IniFileName\"=\"zero\"\r\n";
    write(t, QStringLiteral("wild_settings"), chunk(wild) + Scene);
    // Adds a second wreck with a nan field and lists it beside an item with no definition. Also
    // sets a speed of 1e999, a speed and a responder number one past the int and unsigned ranges,
    // huge observer values, and a lamp line one field shorter.
    write(t, QStringLiteral("bad_numbers"),
          chunk({}) + edited(Scene, {{"Wreck\r\n", "Wreck\r\nWRECK2=wreck.x,0,1,1,1,nan,0,1,0,0,0,1,W2\r\n"},
                                     {"MODELITEMS=SEABED,WRECK", "MODELITEMS=SEABED,WRECK,WRECK2,MISSING"},
                                     {"SPEEDS=1,0.5,30", "SPEEDS=1e999,0.5,2147483648"},
                                     {"Responder,91", "Responder,4294967296"},
                                     {"\"Observer\",45,3", "\"Observer\",1e38,3e39"},
                                     {"Lamp,1,25,40", "Lamp,inf,25"}}));
    // Puts one line per instrument kind ahead of SPEEDS, keeping SPEEDS itself. Adds targets
    // naming an existing and an absent item, an SBL line after GPS, and the SBLITEMS section it
    // names before [TXP1].
    write(t, QStringLiteral("instruments"),
          chunk({}) + edited(Scene, {{"SPEEDS=1,0.5,30",
                                      "COMPASS1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Compass,30\r\n"
                                      "SIDESCAN1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Sidescan,31\r\n"
                                      "PROFILER1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Profiler,32\r\n"
                                      "SUBPROF1=,0,1,1,1,0,0,0,0,1,0,0,0,1,\"Sub-bottom\",33\r\n"
                                      "HOMINGSONAR1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Homing,34\r\n"
                                      "DOPPLER1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Doppler,35\r\n"
                                      "TARGET1=WRECK\r\nTARGET2=NOSUCH\r\n"
                                      "AUTOSURVEY=1,2,3,4,5,6,7,8,1,0.5,1\r\nSPEEDS=1,0.5,30"},
                                     {"GPS,245", "GPS,245\r\nSBL1=,0,1,1,1,0,0,-3,0,1,0,0,0,1,SBL,60,SBLITEMS,2"},
                                     {"[TXP1]", "[SBLITEMS]\r\nITEMS=H1,H2\r\nH1=xpdr.x,0,1,1,1,3,0,0,0,1,0,0,0,1,H1\r\n"
                                                "H2=,0,1,1,1,-3,0,0,0,1,0,0,0,1,H2\r\n\r\n[TXP1]"}}));
    // Drops SEABED from the item list and adds a .SRF surface item in its place.
    write(t, QStringLiteral("no_seabed"),
          chunk({}) + edited(Scene, {{"MODELITEMS=SEABED,WRECK", "MODELITEMS=WRECK,surface"},
                                     {"Wreck\r\n", "Wreck\r\nsurface=surface.SRF,0,1,1,1,0,0,0,0,1,0,0,0,1,Surface\r\n"}}));
    // Points the wreck's model at the seabed grid file and the seabed at a grid that does not
    // exist, with its two flags swapped.
    write(t, QStringLiteral("grid_as_mesh"),
          chunk({}) + edited(Scene, {{"WRECK=wreck.x", "WRECK=seabed.ENZ"},
                                     {"seabed.ENZ,FALSE,TRUE,50.25", "nosuch.ENZ,TRUE,FALSE,50.25"}}));
    // Written in full, not edited. It has quoted names and spaces in lists, empty and repeated
    // entries, a section name in two letter cases, a repeated section, a vehicle section with no
    // body, and list keys inside later vehicle sections.
    write(t, QStringLiteral("lists_and_quotes"),
          chunk({}) + "[model]\r\nmediafilepath=\"Media\\\"\r\nMODELITEMS=\"SEABED\" , WRECK,,WRECK\r\n"
          "seabed=\"seabed.ENZ\",0,1,1,1,0,0,0,0,1,0,0,0,1,Seabed,0,0,seabed.ENZ,FALSE,TRUE,95,-200,300\r\n"
          "WRECK=wreck.x,0,1,1,1,1,1,1,0,0,0,0,0,0,Wreck\r\n[MODEL]\r\nVEHICLES=A,A,B,,C\r\n"
          "[A]\r\nCLASS=rov\r\nBODY=rov.x,0,1,1,1,0,0,0,0,1,0,0,0,1,A,0\r\nCAMERA1=,0,1,1,1,0,0,0,0,1,0,0,0,1,C\r\n"
          "[B]\r\nCLASS=SHIP\r\n[C]\r\nCLASS=SHIP\r\nBODY=ship.x\r\n[A]\r\nCLASS=SHIP\r\n"
          "VEHICLES=ignored\r\nTRANSPONDERS=T,T\r\n[T]\r\nITEMANCHOR=anchor.x,0,1,1,1,0,0,0,0,1,0,0,0,1,Anchor\r\n");
    // 200 items, W0 to W199, each defined on its own line with a different sixth field.
    QByteArray many = "[MODEL]\r\nMEDIAFILEPATH=Media\\\r\nMODELITEMS=";
    // A comma goes only between names: k=0 adds "W0", k=1 adds ",W1".
    for (int k = 0; k < 200; ++k)
        many += (k ? "," : "") + QByteArray("W") + QByteArray::number(k);
    many += "\r\n";
    for (int k = 0; k < 200; ++k)
        many += "W" + QByteArray::number(k) + "=,0,1,1,1," + QByteArray::number(k) + ",0,0,0,1,0,0,0,1,W\r\n";
    write(t, QStringLiteral("many_items"), chunk({}) + many);
    // Just the two zero length bytes: no settings and no scene.
    write(t, QStringLiteral("empty"), chunk({}));
    // The explicit length of 18 keeps the embedded zero byte and the text after it.
    write(t, QStringLiteral("binary"), chunk({}) + QByteArray("[MODEL]\0VEHICLES=A", 18));
}

// nav_world seeds have no settings chunk; each input is the scene text alone.
void navWorldSeeds(const QByteArray& Scene)
{
    const QString t = QStringLiteral("nav_world");
    write(t, QStringLiteral("shipped"), Scene);
    // Turns the chart view's last flag from 1 to 0 and gives the chart item a model file.
    write(t, QStringLiteral("angled_observer"),
          edited(Scene, {{"\"Chart View\",0,0,,1,0.5,0,0,1", "\"Chart View\",0,0,,1,0.5,0,0,0"},
                         {"BMPCHART=,1,", "BMPCHART=navship.x,1,"}}));
    // Vehicle bodies at ±3e38, at 1e30 with a nan, and at 1e37, and one class text changed from
    // Vehicle to Ship.
    write(t, QStringLiteral("far_and_odd"),
          edited(Scene, {{"BODY=navship.x,0,1,1,1,0,0,2", "BODY=navship.x,0,1,1,1,3e38,-3e38,2"},
                         {"BODY=navrov.x,0,1,1,1,0,0,2", "BODY=navrov.x,0,1,1,1,1e30,0,nan"},
                         {"BODY=,0,1,1,1,0,0,1000", "BODY=,0,1,1,1,0,0,1e37"},
                         {"Vehicle,0", "Ship,0"}}));
    // Repeats vehicles and lists one with no section. Adds items differing only in case plus
    // SEABED, sets a chart field one past the int range, and gives a class in lower case.
    write(t, QStringLiteral("classes_and_tags"),
          edited(Scene, {{"VEHICLES=OBSERVER,SHIP,VEHICLE", "VEHICLES=VEHICLE,SHIP,OBSERVER,SHIP,NONE"},
                         {"MODELITEMS=BMPCHART", "MODELITEMS=BMPCHART,bmpchart,SEABED"},
                         {"BMPCHART=,1,", "BMPCHART=,2147483648,"},
                         {"CLASS=ROV", "CLASS=observer"}}));
}

// The shipped seabed grid plus hand-written grids made of ENZGRID or SURFACE header lines and
// comma-separated point lines.
void gridSeeds(const QByteArray& Grid)
{
    const QString t = QStringLiteral("terrain_grid");
    write(t, QStringLiteral("shipped_seabed"), Grid);
    // Blank lines, extra fields, leading spaces, a large depth, and a second header after the
    // points.
    write(t, QStringLiteral("gaps_and_extra_fields"),
          "ENZGRID,10,5\r\n0,0,-1\r\n20,0,-3\r\n\r\n10,5,-2,x\r\n  0,10,-1\r\n20,10,99999\r\n30,10,-4,7\r\n"
          "ENZGRID,10,5\r\n");
    write(t, QStringLiteral("surface"),
          "SURFACE,0,100,0,50\r\nSURFACE,-10,10,-10,10,extra\r\nPOINT,1,2\r\n\r\nSURFACE,5,5,5,5\r\n");
    write(t, QStringLiteral("numbers_out_of_range"),
          "ENZGRID,1e-300,1\r\n0,0,1e300\r\n1e-290,1,-1e300\r\nSURFACE,1e300,-1e300,3e38,-3e38\r\n");
    // Only two points, at 0,0 and at 3999,3999, with nothing between them.
    write(t, QStringLiteral("sparse_corners"), "ENZGRID,1,1\r\n0,0,-5\r\n3999,3999,-9\r\n");
    // A nan depth and a 1e999 depth, which a double cannot hold.
    write(t, QStringLiteral("not_numbers"), "ENZGRID,5,5\r\n0,0,nan\r\n5,5,1e999\r\n");
}

// A chart list as the job's settings keep it, written by the program's own writer.
QByteArray chartList(const std::vector<TRegChartRec>& Charts)
{
    // The list is written into an in-memory hive, exported as REGEDIT4 text to a temporary file
    // and read back. The seed therefore holds exactly the program's own export.
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    TRegCharts list;
    list.ChartPath = QStringLiteral("%CHARTS%");
    list.ChartIni = QStringLiteral("Charts.ini");
    // With no charts, the current chart name is left empty.
    list.CurrentChart = Charts.empty() ? QString() : Charts.front().Name;
    list.ShowChart = true;
    list.Charts = Charts;
    const QString key = ChartsKeyOf(reg.RegPath(), QStringLiteral("NavV4\\NavJobs\\Harbour Survey"));
    // The folder and its file are removed when dir goes out of scope, which happens after read()
    // at the return.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("charts.reg"));
    if (!WriteChartRegistry(reg.RootKey(), key, list, nullptr, &hive) || !ExportRegEdit4(reg.RootKey(), key, file, &hive)) {
        std::fprintf(stderr, "cannot write a chart list\n");
        ++failures;
    }
    return read(file);
}

// Every record from here shares the same ellipsoid and origin, so seeds differ only in name, file
// and size unless these fields are changed afterwards.
TRegChartRec chart(const QString& Name, const QString& File, double W, double H)
{
    TRegChartRec r;
    r.Name = Name;
    r.BmpPath = QStringLiteral("%CHARTS%/") + File;
    r.SizeX = W;
    r.SizeY = H;
    r.Ellipsoid = 9;
    r.Origin.Easting = 500000;
    r.Origin.Northing = 6000000;
    r.Origin.Zone = 30;
    r.Origin.Band = 'U';
    return r;
}

// Each chart_picture seed is a leading byte, a chunk holding the chart picture, a chunk holding a
// mark picture (empty unless one is replaced), then the exported chart list.
void pictureSeeds(const QString& Marks)
{
    const QString t = QStringLiteral("chart_picture");
    // The charts of the window's tests: a colour per quadrant.
    QImage quadrants(64, 32, QImage::Format_RGB32);
    // Top half red then green, bottom half blue then yellow, each half split at x = 32.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            quadrants.setPixel(x, y, y < 16 ? (x < 32 ? qRgb(220, 30, 30) : qRgb(30, 200, 40))
                                            : (x < 32 ? qRgb(40, 60, 220) : qRgb(240, 220, 30)));
    // Also the base that the damaged headers below are cut from.
    const QByteArray bmp = picture(quadrants, "BMP");
    const QByteArray harbour = chartList({chart(QStringLiteral("Harbour"), QStringLiteral("chart.bmp"), 2000, 1000)});
    // Every seed except the mark seeds starts with this byte, 7; the mark seeds put their loop
    // index there.
    const QByteArray none(1, char(7));
    write(t, QStringLiteral("harbour_bmp"), none + chunk(bmp) + chunk({}) + harbour);
    write(t, QStringLiteral("harbour_png_jpg_tif"),
          none + chunk(picture(quadrants, "PNG"))
              + chunk({}) + chartList({chart(QStringLiteral("Png"), QStringLiteral("chart.png"), 2000, 1000),
                                       chart(QStringLiteral("Jpg"), QStringLiteral("chart.jpg"), 500, 900),
                                       chart(QStringLiteral("Tif"), QStringLiteral("chart.tif"), 1, 1e6)}));
    // The same quadrants as an 8-bit palette BMP.
    write(t, QStringLiteral("harbour_indexed"),
          none + chunk(picture(quadrants.convertToFormat(QImage::Format_Indexed8), "BMP")) + chunk({}) + harbour);
    write(t, QStringLiteral("harbour_jpeg"), none + chunk(picture(quadrants, "JPG")) + chunk({})
                                                 + chartList({chart(QStringLiteral("J"), QStringLiteral("chart.jpg"), 2000, 1000)}));

    // 30000 x 30000 pixels claimed by a few bytes, in three formats.
    QByteArray bigBmp = bmp.left(54);
    // Keeps only the 54-byte BMP header and sets the file size to 54 + 2,700,000,000 =
    // 2,700,000,054, which still fits in 32 bits. Offsets 18 and 22 then get width and height, and
    // 64 filler bytes replace the pixels.
    putLE(bigBmp, 2, 54 + 30000u * 30000u * 3, 4);
    putLE(bigBmp, 18, 30000, 4);
    putLE(bigBmp, 22, 30000, 4);
    write(t, QStringLiteral("claimed_30000_bmp"), none + chunk(bigBmp + QByteArray(64, '\x55')) + chunk({}) + harbour);
    QByteArray bigPng = picture(quadrants, "PNG");
    // Bytes 16 and 20 are the PNG header's width and height. At most the first 200 bytes of the
    // file are kept afterwards.
    putBE(bigPng, 16, 30000);
    putBE(bigPng, 20, 30000);
    write(t, QStringLiteral("claimed_30000_png"), none + chunk(bigPng.left(200)) + chunk({})
                                                      + chartList({chart(QStringLiteral("P"), QStringLiteral("chart.png"), 2000, 1000)}));
    QByteArray bigGrey = bmp.left(54);
    putLE(bigGrey, 18, 30000, 4);
    // A negative height marks a top-down BMP, stored here as its 32-bit two's complement. Offset
    // 28, bits per pixel, becomes 8, and no palette or pixels follow the header.
    putLE(bigGrey, 22, uint32_t(-30000), 4);
    putLE(bigGrey, 28, 8, 2);
    write(t, QStringLiteral("claimed_30000_top_down_indexed"), none + chunk(bigGrey) + chunk({}) + harbour);

    // Sizes and places the settings file may hold.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A usable size, but an easting of 1e308 and a nan northing.
    TRegChartRec noGeog = chart(QStringLiteral("Z"), QStringLiteral("chart.bmp"), 2000, 1000);
    noGeog.Origin.Easting = 1e308;
    noGeog.Origin.Northing = -nan;
    // Widths and heights that are nan, infinite, zero, negative and huge, plus a picture that does
    // not exist. The empty file name leaves just the %CHARTS%/ folder as the path.
    write(t, QStringLiteral("sizes_and_places"),
          none + chunk(bmp) + chunk({})
              + chartList({chart(QStringLiteral("Nan"), QStringLiteral("chart.bmp"), nan, 1000),
                           chart(QStringLiteral("Inf"), QStringLiteral("chart.bmp"), inf, inf),
                           chart(QStringLiteral("Zero"), QStringLiteral("chart.bmp"), 0, 1000),
                           chart(QStringLiteral("Negative"), QStringLiteral("chart.bmp"), -2000, -1000),
                           chart(QStringLiteral("Huge"), QStringLiteral("chart.bmp"), 1e308, 3e38), noGeog,
                           chart(QStringLiteral("Missing"), QStringLiteral("nosuch.bmp"), 2000, 1000),
                           chart(QStringLiteral("Folder"), QString(), 2000, 1000)}));

    // The trail and mark pictures, each replaced once: the shipped one of another, one too large
    // to be a sprite, and text.
    const QStringList names = NavWorldAssets::MarkPictures();
    // Seed k puts k in its leading byte and uses as its mark the shipped file of the next name,
    // wrapping from the last back to the first. Where those indexes exist, seed 1 gets the
    // oversized BMP header instead and seed 4 plain text.
    for (int k = 0; k < names.size(); ++k) {
        const QByteArray mark = read(QDir(Marks).filePath(names[(k + 1) % names.size()]));
        QByteArray bytes;
        if (k == 1)
            bytes = bigBmp;
        else if (k == 4)
            bytes = "not a picture";
        else
            bytes = mark;
        write(t, QStringLiteral("mark_%1").arg(k), QByteArray(1, char(k)) + chunk(bmp) + chunk(bytes) + harbour);
    }
}

} // namespace

// Needs exactly the corpus folder. Exits 2 on wrong usage and 1 if the shipped scenes cannot be
// written; otherwise returns 1 if any seed failed and 0 if none did.
int main(int argc, char** argv)
{
    // Set before the application is made, so it can start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz/corpus folder>\n", argv[0]);
        return 2;
    }
    corpus = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir data;
    // Points the data home at a fresh, empty folder before any data folder is asked for, so the
    // writers below create the shipped files there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString scenes = DefaultScene::Folder();
    if (!DefaultScene::WriteIfMissing(scenes) || !NavWorldAssets::WriteSceneIfMissing(scenes)
        || !NavWorldAssets::WriteMarksIfMissing(NavWorldAssets::MarksFolder())) {
        std::fprintf(stderr, "cannot write the shipped scenes\n");
        return 1;
    }
    // The test data folder is a macro that the build must define.
    const QString testData = QStringLiteral(VELKOR_SCENE_TEST_DATA);
    // A failed read gives empty bytes, so these seeds are still written but the run ends with 1.
    sceneSeeds(read(scenes + DefaultScene::Name()), read(QDir(testData).filePath(QStringLiteral("simulator_settings.reg"))));
    navWorldSeeds(read(scenes + NavWorldAssets::SceneName()));
    gridSeeds(read(scenes + QStringLiteral("Media/seabed.ENZ")));
    pictureSeeds(NavWorldAssets::MarksFolder());
    return failures == 0 ? 0 : 1;
}
