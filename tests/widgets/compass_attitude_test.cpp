#include "widgets/compass_card.h"
#include "widgets/compass_display.h"

#include "shell_fonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cmath>

namespace {

// Where the card puts a label for angle a, from the card's own formulas.
QRect labelCell(const QFont& font, const QString& text, QPoint centre, int R, double compass, int a)
{
    const QFontMetrics fm(font);
    double w = compass + 360 - a;
    if (w < 0)
        w += 360;
    if (w > 360)
        w -= 360;
    const double rad = w * M_PI / 180;
    const QPoint p(int(std::lround(centre.x() - R * std::sin(rad))), int(std::lround(centre.y() - R * std::cos(rad))));
    return QRect(p.x() - fm.horizontalAdvance(text) / 2, p.y() - fm.height() / 2, fm.horizontalAdvance(text), fm.height());
}

int outerRadius(const QFont& font, double compass, int size, bool half)
{
    const int hw = QFontMetrics(font).horizontalAdvance(HeadingText(int(std::lround(compass)))) / 2 + 2;
    return half ? size - hw : size / 2 - hw;
}

} // namespace

TEST(CompassAttitude, HeadingFiguresAreZeroPaddedToThree)
{
    struct Case { int degrees; const char* text; };
    const Case cases[] = {{5, "005°"}, {45, "045°"}, {360, "360°"}, {0, "000°"}, {270, "270°"}};
    for (const Case& c : cases)
        EXPECT_EQ(HeadingText(c.degrees), QString::fromUtf8(c.text));
    EXPECT_EQ(HeadingText(int(std::lround(359.6))), QStringLiteral("360\u00B0"));
}

TEST(CompassAttitude, CardPutsTheHeadingUnderTheArrowAndNorthWhereItLies)
{
    ASSERT_TRUE(ShellTest::haveDejaVu());
    TCompassLook look;
    look.Font = ShellTest::dejaVu(12);
    QImage card(200, 200, QImage::Format_RGB32);
    const QPoint centre(100, 100);

    for (double heading : {0.0, 90.0}) {
        DrawCompassCard(card, look, heading);
        const int R = outerRadius(look.Font, heading, 200, false);
        const int hw = R == 0 ? 0 : 100 - R;   // R = 100 - hw
        const int rc = R - hw;
        // Under the apex, beside the tick that runs down the middle at headings of whole 30s.
        EXPECT_EQ(card.pixel(98, 100 - rc + 1 + 6), look.ArrowColor.rgb()) << heading;
        const QRect north = labelCell(look.Font, QStringLiteral(" N "), centre, R, heading, 360);
        const QRect south = labelCell(look.Font, QStringLiteral(" S "), centre, R, heading, 180);
        // Inside the leading blank of each label: its background, away from the letter.
        EXPECT_EQ(card.pixel(north.left() + 1, north.center().y()), look.NorthColor.rgb()) << heading;
        EXPECT_EQ(card.pixel(south.left() + 1, south.center().y()), look.SouthColor.rgb()) << heading;
        if (heading == 0) {
            EXPECT_LT(north.center().y(), 30);                       // top
            EXPECT_NEAR(north.center().x(), 100, 1);
        } else {
            EXPECT_LT(north.center().x(), 30);                       // left
            EXPECT_NEAR(north.center().y(), 100, 1);
        }
        EXPECT_EQ(card.pixel(2, 2), look.BackColor.rgb());
    }

    // The half card sits on the bottom edge.
    QImage half(100, 50, QImage::Format_RGB32);
    look.View = cvHalf;
    DrawCompassCard(half, look, 0);
    const int R = outerRadius(look.Font, 0, 50, true);
    const int rc = R - (50 - R);
    EXPECT_EQ(half.pixel(48, 50 - rc + 1 + 6), look.ArrowColor.rgb());
    const QRect north = labelCell(look.Font, QStringLiteral(" N "), QPoint(50, 50), R, 0, 360);
    EXPECT_EQ(half.pixel(north.left() + 1, north.center().y()), look.NorthColor.rgb());

    // The control paints its picture as it is.
    TCompassDisplay display;
    display.resize(120, 120);
    display.SetCompass(30);
    EXPECT_EQ(display.grab().toImage().convertToFormat(QImage::Format_RGB32), display.Picture());
    QImage none;
    DrawCompassCard(none, look, 10);   // no size: nothing
}

TEST(CompassAttitude, HorizonSplitsSkyAndGroundByPitchAndRoll)
{
    TAttitudeLook look;
    look.CompassOn = false;
    QImage img(200, 200, QImage::Format_RGB32);
    const QRgb sky = look.SkyColor.rgb(), ground = look.GroundColor.rgb();

    DrawAttitude(img, look, 0, 0, 0);
    EXPECT_EQ(img.pixel(170, 60), sky);
    EXPECT_EQ(img.pixel(170, 140), ground);
    EXPECT_EQ(img.pixel(30, 60), sky);

    DrawAttitude(img, look, 0, 30, 0);   // the right end rises
    EXPECT_EQ(img.pixel(170, 80), ground);
    EXPECT_EQ(img.pixel(30, 120), sky);

    DrawAttitude(img, look, 20, 0, 0);   // nose up: the horizon moves down
    EXPECT_EQ(img.pixel(170, 110), sky);

    QImage a(200, 200, QImage::Format_RGB32), b(200, 200, QImage::Format_RGB32);
    DrawAttitude(a, look, 10, 200, 0);
    DrawAttitude(b, look, 10, -160, 0);
    EXPECT_EQ(a, b);
    DrawAttitude(a, look, 200, 0, 0);   // the horizon stops at the limit
    DrawAttitude(b, look, 180, 0, 0);
    EXPECT_EQ(a, b);

    TAttitudeDisplay display;
    display.resize(200, 200);
    display.SetLook(look);
    display.SetAttitude(0, 30, 0);
    EXPECT_EQ(display.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(170, 80), ground);
}

TEST(CompassAttitude, HeadingTapeTicksEveryDegreeOfPixels)
{
    ASSERT_TRUE(ShellTest::haveDejaVu());
    TAttitudeLook look;
    look.PitchRollOn = false;
    look.Font = ShellTest::dejaVu(12);
    look.CompassBackColor = Qt::white;
    EXPECT_EQ(HeadingTapeHeight(look.Font), 23);
    QImage tape(120, 23, QImage::Format_RGB32);
    DrawAttitude(tape, look, 0, 0, 0);   // starts at 350 on the left edge
    const QRgb tick = look.TickColor.rgb(), back = look.CompassBackColor.rgb();
    for (int x = 0; x < 120; ++x) {
        const int d = 350 + x / 6;
        const int len = x % 6 ? 0 : d % 10 == 0 ? 10 : d % 5 == 0 ? 7 : 4;
        if (x == 60)
            continue;   // the centre line
        for (int y = 0; y < 10; ++y)
            ASSERT_EQ(tape.pixel(x, y), y < len ? tick : back) << x << "," << y;
    }
    EXPECT_EQ(tape.pixel(60, 22), tick);   // centre line to the bottom

    // Labels under the ten-degree ticks, at x - round(1.2 * 12).
    const QFontMetrics fm(look.Font);
    const QRect label(60 - 14, 10, fm.horizontalAdvance(HeadingText(0)), fm.height());
    bool ink = false;
    for (int y = label.top(); y <= label.bottom() && y < 23; ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ink = ink || tape.pixel(x, y) == QColor(Qt::black).rgb();
    EXPECT_TRUE(ink);

    // A font under 2 px: only the background and the centre line, nothing divided by 0.
    look.Font.setPixelSize(1);
    DrawAttitude(tape, look, 0, 0, 0);
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ(tape.pixel(x, 0), x == 60 ? tick : back) << x;
}

TEST(CompassAttitude, DisplaysRedrawOnlyWhenAValueMoved)
{
    TAttitudeDisplay attitude;
    attitude.resize(120, 120);
    attitude.SetAttitude(5, 10, 20);
    int redraws = attitude.Redraws();
    attitude.SetAttitude(5, 10, 20);
    attitude.SetRoll(10);
    attitude.SetCompass(20);
    EXPECT_EQ(attitude.Redraws(), redraws) << "readings that did not move draw nothing";
    attitude.SetCompass(21);
    EXPECT_EQ(attitude.Redraws(), redraws + 1);
    EXPECT_EQ(attitude.Compass(), 21);
    EXPECT_EQ(attitude.grab().toImage().convertToFormat(QImage::Format_RGB32), attitude.Picture());

    // The tape moves in whole degrees: a heading drifting within one is kept, not drawn, and
    // the picture is the one its value draws.
    redraws = attitude.Redraws();   // the grab sized it once more
    for (const double drift : {21.3, 20.6}) {
        attitude.SetCompass(drift);
        EXPECT_EQ(attitude.Redraws(), redraws) << drift;
        EXPECT_EQ(attitude.Compass(), drift);
        QImage fresh(attitude.Picture().size(), QImage::Format_RGB32);
        DrawAttitude(fresh, attitude.Look(), 5, 10, drift);
        EXPECT_EQ(fresh, attitude.Picture()) << drift;
    }
    attitude.SetCompass(21.6);
    EXPECT_EQ(attitude.Redraws(), redraws + 1);
    attitude.SetPitch(5.25);
    EXPECT_EQ(attitude.Redraws(), redraws + 2) << "the horizon moved";

    TCompassDisplay compass;
    compass.resize(120, 120);
    compass.SetCompass(0);   // the value it starts with: drawn all the same, at its size
    EXPECT_EQ(compass.Picture().size(), QSize(120, 120));
    compass.SetCompass(30);
    redraws = compass.Redraws();
    compass.SetCompass(30);
    EXPECT_EQ(compass.Redraws(), redraws);
    compass.SetCompass(31);
    EXPECT_EQ(compass.Redraws(), redraws + 1);
    EXPECT_EQ(compass.grab().toImage().convertToFormat(QImage::Format_RGB32), compass.Picture());
}
