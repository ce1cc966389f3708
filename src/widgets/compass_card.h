#pragma once

// The drawn instruments' pictures, on RGB images with QPainter and no anti-aliasing: the
// heading-up compass card, and the artificial horizon with its heading tape. Font heights are
// pixel sizes.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// "%3d°" with the first two characters turned from blanks into zeros: 5 -> "005°".
QString HeadingText(int Degrees);
int FontPixels(const QFont& Font);   // |font height| in pixels

enum TCompassView { cvFull, cvHalf };

struct TCompassLook
{
    TCompassView View = cvFull;
    QColor BackColor = QColor(0, 0, 128);
    QColor TickColor = QColor(0, 255, 255);
    QColor NorthColor = Qt::red;
    QColor NorthFontColor = Qt::white;
    QColor SouthColor = Qt::white;
    QColor SouthFontColor = Qt::red;
    QColor ArrowColor = Qt::red;
    QFont Font;
};

// The card turned so that Compass is at the top, under a fixed arrow, with the heading in
// figures at the centre (cvHalf: the upper half of a card centred on the bottom edge).
void DrawCompassCard(QImage& Image, const TCompassLook& Look, double Compass);

struct TAttitudeLook
{
    QColor Color = QColor(240, 240, 240);
    QColor SkyColor = Qt::blue;
    QColor GroundColor = QColor(128, 128, 0);
    QColor CompassBackColor = QColor(240, 240, 240);
    QColor TickColor = Qt::red;
    bool CompassOn = true;
    bool PitchRollOn = true;
    QFont Font;
    QColor FontColor = Qt::black;
};

int HeadingTapeHeight(const QFont& Font);   // |font height| + 11

// Everything: the image filled with Color, the horizon (PitchRollOn), the tape (CompassOn).
void DrawAttitude(QImage& Image, const TAttitudeLook& Look, double Pitch, double Roll, double Compass);
void DrawHorizon(QImage& Image, const TAttitudeLook& Look, double Pitch, double Roll);
// The tape moves in whole degrees; a font under 2 pixels high gets only its background and
// centre line.
void DrawHeadingTape(QImage& Image, const TAttitudeLook& Look, double Compass);
// The degree at the left edge of a tape Width pixels wide; -1 when there is no room for one.
int HeadingTapeStart(int Width, const QFont& Font, double Compass);
