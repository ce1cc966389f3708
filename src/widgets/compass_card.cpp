/*
 * Paints a rotating compass card and an attitude display into QImages, with antialiasing switched
 * off for both shapes and text. DrawAttitude fills the image, then draws the horizon and the
 * heading tape as the look enables them. HeadingTapeHeight is shared between the two, so the
 * horizon circle sits centred above the tape. The tape's pixels per degree come from the font's
 * pixel size, which FontPixels resolves.
 */
#include "widgets/compass_card.h"

#include "core/int_format.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Rad = std::numbers::pi / 180;

void plainPainter(QPainter& p, const QFont& f)
{
    QFont font = f;
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
}

// Text with its cell's top-left at (x, y), on a background colour when one is given.
void textOut(QPainter& p, int x, int y, const QString& s, const QColor& colour, const QColor& back = QColor())
{
    const QFontMetrics fm(p.font());
    if (back.isValid())
        p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), back);
    p.setPen(colour);
    // drawText takes a baseline, so the ascent is added to put the cell's top at y.
    p.drawText(x, y + fm.ascent(), s);
}

} // namespace

QString HeadingText(int Degrees)
{
    // "%3d" pads to three places and leading spaces become zeros, so 5 becomes "005°"; a failed
    // format gives an empty string.
    QString s = FormatInt(QStringLiteral("%3d\u00B0"), Degrees).value_or(QString());
    for (int i = 0; i < 2 && i < s.size(); ++i)
        if (s[i] == QLatin1Char(' '))
            s[i] = QLatin1Char('0');
    return s;
}

int FontPixels(const QFont& Font)
{
    // A font sized in points reports a pixel size of -1, so QFontInfo supplies the size it
    // actually resolves to.
    return std::abs(Font.pixelSize() > 0 ? Font.pixelSize() : QFontInfo(Font).pixelSize());
}

void DrawCompassCard(QImage& Image, const TCompassLook& Look, double Compass)
{
    const int w = Image.width(), h = Image.height();
    if (w <= 0 || h <= 0)
        return;
    Image.fill(Look.BackColor);
    QPainter p(&Image);
    plainPainter(p, Look.Font);
    const QFontMetrics fm(p.font());

    const QString heading = HeadingText(int(std::lround(Compass)));
    const int hw = fm.horizontalAdvance(heading) / 2 + 2;
    // In the half view the centre sits on the bottom edge, so only the upper half of the card
    // shows.
    const int cx = w / 2, cy = Look.View == cvHalf ? h : h / 2;
    // R is the radius of the label circle, and the ring lies half a label width further in:
    // 200×200 with hw 20 gives R 80 and ring 60.
    const int R = std::max(Look.View == cvHalf ? std::min(w, h) - hw : std::min(w, h) / 2 - hw, 1);
    const int rc = R - hw;

    p.setPen(Look.TickColor);
    p.setBrush(Look.BackColor);
    p.drawEllipse(QPoint(cx, cy), rc, rc);

    const int ty = Look.View == cvHalf ? cy - fm.height() : cy - fm.height() / 2;
    textOut(p, cx - fm.horizontalAdvance(heading) / 2, ty, heading, Look.TickColor);

    p.setPen(Look.ArrowColor);
    p.setBrush(Look.ArrowColor);
    const int apex = cy - rc + 1;
    // The arrow stays fixed at the top of the ring while the card turns beneath it.
    p.drawPolygon(QPolygon({QPoint(cx, apex), QPoint(cx + 4, apex + 8), QPoint(cx - 4, apex + 8)}));

    for (int k = 1; k <= 12; ++k) {
        const int a = 30 * k;
        // Card angle a is drawn at Compass − a, kept within 0..360, and the heading lands at the
        // top: with a heading of 90, a = 90 gives 360, which is straight up.
        double dir = Compass + 360 - a;
        if (dir < 0)
            dir += 360;
        if (dir > 360)
            dir -= 360;
        const double s = std::sin(dir * Rad), c = std::cos(dir * Rad);
        auto at = [&](double rho) { return QPoint(int(std::lround(cx - rho * s)), int(std::lround(cy - rho * c))); };
        p.setPen(Look.TickColor);
        p.drawLine(at(rc), at(rc - 5));

        QString label = HeadingText(a);
        QColor back = Look.BackColor, colour = Look.TickColor;
        // 360 and 180 show as N and S on their own colours; every other label is the three-digit
        // angle.
        if (a == 360) {
            label = QStringLiteral(" N ");
            back = Look.NorthColor;
            colour = Look.NorthFontColor;
        } else if (a == 180) {
            label = QStringLiteral(" S ");
            back = Look.SouthColor;
            colour = Look.SouthFontColor;
        }
        const QPoint centre = at(R);
        textOut(p, centre.x() - fm.horizontalAdvance(label) / 2, centre.y() - fm.height() / 2, label, colour, back);
    }
}

int HeadingTapeHeight(const QFont& Font)
{
    return FontPixels(Font) + 11;
}

void DrawAttitude(QImage& Image, const TAttitudeLook& Look, double Pitch, double Roll, double Compass)
{
    if (Image.isNull())
        return;
    Image.fill(Look.Color);
    if (Look.PitchRollOn)
        DrawHorizon(Image, Look, Pitch, Roll);
    if (Look.CompassOn)
        DrawHeadingTape(Image, Look, Compass);
}

void DrawHorizon(QImage& Image, const TAttitudeLook& Look, double Pitch, double Roll)
{
    const int w = Image.width(), h = Image.height();
    if (w <= 0 || h <= 0)
        return;
    // With the tape shown, the horizon is centred in the space above it.
    const int cx = w / 2, cy = Look.CompassOn ? (h - HeadingTapeHeight(Look.Font)) / 2 : h / 2;
    const int r = std::min(cx, cy);
    if (r <= 0)
        return;
    const QRect square(cx - r, cy - r, 2 * r, 2 * r);

    // Roll is negated and wrapped into (−π, π]; pitch is only clamped.
    double rho = -Roll * Rad;
    if (rho > std::numbers::pi)
        rho -= 2 * std::numbers::pi;
    else if (rho <= -std::numbers::pi)
        rho += 2 * std::numbers::pi;
    const double theta = std::clamp(Pitch * Rad, -std::numbers::pi, std::numbers::pi);
    const double sr = std::sin(rho), cr = std::cos(rho);

    QPainter p(&Image);
    plainPainter(p, Look.Font);
    p.fillRect(square, Look.Color);
    if (Look.CompassOn) {
        p.setPen(Look.TickColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(square.adjusted(0, 0, -1, -1));
    }

    auto turned = [&](double x, double y) {
        return QPoint(cx + int(std::lround(x * cr - y * sr)), cy + int(std::lround(x * sr + y * cr)));
    };
    // The horizon meets the circle at A and B, which sit r·sin(pitch) below the centre before
    // rotation, so more pitch shows more sky.
    const QPoint A = turned(-r * std::cos(theta), r * std::sin(theta));
    const QPoint B = turned(r * std::cos(theta), r * std::sin(theta));
    // Counter-clockwise on the screen from one end to the other, in 1/16 degrees.
    auto angle = [&](QPoint q) { return std::atan2(-(q.y() - cy), double(q.x() - cx)) / Rad; };
    auto chord = [&](QPoint from, QPoint to, const QColor& brush) {
        const double a = angle(from);
        // The span is kept in (0, 360], so the two chords, A to B and B to A, together cover the
        // whole circle.
        double span = std::fmod(angle(to) - a, 360.0);
        if (span <= 0)
            span += 360;
        p.setPen(Qt::black);
        p.setBrush(brush);
        p.drawChord(square.adjusted(0, 0, -1, -1), int(std::lround(a * 16)), int(std::lround(span * 16)));
    };
    chord(A, B, Look.GroundColor);
    chord(B, A, Look.SkyColor);

    p.setPen(Qt::black);
    // A level reference line with a gap of about 40 pixels around the centre.
    p.drawLine(square.left(), cy, cx - 21, cy);
    p.drawLine(cx + 20, cy, square.right(), cy);

    // A rotated diameter drawn black from the top end to M and yellow from M to the bottom end,
    // with M moved along it by the pitch.
    const int a = int(r * sr), b = int(r * cr), len = int(cy * std::sin(theta));
    const QPoint M(cx - int(len * sr), cy + int(len * cr));
    p.drawLine(QPoint(cx + a, cy - b), M);
    p.setPen(Qt::yellow);
    p.drawLine(M, QPoint(cx - a, cy + b));

    // Ladder rungs 15 degrees apart, a quarter radius long on each side and twice that for |i| of
    // 3 or 6.
    const int q = r / 4, dx = int(q * cr), dy = int(q * sr);
    for (int i = -6; i <= 6; ++i) {
        const double pitch = 15.0 * i + Pitch;
        // Strict bounds, so a rung landing exactly on ±60 is skipped.
        if (pitch <= -60 || pitch >= 60)
            continue;
        const double d = r * std::sin(pitch * Rad);
        const QPoint c(int(cx - d * sr), int(cy + d * cr));
        const int k = (std::abs(i) == 3 || std::abs(i) == 6) ? 2 : 1;
        p.setPen(i < 0 ? Qt::black : Qt::yellow);
        p.drawLine(c - QPoint(k * dx, k * dy), c + QPoint(k * dx, k * dy));
    }
}

int HeadingTapeStart(int Width, const QFont& Font, double Compass)
{
    // Pixels per degree are half the font size: a 12-pixel font on a 300-pixel tape gives 6 per
    // degree and 25 degrees left of centre, so heading 10 starts at 345.
    const int ppd = FontPixels(Font) / 2;
    if (ppd < 1 || Width <= 0)
        return -1;
    const int n = Width / 2 / ppd;
    const int start = int(std::lround(Compass - n));
    return start < 0 ? start + 360 : start;
}

void DrawHeadingTape(QImage& Image, const TAttitudeLook& Look, double Compass)
{
    const int w = Image.width(), h = Image.height();
    if (w <= 0 || h <= 0)
        return;
    const int fontPx = FontPixels(Look.Font);
    const int top = Look.PitchRollOn ? std::max(h - HeadingTapeHeight(Look.Font), 0) : 0;
    const int mid = w / 2;

    QPainter p(&Image);
    plainPainter(p, Look.Font);
    p.fillRect(QRect(0, top, w, h - top), Look.CompassBackColor);
    p.setPen(Look.TickColor);
    p.drawLine(mid, top, mid, h - 1);

    const int ppd = fontPx / 2;
    const int start = HeadingTapeStart(w, Look.Font, Compass);
    if (start < 0)
        return;   // no room for a degree
    // The loop runs t pixels past each edge, so labels whose tick lies just off the tape still
    // show partly.
    const int t = int(std::lround(fontPx * 1.2));
    for (int x = -t; x <= w + t; ++x) {
        if (x % ppd != 0)
            continue;
        // x/ppd degrees from the start: in the example above, x = 150 at the centre line gives 345
        // + 25 = 10 after wrapping.
        const int d = start + x / ppd;
        const int len = d % 10 == 0 ? 10 : d % 5 == 0 ? 7 : 4;
        p.setPen(Look.TickColor);
        p.drawLine(x, top, x, top + len - 1);
        if (d % 10 == 0)
            textOut(p, x - t, top + 10, HeadingText(d >= 360 ? d - 360 : d), Look.FontColor);
    }
}
