#include "sensors/aux_ctd_processor.h"
#include "core/con_exchange.h"
#include "sensors/con_globals.h"
#include "sensors/seawater.h"
#include "support/data_folder_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CtdFormulas : ::testing::Test {
    TestSupport::TDataFolderFixture data;   // no "Dorvat.txt" unless a test writes one
    TAuxCTDProcessor ctd;
};

} // namespace

// Check values printed with the UNESCO 1983 algorithms; each is held to its printed digits.
TEST_F(CtdFormulas, PublishedCheckValues)
{
    double s = 0;
    ASSERT_TRUE(Seawater::PracticalSalinity(1.888091, 40, 10000, s));
    EXPECT_NEAR(s, 40.0000, 0.5e-4);
    ASSERT_TRUE(Seawater::PracticalSalinity(1.0, 15, 0, s));
    EXPECT_NEAR(s, 35.000, 0.5e-3);
    EXPECT_NEAR(Seawater::SoundSpeed(40, 40, 1000), 1731.995, 0.5e-3);
    EXPECT_NEAR(Seawater::Density(40, 40, 1000) - 1000.0, 59.82037, 0.5e-5);
    // The equation of state's own check values (kg/m³; pressure in bars).
    EXPECT_NEAR(Seawater::Density(0, 5, 0) - 1000.0, -0.03325, 0.5e-5);
    EXPECT_NEAR(Seawater::Density(35, 5, 0) - 1000.0, 27.67547, 0.5e-5);
    EXPECT_NEAR(Seawater::Density(35, 25, 1000) - 1000.0, 62.53817, 0.5e-5);
}

TEST_F(CtdFormulas, NegativeRatioGivesNoSalinity)
{
    double s = 12.5;
    EXPECT_FALSE(Seawater::PracticalSalinity(-0.2, 10, 0, s));
    EXPECT_EQ(s, 12.5);
}

// The processor's own rules on top of the formulas: out-of-range results fall back.
TEST_F(CtdFormulas, ResultsOutsideTheirRangesFallBack)
{
    // Sound speed at the check point is 1731.995: outside 1400..1600, so 0.
    ctd.Salinity = 40;
    ctd.Temperature = 40;
    ctd.SeaPressure = 1000;
    ctd.CalcSoundVelocity();
    EXPECT_EQ(ctd.SoundVelocity, 0.0);
    ctd.CalcDensity();   // 1.05982 g/cm³ is kept
    EXPECT_NEAR(ctd.Density, 1.05982037, 1e-8);

    // Ordinary sea water is kept; a negative salinity counts as 1 for the sound speed.
    ctd.Salinity = 35;
    ctd.Temperature = 10;
    ctd.SeaPressure = 10;
    ctd.CalcSoundVelocity();
    EXPECT_NEAR(ctd.SoundVelocity, Seawater::SoundSpeed(35, 10, 10), 1e-9);
    ctd.Salinity = -3;
    ctd.CalcSoundVelocity();
    EXPECT_NEAR(ctd.SoundVelocity, Seawater::SoundSpeed(1, 10, 10), 1e-9);

    // Far past the deepest trench the density leaves 0.9..1.15: 1.0 instead.
    ctd.Salinity = 35;
    ctd.SeaPressure = 6000;
    ctd.CalcDensity();
    EXPECT_EQ(ctd.Density, 1.0);

    // A negative ratio (bad probe coefficients) leaves salinity 0.
    ctd.Salinity = 35;
    ctd.Conductivity = -5;
    ctd.CalcSalinity();
    EXPECT_EQ(ctd.Salinity, 0.0);
}

TEST_F(CtdFormulas, DensityProfileFillsGapsAndKeepsEntries)
{
    ctd.Density = 1.02;
    ctd.SeaPressure = 0;
    ctd.UpdateDensityProfile();
    EXPECT_EQ(ctd.ProfileEntry(0), 1.02);
    EXPECT_EQ(ctd.MeanDensity, 1.02);

    // Entry 3 after 0: 1 and 2 are bridged in a straight line.
    ctd.Density = 1.05;
    ctd.SeaPressure = 3.2;
    ctd.UpdateDensityProfile();
    EXPECT_EQ(ctd.ProfileIndex(), 3);
    EXPECT_DOUBLE_EQ(ctd.ProfileEntry(3), 1.05);
    EXPECT_DOUBLE_EQ(ctd.ProfileEntry(1), 1.03);
    EXPECT_DOUBLE_EQ(ctd.ProfileEntry(2), 1.04);
    EXPECT_DOUBLE_EQ(ctd.MeanDensity, 1.05);

    // Entry 1 is filled already: it stays, and so does the mean.
    ctd.Density = 1.10;
    ctd.SeaPressure = 1;
    ctd.UpdateDensityProfile();
    EXPECT_DOUBLE_EQ(ctd.ProfileEntry(1), 1.03);
    EXPECT_DOUBLE_EQ(ctd.MeanDensity, 1.05);

    // Next to a filled entry the mean moves by the share of one bar in the column.
    ctd.Density = 1.09;
    ctd.SeaPressure = 4;
    ctd.UpdateDensityProfile();
    EXPECT_DOUBLE_EQ(ctd.ProfileEntry(4), 1.05 + (1.09 - 1.05) / 4);

    // Above the surface, or not a number: nothing.
    for (double p : {-1.0, std::nan("")}) {
        ctd.SeaPressure = p;
        ctd.UpdateDensityProfile();
        EXPECT_EQ(ctd.ProfileIndex(), 4);
    }
    // Deeper than the profile reaches: the last entry.
    ctd.SeaPressure = 1e9;
    ctd.UpdateDensityProfile();
    EXPECT_EQ(ctd.ProfileIndex(), TAuxCTDProcessor::ProfileSize - 1);
}

TEST_F(CtdFormulas, CoefficientFile)
{
    // Title, then c2..c10; an unreadable line and the missing last lines count as 0.
    data.write("Dorvat.txt", "Probe 17\n1.5\n-2e-3\nabc\n4\n  5.25  \n6\n");
    EXPECT_FALSE(ctd.CoefficientsLoaded);
    TAuxCTDProcessor probe;
    ASSERT_TRUE(probe.CoefficientsLoaded);
    const double expected[] = {1.5, -2e-3, 0, 4, 5.25, 6, 0, 0, 0};
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(probe.Coefficient(i), expected[i - 2]) << "c" << i;

    // Counts: whole numbers only, and a damaged file that overflows gives nothing.
    EXPECT_TRUE(probe.SetRawPressure(u" 10 "));
    EXPECT_DOUBLE_EQ(probe.Pressure, (1.5 - 2e-3 * 10) / 10);
    EXPECT_FALSE(probe.SetRawPressure(u"10.5"));
    EXPECT_TRUE(probe.SetRawTemperature(u"-3"));
    EXPECT_EQ(probe.Temperature, 0.0);   // c9 + c10 x with both 0
    ASSERT_TRUE(probe.LoadCoefficients(data.write("huge.txt", "t\n0\n0\n1e308\n")));
    EXPECT_FALSE(probe.SetRawPressure(u"100000"));
    EXPECT_DOUBLE_EQ(probe.Pressure, (1.5 - 2e-3 * 10) / 10);

    EXPECT_FALSE(probe.LoadCoefficients(data.write("x", "") + ".missing"));
    EXPECT_FALSE(probe.CoefficientsLoaded);
}
