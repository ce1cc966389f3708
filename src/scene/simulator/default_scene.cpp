/*
 * Writes the simulator's starting scene into a folder: a seabed grid text built from SeabedHeight,
 * box meshes saved as .x files, small BMP dots, and the INI scene text, whose placements also read
 * SeabedHeight so objects sit on the written seabed. WriteIfMissing is the entry point. It stops
 * at once when the scene file exists, writes only absent media, and writes the scene file last.
 */
#include "scene/simulator/default_scene.h"

#include "core/data_folder.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_mesh.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace DefaultScene {

namespace {

// 41 nodes per side, 5 apart, spanning 0 to 200 east and north; Cell must match the 5,5 cell sizes
// in the ENZGRID header.
constexpr int GridCells = 40;
constexpr double Cell = 5.0;

QString num(double v)
{
    // The C locale keeps a point as the decimal sign whatever the user's locale, with two
    // decimals: 3.14159 becomes "3.14".
    return QLocale::c().toString(v, 'f', 2);
}

bool writeText(const QString& File, const QByteArray& Text)
{
    QSaveFile f(File);
    // QSaveFile replaces File only on commit, so a failed or short write leaves no half-written
    // file.
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size() && f.commit();
}

// A box with a colour per face direction (top, sides, bottom), each face wound clockwise seen
// from outside (the front faces of the scene files).
void addBox(TRmMeshBuilder& B, const TD3DVector& Min, const TD3DVector& Max, TRmColour Top, TRmColour Sides)
{
    // Corners 0 to 3 lie on the Min.z plane and 4 to 7 on Max.z, each going (minx,miny),
    // (maxx,miny), (maxx,maxy), (minx,maxy).
    const TD3DVector c[8] = {{Min.x, Min.y, Min.z}, {Max.x, Min.y, Min.z}, {Max.x, Max.y, Min.z}, {Min.x, Max.y, Min.z},
                             {Min.x, Min.y, Max.z}, {Max.x, Min.y, Max.z}, {Max.x, Max.y, Max.z}, {Min.x, Max.y, Max.z}};
    struct TSide
    {
        int v[4];
        TD3DVector n;
        bool top;
    };
    // Each side names four corners and its outward normal; only the +y side takes the Top colour.
    const TSide sides[6] = {{{3, 2, 6, 7}, {0, 1, 0}, true},   {{0, 1, 5, 4}, {0, -1, 0}, false},
                            {{1, 2, 6, 5}, {1, 0, 0}, false},  {{0, 3, 7, 4}, {-1, 0, 0}, false},
                            {{4, 5, 6, 7}, {0, 0, 1}, false},  {{0, 1, 2, 3}, {0, 0, -1}, false}};
    for (const TSide& s : sides) {
        std::vector<TD3DVector> v{c[s.v[0]], c[s.v[1]], c[s.v[2]], c[s.v[3]]};
        // The order flips when its cross product points against the outward normal, so every face
        // has the same winding about its normal. For the top side 3,2,6,7 the cross product is (0,
        // -dx*dz, 0), so corners 2 and 7 swap.
        if (RmDot(RmCross(v[1] - v[0], v[2] - v[0]), s.n) < 0)
            std::swap(v[1], v[3]);
        const std::vector<TD3DVector> n{s.n};
        // One quad: corner count 4, a vertex and normal index per corner (all sharing normal 0),
        // then a closing 0.
        const uint32_t words[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
        std::vector<int> added;
        B.AddFaces(v, n, words, std::size(words), &added);
        for (int f : added)
            B.SetFaceColor(f, s.top ? Top : Sides);
    }
}

bool writeGrid(const QString& File)
{
    QByteArray text = "ENZGRID,5,5\r\n";
    for (int i = 0; i <= GridCells; ++i)
        for (int j = 0; j <= GridCells; ++j) {
            // East-major order: for each easting, all 41 northings.
            const double e = i * Cell, n = j * Cell;
            text += (num(e) + u',' + num(n) + u',' + num(SeabedHeight(e, n)) + QStringLiteral("\r\n")).toLatin1();
        }
    return writeText(File, text);
}

bool writeDot(const QString& File, int Size, QColor Colour, bool Ring)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (Ring) {
        // For the 32-pixel ping this is a 4-pixel line round a circle from 4 to 28.
        p.setPen(QPen(Colour, Size / 8.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(Size / 8.0, Size / 8.0, Size * 0.75, Size * 0.75));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Colour);
        p.drawEllipse(QRectF(1, 1, Size - 2, Size - 2));
    }
    p.end();
    return image.save(File, "BMP");
}

QString sceneText()
{
    // Turns a place and a height above the seabed into "E,N,height". The wreck at (92, 104) sits
    // 0.5 above SeabedHeight there, and the ROV 4 above it at (100, 80).
    const auto at = [](double e, double n, double above) { return num(e) + u',' + num(n) + u',' + num(SeabedHeight(e, n) + above); };
    QString s;
    s += QStringLiteral("; The simulator's own scene: written when missing, edit a copy.\r\n");
    s += QStringLiteral("[MODEL]\r\nMEDIAFILEPATH=Media\\\r\n");
    s += QStringLiteral("MODELITEMS=SEABED,WRECK\r\n");
    s += QStringLiteral("SEABED=seabed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,Seabed,0,0,seabed.ENZ,FALSE,TRUE,50.25,-4.15,9\r\n");
    s += QStringLiteral("SONARSEABED=seabed.ENZ,0,1,1,1,0,0,0,0,1,0,0,0,1,\"Sonar seabed\",0,0,seabed.ENZ,FALSE,TRUE\r\n");
    s += QStringLiteral("WRECK=wreck.x,0,1,1,1,%1,0.6,1,0,0,0,1,Wreck\r\n").arg(at(92, 104, 0.5));
    s += QStringLiteral("VEHICLES=ROV1,SPARE,SHIP1\r\nTRANSPONDERS=TXP1\r\n\r\n");
    s += QStringLiteral("[ROV1]\r\nCLASS=ROV\r\n");
    s += QStringLiteral("BODY=rov.x,0,1,1,1,%1,0,1,0,0,0,1,ROV,0\r\n").arg(at(100, 80, 4));
    s += QStringLiteral("CAMERA1=,0,1,1,1,0,0.8,0.3,0,1,-0.5,0,0.5,1,\"Main Camera\",45,0.05,CAMLIGHT1,0.5,0.5,30,-80\r\n");
    s += QStringLiteral("CAMLIGHT1=,0,1,1,1,0,0,0,0,1,0,0,0,1,Lamp,1,25,40\r\n");
    s += QStringLiteral("SPYCAM1=,0,1,1,1,0,-6,3,0,1,-0.5,0,0.5,1,\"Observer\",45,3\r\n");
    s += QStringLiteral("VEHLIGHT1=,0,1,1,1,0.5,0.8,0,0,1,-1,0,1,1,\"Flood light\",0.8,30,50\r\n");
    s += QStringLiteral("SONAR1=,0,1,1,1,0,0.6,0.6,0,1,0,0,0,1,Sonar,2\r\n");
    s += QStringLiteral("BATHY1=,0,1,1,1,0,0,0.5,0,1,0,0,0,1,Bathy,40\r\n");
    s += QStringLiteral("XPDR1=,0,1,1,1,0,-0.8,0.6,0,1,0,0,0,1,Responder,91,0,\r\n");
    s += QStringLiteral("SPEEDS=1,0.5,30\r\n\r\n");
    s += QStringLiteral("[SPARE]\r\nCLASS=NULL\r\n\r\n");
    s += QStringLiteral("[SHIP1]\r\nCLASS=SHIP\r\n");
    s += QStringLiteral("BODY=ship.x,0,1,1,1,120,40,-1.5,0,1,0,0,0,1,Ship,0\r\n");
    s += QStringLiteral("SONAR1=,0,1,1,1,0,5,-2,0,1,0,0,0,1,\"Hull sonar\",2\r\n");
    s += QStringLiteral("GPS1=,0,1,1,1,0,0,4,0,1,0,0,0,1,GPS,245\r\n");
    s += QStringLiteral("SPEEDS=3,0,10\r\n\r\n");
    s += QStringLiteral("[TXP1]\r\nITEMANCHOR=anchor.x,0,1,1,1,108,96,0.3,0,1,0,0,0,1,Anchor\r\n");
    s += QStringLiteral("XPDR=xpdr.x,0,1,1,1,0,0,3,0,1,0,0,0,1,\"Tethered transponder\",92,1000,ping.bmp\r\n");
    return s;
}

} // namespace

QString Name()
{
    return QStringLiteral("SimV4_3.ini");
}

QString Folder()
{
    return QDir(DataFolder::Path()).filePath(QStringLiteral("Scenes")) + u'/';
}

double SeabedHeight(double East, double North)
{
    // Heights stay between -33.5 and -26.5; at (0, 0) this gives -30 + 0 + 1.5 = -28.5.
    return -30.0 + 2.0 * std::sin(East / 20.0) + 1.5 * std::cos(North / 25.0);
}

bool WriteBox(const QString& File, const TD3DVector& Min, const TD3DVector& Max, TRmColour Top, TRmColour Sides)
{
    TRmMeshBuilder b;
    addBox(b, Min, Max, Top, Sides);
    return XMeshIO::Save(b, File);
}

bool WriteIfMissing(const QString& Folder)
{
    const QDir scenes(Folder);
    // An existing scene file ends the call with success, even if some media are absent.
    if (QFileInfo::exists(scenes.filePath(Name())))
        return true;
    if (!scenes.mkpath(QStringLiteral("Media")))
        return false;
    const QDir media(scenes.filePath(QStringLiteral("Media")));
    const auto missing = [&](const char* name) { return !QFileInfo::exists(media.filePath(QLatin1String(name))); };
    const auto file = [&](const char* name) { return media.filePath(QLatin1String(name)); };
    bool ok = true;
    // Each write runs only while ok holds. After the first failure the rest, the scene file
    // included, are skipped, so a later call tries again.
    if (missing("seabed.ENZ"))
        ok = ok && writeGrid(file("seabed.ENZ"));
    if (missing("rov.x"))
        ok = ok && WriteBox(file("rov.x"), {-0.75f, -0.5f, -1.0f}, {0.75f, 0.5f, 1.0f}, RmColourRGB(1, 0.85f, 0.1f),
                            RmColourRGB(0.9f, 0.6f, 0.1f));
    if (missing("ship.x"))
        ok = ok && WriteBox(file("ship.x"), {-3, -2, -10}, {3, 1, 10}, RmColourRGB(0.8f, 0.8f, 0.8f),
                            RmColourRGB(0.5f, 0.1f, 0.1f));
    if (missing("wreck.x"))
        ok = ok && WriteBox(file("wreck.x"), {-2, -1.5f, -5}, {2, 1.5f, 5}, RmColourRGB(0.45f, 0.3f, 0.2f),
                            RmColourRGB(0.35f, 0.25f, 0.2f));
    if (missing("anchor.x"))
        ok = ok && WriteBox(file("anchor.x"), {-0.5f, -0.3f, -0.5f}, {0.5f, 0.3f, 0.5f}, RmColourRGB(0.3f, 0.3f, 0.3f),
                            RmColourRGB(0.25f, 0.25f, 0.25f));
    if (missing("xpdr.x"))
        ok = ok && WriteBox(file("xpdr.x"), {-0.15f, -0.5f, -0.15f}, {0.15f, 0.5f, 0.15f}, RmColourRGB(1, 0.5f, 0),
                            RmColourRGB(1, 0.4f, 0));
    if (missing("ping.bmp"))
        ok = ok && writeDot(file("ping.bmp"), 32, QColor(80, 220, 255), true);
    for (int k = 0; k < 10; ++k) {
        const QString name = QStringLiteral("particle%1.bmp").arg(k);
        if (!QFileInfo::exists(media.filePath(name))) {
            // Greys run from 120 for particle0 to 228 for particle9, with blue 20 lower.
            const int grey = 120 + 12 * k;
            ok = ok && writeDot(media.filePath(name), 8, QColor(grey, grey, grey - 20), false);
        }
    }
    // The scene file last: its presence says the rest is there.
    return ok && writeText(scenes.filePath(Name()), sceneText().toLatin1());
}

} // namespace DefaultScene
