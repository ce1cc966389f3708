/*
 * Writes the chart world's default files into the data folder when they are absent: the scene INI,
 * the two box meshes it names, and the sprite pictures of the trails and marks. Each writer checks
 * each file first and leaves any that exist, so edited copies survive. Pictures are painted into
 * BMPs. The scene text goes through QSaveFile and is written after its meshes, so its presence
 * marks a complete set.
 */
#include "scene/chart_3d_world/nav_world_assets.h"

#include "core/data_folder.h"
#include "scene/simulator/default_scene.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace NavWorldAssets {

namespace {

// Black is transparent in a sprite.
bool writeSprite(const QString& File, int Size, QColor Colour, bool Ring, bool Cross)
{
    // RGB32 has no alpha, so the background is solid black; the renderer turns pure black texels
    // transparent for decals with transparency on, which makes the area round the ring or dot
    // see-through.
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (Ring) {
        // Ring: a pen a tenth of Size wide on a circle inset a tenth on each side; for Size 64 the
        // pen is 6.4 px and the circle runs from 6.4 to 57.6 px.
        p.setPen(QPen(Colour, Size / 10.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(Size / 10.0, Size / 10.0, Size * 0.8, Size * 0.8));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Colour);
        // Dot: a filled disc half of Size across, centred; for Size 32 it spans 8 to 24 px.
        p.drawEllipse(QRectF(Size / 4.0, Size / 4.0, Size / 2.0, Size / 2.0));
    }
    if (Cross) {
        // The cross arms run through the centre from a quarter to three quarters of Size, a
        // sixteenth of Size thick (4 px at 64).
        p.setPen(QPen(Colour, Size / 16.0));
        p.drawLine(QPointF(Size / 2.0, Size * 0.25), QPointF(Size / 2.0, Size * 0.75));
        p.drawLine(QPointF(Size * 0.25, Size / 2.0), QPointF(Size * 0.75, Size / 2.0));
    }
    p.end();
    return image.save(File, "BMP");
}

QString sceneText()
{
    QString s;
    // Lines end in CR LF, and the text is converted to Latin-1 before writing, so only Latin-1
    // characters belong here.
    s += QStringLiteral("; The chart world's own scene: written when missing, edit a copy.\r\n");
    s += QStringLiteral("[MODEL]\r\nMEDIAFILEPATH=Media\\\r\n");
    // The chart names no mesh: its picture comes from the job.
    s += QStringLiteral("MODELITEMS=BMPCHART\r\n");
    s += QStringLiteral("BMPCHART=,1,1,1,1,0,0,0,0,1,0,0,0,1,Chart\r\n");
    s += QStringLiteral("VEHICLES=OBSERVER,SHIP,VEHICLE\r\n\r\n");
    s += QStringLiteral("[OBSERVER]\r\nCLASS=OBSERVER\r\n");
    s += QStringLiteral("BODY=,0,1,1,1,0,0,1000,0,1,0,0,0,1,Observer,0\r\n");
    // Straight down, north (the observer's forward axis) up the picture, orthographic.
    s += QStringLiteral("CAMERA1=,0,1,1,1,0,0,0,0,0,-1,0,1,0,\"Chart View\",0,0,,1,0.5,0,0,1\r\n\r\n");
    s += QStringLiteral("[SHIP]\r\nCLASS=SHIP\r\n");
    s += QStringLiteral("BODY=navship.x,0,1,1,1,0,0,2,0,1,0,0,0,1,Ship,0\r\n\r\n");
    s += QStringLiteral("[VEHICLE]\r\nCLASS=ROV\r\n");
    s += QStringLiteral("BODY=navrov.x,0,1,1,1,0,0,2,0,1,0,0,0,1,Vehicle,0\r\n");
    return s;
}

bool writeText(const QString& File, const QByteArray& Text)
{
    // QSaveFile writes to a temporary file and replaces File only on commit; a short write returns
    // false before commit, so the target is left as it was.
    QSaveFile f(File);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size() && f.commit();
}

} // namespace

QString SceneName()
{
    return QStringLiteral("NavWorld.ini");
}

bool WriteSceneIfMissing(const QString& Folder)
{
    const QDir scenes(Folder);
    // An existing scene file counts as complete; its meshes are not checked again.
    if (QFileInfo::exists(scenes.filePath(SceneName())))
        return true;
    // mkpath also makes Folder itself when it is missing.
    if (!scenes.mkpath(QStringLiteral("Media")))
        return false;
    const QDir media(scenes.filePath(QStringLiteral("Media")));
    bool ok = true;
    // The ok && chain stops at the first failed mesh: later meshes are not tried and the scene
    // file is not written, so the next call starts over.
    if (!QFileInfo::exists(media.filePath(QStringLiteral("navship.x"))))
        ok = ok && DefaultScene::WriteBox(media.filePath(QStringLiteral("navship.x")), {-3, -1, -10}, {3, 1, 10},
                                          RmColourRGB(0.9f, 0.9f, 0.9f), RmColourRGB(0.5f, 0.1f, 0.1f));
    if (!QFileInfo::exists(media.filePath(QStringLiteral("navrov.x"))))
        ok = ok && DefaultScene::WriteBox(media.filePath(QStringLiteral("navrov.x")), {-1, -0.5f, -1.5f}, {1, 0.5f, 1.5f},
                                          RmColourRGB(1, 0.85f, 0.1f), RmColourRGB(0.9f, 0.6f, 0.1f));
    // The scene file last: its presence says the rest is there.
    return ok && writeText(scenes.filePath(SceneName()), sceneText().toLatin1());
}

QString MarksFolder()
{
    return QDir(DataFolder::Path()).filePath(QStringLiteral("Media/Marks")) + u'/';
}

QStringList MarkPictures()
{
    // These names must match the table in WriteMarksIfMissing, which is what creates the files.
    return {QStringLiteral("Snail32_Grn.Bmp"),    QStringLiteral("Snail32_Red.Bmp"),
            QStringLiteral("PosPing64_Red0.BMP"), QStringLiteral("PosPing64_Org0.BMP"),
            QStringLiteral("PosPing64_RedX1.BMP"), QStringLiteral("PosPing64_OrgX1.BMP")};
}

bool WriteMarksIfMissing(const QString& Folder)
{
    const QDir dir(Folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QColor red(230, 30, 30), orange(255, 150, 0), green(40, 220, 60);
    struct TPicture
    {
        const char* Name;
        int Size;
        QColor Colour;
        bool Ring, Cross;
    };
    const TPicture pictures[] = {{"Snail32_Grn.Bmp", 32, green, false, false},
                                 {"Snail32_Red.Bmp", 32, red, false, false},
                                 {"PosPing64_Red0.BMP", 64, red, true, false},
                                 {"PosPing64_Org0.BMP", 64, orange, true, false},
                                 {"PosPing64_RedX1.BMP", 64, red, true, true},
                                 {"PosPing64_OrgX1.BMP", 64, orange, true, true}};
    bool ok = true;
    // Unlike the scene, each missing picture is tried even after a failure, because writeSprite is
    // called before && ok.
    for (const TPicture& p : pictures) {
        const QString file = dir.filePath(QLatin1String(p.Name));
        if (!QFileInfo::exists(file))
            ok = writeSprite(file, p.Size, p.Colour, p.Ring, p.Cross) && ok;
    }
    return ok;
}

} // namespace NavWorldAssets
