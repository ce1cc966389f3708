// The 3-D positioning window's cursor position text, ship bow, marker size and chart caption.

#include "positioning/window_3d/pellix_nav_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace PellixNavTexts;

namespace {

// Degrees, minutes and seconds as one signed value.
double deg(double D, double M, double S = 0)
{
    return D + M / 60 + S / 3600;
}

} // namespace

TEST(NavFormatting, LatLonTexts)
{
    struct Case
    {
        double Lat, Lon;
        bool Dms;
        const char* Want;
    };
    const std::vector<Case> cases = {
        {deg(53, 24.5), -deg(3, 0.25), false, "53° 24.5000' N  003° 00.2500' W"},
        {deg(53, 24.5), -deg(3, 0.25), true, "53° 24' 30.00\" N  003° 00' 15.00\" W"},
        {-5.5, 7.125, false, "05° 30.0000' S  007° 07.5000' E"},
        {deg(1, 2, 5.5), 0, true, "01° 02' 05.50\" N  000° 00' 00.00\" E"},
        {0, 0, false, "00° 00.0000' N  000° 00.0000' E"},
        // Rounding to the shown 0.0001 minute carries into the minutes and degrees.
        {deg(53, 59.99996), 0, false, "54° 00.0000' N  000° 00.0000' E"},
        {deg(53, 59.99994), 0, false, "53° 59.9999' N  000° 00.0000' E"},
        {0, -deg(2, 59.99999), false, "00° 00.0000' N  003° 00.0000' W"},
        {deg(12, 7.99996), deg(179, 59.99996), false, "12° 08.0000' N  180° 00.0000' E"},
        // And to the shown 0.01 second, through the minutes.
        {deg(10, 20, 59.996), 0, true, "10° 21' 00.00\" N  000° 00' 00.00\" E"},
        {-deg(53, 59, 59.996), deg(3, 59, 59.999), true, "54° 00' 00.00\" S  004° 00' 00.00\" E"},
        {deg(10, 20, 59.994), 0, true, "10° 20' 59.99\" N  000° 00' 00.00\" E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLatLon({c.Lat, c.Lon, 0}, c.Dms), QString::fromUtf8(c.Want)) << c.Lat << " " << c.Lon;
}

TEST(NavFormatting, LatLonNotFiniteIsEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool dms : {false, true}) {
        EXPECT_TRUE(FormatLatLon({nan, 3, 0}, dms).isEmpty());
        EXPECT_TRUE(FormatLatLon({53, -inf, 0}, dms).isEmpty());
    }
}

TEST(NavFormatting, ShipBowLength)
{
    EXPECT_NEAR(ShipBowLength(4, 2, 120), 0.577, 0.001);                // the job's defaults
    EXPECT_FLOAT_EQ(ShipBowLength(40, 2, 160), ShipBowLength(40, 2, 170));
    EXPECT_NEAR(ShipBowLength(40, 2, 165), std::tan(5 * std::numbers::pi / 180), 1e-6);
    EXPECT_FLOAT_EQ(ShipBowLength(40, 2, 5), ShipBowLength(40, 2, 20));
    EXPECT_NEAR(ShipBowLength(40, 2, 20), 5.671, 0.001);                // 1 x tan 80°
    EXPECT_FLOAT_EQ(ShipBowLength(3, 2, 20), 3.0f);                     // no longer than the vessel
    EXPECT_EQ(ShipBowLength(4, std::numeric_limits<double>::quiet_NaN(), 120), 0.0f);
}

TEST(NavFormatting, MarkerSize)
{
    EXPECT_FLOAT_EQ(MarkerSize(1000, MarkerSizeDefault), 5.0f);
    EXPECT_FLOAT_EQ(MarkerSize(500, 10), 5.0f);
    EXPECT_FLOAT_EQ(MarkerSize(10000, 2), 20.0f);
    // A stored position outside the slider takes the nearest end.
    EXPECT_FLOAT_EQ(MarkerSize(1000, 50), MarkerSize(1000, MarkerSizeMax));
    EXPECT_FLOAT_EQ(MarkerSize(1000, -3), MarkerSize(1000, MarkerSizeMin));
}

TEST(NavFormatting, ChartScaleCaption)
{
    EXPECT_EQ(ChartScaleCaption(QStringLiteral("Harbour"), 1000), QStringLiteral("Chart : \"Harbour\" Scale  1:1000"));
    // No thousands separators, unlike the scale list; a fitted scale shows whole.
    EXPECT_EQ(ChartScaleCaption(QStringLiteral("Approach 2"), 200000),
              QStringLiteral("Chart : \"Approach 2\" Scale  1:200000"));
    EXPECT_EQ(ChartScaleCaption(QString(), 9448.82), QStringLiteral("Chart : \"\" Scale  1:9449"));
}
