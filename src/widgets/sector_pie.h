#pragma once

// The scan-sector pie's picture: a small square showing a head's sector (width and direction
// in degrees, a bearing clockwise from up) and optionally a bearing line. Drawn on an RGB
// image with QPainter, without anti-aliasing.

#include <QColor>
#include <QImage>

struct TSectorPieLook
{
    QColor Color = QColor(240, 240, 240);
    QColor PieEdgeColor = Qt::black;
    QColor PieFillColor = Qt::red;
    QColor BearColor = Qt::black;
    int DirOffset = 0;
    bool BearOn = false;
    bool Flipped = false;
};

// Mathematical angles (counter-clockwise from the right) of the pie's two radials.
struct TPieAngles
{
    int Start, End;
};
TPieAngles SectorPieAngles(int Width, int Direction, int DirOffset, bool Flipped);

// The angle at which a bearing mark is drawn (clockwise from up).
int BearingMarkAngle(int BearMark, int DirOffset);

// The whole picture at the image's size: frame, pie (a full ellipse for width 360) and the
// bearing line at Mark when BearOn.
void DrawSectorPie(QImage& Image, const TSectorPieLook& Look, int Width, int Direction, int Mark);
