#include "instruments/bathy/bathy_profile.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace bathy_profile_test {

using Col = TBathyProfile::TColumn;

TBathyLiveRow liveRow(double Dens, double Vos, double AbsPsi, double Temp = 12.5, double Sal = 35)
{
    TBathyLiveRow r;
    r.DensityValid = true;
    r.LocDens = Dens;
    r.LocVOS = Vos;
    r.AbsolutePsi = AbsPsi;
    r.GaugePsi = AbsPsi - TBathyProfile::PsiPerBar;
    r.Temperature = Temp;
    r.Salinity = Sal;
    return r;
}

double depthAt(double AbsPsi, double MeanDens)
{
    return ((AbsPsi - 14.5037681) / 14.5037681) / MeanDens * 10.19734607;
}

bool readText(TBathyProfile& Profile, QByteArray Text, QString* Error = nullptr)
{
    QBuffer in(&Text);
    in.open(QIODevice::ReadOnly);
    return Profile.Read(in, QStringLiteral("dive.BP3"), Error);
}

// Rows 0 and 1: the first live row seeds row 0.
TBathyProfile twoRows()
{
    TBathyProfile p;
    p.AddLivePoint(1, liveRow(1.02, 1500, 1.0));
    return p;
}

const QByteArray goldenTwoRows =
    " BP3 1         Loc_Dens      Mean_Dens     Pressure(psi) Temp(C)       Salinity(ppt) "
    "Loc_VOS(m/s)  Mean_VOS(m/s) Depth(m @ 1000mBar StdG) \r\n"
    " 0             1.020000      1.020000      0.000000      12.500000     35.000000     "
    "1500.000      1500.000      -10.197       \r\n"
    " 1             1.020000      1.020000      -13.503768    12.500000     35.000000     "
    "1500.000      1500.000      -9.308        \r\n";

// A profile to 6400 with values that differ per row.
TBathyProfile deepProfile()
{
    TBathyProfile p;
    for (int k = 1; k <= 64; ++k)
        p.AddLivePoint(k * 100, liveRow(1.02 + k * 0.0003, 1480 + k * 0.37, k * 100.0, 20 - k * 0.2, 34 + k * 0.01));
    return p;
}

void expectRoundTripToRow6400()
{
    const TBathyProfile deep = deepProfile();
    ASSERT_EQ(deep.Top(), 6400);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("deep.BP3"));
    QString error;
    ASSERT_TRUE(deep.Save(path, &error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(',')) << "written with the locale's decimal mark";
    EXPECT_TRUE(bytes.contains("\r\n 6400          "));
    EXPECT_TRUE(bytes.startsWith(" BP3 6400      Loc_Dens"));

    TBathyProfile back;
    ASSERT_TRUE(back.Load(path, &error)) << error.toStdString();
    EXPECT_EQ(back.Top(), 6400);
    for (int row : {0, 1, 99, 100, 3333, 6399, 6400}) {
        SCOPED_TRACE(row);
        for (int c = 0; c < TBathyProfile::Columns; ++c)
            EXPECT_NEAR(back.Value(c, row), deep.Value(c, row), c == Col::pcDepth ? 0.05 : c >= Col::pcLocVOS ? 1e-3 : 2e-6);
    }

    // The same text with commas reads the same.
    QByteArray commas = bytes;
    commas.replace('.', ',');
    TBathyProfile fromCommas;
    ASSERT_TRUE(readText(fromCommas, commas, &error)) << error.toStdString();
    EXPECT_EQ(fromCommas.ToText(), back.ToText());
}

// A German default QLocale, and when asked the C library's LC_NUMERIC too, for one scope.
class GermanNumbers
{
public:
    explicit GermanNumbers(bool CNumeric)
        : savedLocale(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (CNumeric) {
            savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
            active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    ~GermanNumbers()
    {
        QLocale::setDefault(savedLocale);
        if (!savedNumeric.empty())
            std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    }
    bool CNumericActive() const { return active; }

private:
    QLocale savedLocale;
    std::string savedNumeric;
    bool active = false;
};


// Live rows at 10, 11 and 15 psi: the first seeds row 0, rows between are interpolated in the
// four local columns, means run from row 1, and rows at or below the top are ignored.
TEST(BathyProfile, LiveRowsSeedInterpolateAndAverage)
{
    TBathyProfile p;
    const TBathyLiveRow r10 = liveRow(1.020, 1490, 10.2, 14, 34);
    const TBathyLiveRow r11 = liveRow(1.024, 1494, 11.1, 13, 35);
    const TBathyLiveRow r15 = liveRow(1.032, 1502, 15.0, 9, 36);
    ASSERT_TRUE(p.AddLivePoint(10, r10));
    EXPECT_EQ(p.Top(), 10);
    // Row 0 is seeded from row 10.
    EXPECT_EQ(p.Value(Col::pcLocDens, 0), 1.020);
    EXPECT_EQ(p.Value(Col::pcMeanDens, 0), 1.020);
    EXPECT_EQ(p.Value(Col::pcLocVOS, 0), 1490);
    EXPECT_EQ(p.Value(Col::pcMeanVOS, 0), 1490);
    EXPECT_EQ(p.Value(Col::pcTemp, 0), 14);
    EXPECT_EQ(p.Value(Col::pcSalinity, 0), 34);
    EXPECT_EQ(p.Value(Col::pcPressure, 0), 0);
    EXPECT_EQ(p.Value(Col::pcDepth, 0), -10.19734607);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(p.Value(Col::pcLocDens, i), 1.020);
        EXPECT_EQ(p.Value(Col::pcPressure, i), 0);
        EXPECT_EQ(p.Value(Col::pcDepth, i), 0);
    }
    EXPECT_EQ(p.Value(Col::pcMeanDens, 10), 1.020);
    EXPECT_EQ(p.Value(Col::pcPressure, 10), r10.GaugePsi);
    EXPECT_NEAR(p.Value(Col::pcDepth, 10), depthAt(10.2, 1.020), 1e-12);

    ASSERT_TRUE(p.AddLivePoint(11, r11));
    const double mean11 = 1.020 + (1.024 - 1.020) / 11;
    EXPECT_NEAR(p.Value(Col::pcMeanDens, 11), mean11, 1e-15);
    EXPECT_NEAR(p.Value(Col::pcMeanVOS, 11), 1490 + 4.0 / 11, 1e-12);

    ASSERT_TRUE(p.AddLivePoint(15, r15));
    double mean = mean11;
    for (int i = 12; i <= 15; ++i) {
        SCOPED_TRACE(i);
        const double f = (i - 11) / 4.0;
        EXPECT_NEAR(p.Value(Col::pcLocDens, i), 1.024 + (1.032 - 1.024) * f, 1e-15);
        EXPECT_NEAR(p.Value(Col::pcLocVOS, i), 1494 + 8 * f, 1e-12);
        EXPECT_NEAR(p.Value(Col::pcTemp, i), 13 - 4 * f, 1e-12);
        EXPECT_NEAR(p.Value(Col::pcSalinity, i), 35 + f, 1e-12);
        mean += (p.Value(Col::pcLocDens, i) - mean) / i;
        EXPECT_NEAR(p.Value(Col::pcMeanDens, i), mean, 1e-15);
        if (i < 15) {
            EXPECT_EQ(p.Value(Col::pcPressure, i), 0);
            EXPECT_EQ(p.Value(Col::pcDepth, i), 0);
        }
    }
    EXPECT_NEAR(p.Value(Col::pcDepth, 15), depthAt(15.0, mean), 1e-12);
    EXPECT_NEAR(p.MeanDensityAt(12.5), p.Value(Col::pcMeanDens, 12), 0);   // halves to even
    EXPECT_EQ(p.MeanDensityAt(400), p.Value(Col::pcMeanDens, 15));         // limited to the top

    // At or below the top, or without a valid density: nothing.
    EXPECT_FALSE(p.AddLivePoint(15, liveRow(1.1, 1550, 15)));
    EXPECT_FALSE(p.AddLivePoint(13, liveRow(1.1, 1550, 13)));
    TBathyLiveRow invalid = liveRow(1.1, 1550, 20);
    invalid.DensityValid = false;
    EXPECT_FALSE(p.AddLivePoint(20, invalid));
    EXPECT_EQ(p.Top(), 15);
    EXPECT_NEAR(p.Value(Col::pcLocDens, 15), 1.032, 0);

    // Beyond the store: row 6400.
    EXPECT_TRUE(p.AddLivePoint(7000, liveRow(1.05, 1520, 7000)));
    EXPECT_EQ(p.Top(), 6400);
    EXPECT_EQ(p.Value(Col::pcLocDens, 6400), 1.05);

    p.Clear();
    EXPECT_EQ(p.Top(), 0);
    EXPECT_EQ(p.Value(Col::pcLocDens, 0), 0);
    EXPECT_EQ(p.Value(Col::pcLocDens, 6400), 0);
}

TEST(BathyProfile, GoldenTwoRowFile)
{
    const TBathyProfile p = twoRows();
    EXPECT_EQ(p.ToText(), goldenTwoRows);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.Write(out));
    EXPECT_EQ(bytes, goldenTwoRows);
    for (const QByteArray& line : goldenTwoRows.split('\n').mid(1, 2))
        EXPECT_EQ(line.size(), 128);   // 127 characters and the CR
}

TEST(BathyProfile, ReadsWhatItWrites)
{
    TBathyProfile p;
    QString error;
    ASSERT_TRUE(readText(p, goldenTwoRows, &error)) << error.toStdString();
    EXPECT_EQ(p.Top(), 1);
    EXPECT_EQ(p.ToText(), goldenTwoRows);

    // LF alone, blank lines anywhere (an editor's trailing one too) and commas.
    QByteArray loose = goldenTwoRows;
    loose.replace("\r\n 1", "\n\r\n   \r\n\t\n 1");
    loose.replace("1.020000      1.020000      -13.503768", "1,020000      1,020000      -13,503768");
    loose.append("\r\n\r\n");
    TBathyProfile q;
    ASSERT_TRUE(readText(q, loose, &error)) << error.toStdString();
    EXPECT_EQ(q.ToText(), goldenTwoRows);
}

// Values too wide for their 14 characters (from a file or a peer, never from the head) stay
// apart, so the file still reads back.
TEST(BathyProfile, WideValuesStaySeparate)
{
    TBathyProfile p;
    p.SetTop(1);
    p.At(Col::pcSalinity, 1) = 150020000;      // "150020000.000000", 16 characters
    p.At(Col::pcLocVOS, 1) = 1234567890.5;     // "1234567890.500", exactly 14
    p.At(Col::pcPressure, 1) = -3;
    const QByteArray text = p.ToText();
    EXPECT_TRUE(text.contains(" 150020000.000000 1234567890.500 0.000 "));
    TBathyProfile back;
    QString error;
    ASSERT_TRUE(readText(back, text, &error)) << error.toStdString();
    EXPECT_EQ(back.Value(Col::pcSalinity, 1), 150020000);
    EXPECT_EQ(back.Value(Col::pcLocVOS, 1), 1234567890.5);
}

TEST(BathyProfile, HeaderOnlyIsAnEmptyProfile)
{
    TBathyProfile p = twoRows();
    QString error;
    ASSERT_TRUE(readText(p, goldenTwoRows.left(goldenTwoRows.indexOf('\n') + 1), &error)) << error.toStdString();
    EXPECT_EQ(p.Top(), 0);
    EXPECT_EQ(p.Value(Col::pcLocDens, 0), 0);
    EXPECT_EQ(p.Value(Col::pcLocDens, 1), 0);
}

// Rows at or below the running top are stored as read but not processed; the top ends as the
// last row stored. Indexes that are not whole rows of the store are skipped.
TEST(BathyProfile, RowsOutOfOrderAndSkippedIndexes)
{
    const QByteArray text =
        " BP3 20\r\n"
        " 0 1 1 0 10 30 1490 1490 -10\r\n"
        " 20 1.03 0 5.5 10 30 1500 0 0\r\n"
        " 10 1.01 7.7 1.5 11 31 1491 1492 3.3\r\n"
        " 6401 2 2 2 2 2 2 2 2\r\n"
        " -1 2 2 2 2 2 2 2 2\r\n"
        " 12.5 2 2 2 2 2 2 2 2\r\n";
    TBathyProfile p;
    QString error;
    ASSERT_TRUE(readText(p, text, &error)) << error.toStdString();
    EXPECT_EQ(p.Top(), 10);
    // Row 20 went through the adding step: row 0 reseeded from it, means recomputed.
    EXPECT_EQ(p.Value(Col::pcLocDens, 0), 1.03);
    EXPECT_EQ(p.Value(Col::pcMeanDens, 20), 1.03);
    EXPECT_NEAR(p.Value(Col::pcDepth, 20), depthAt(20, 1.03), 1e-12);
    // Row 10 was stored over its interpolated values as the file gave it.
    EXPECT_EQ(p.Value(Col::pcLocDens, 10), 1.01);
    EXPECT_EQ(p.Value(Col::pcMeanDens, 10), 7.7);
    EXPECT_EQ(p.Value(Col::pcDepth, 10), 3.3);
    EXPECT_EQ(p.Value(Col::pcLocDens, 12), 1.03);   // not from the skipped "12.5"
    EXPECT_EQ(p.Value(Col::pcLocDens, 6400), 0);
}

// A bad line is an error naming the file and the line, and the profile stays as it was.
TEST(BathyProfile, BadLineKeepsTheProfile)
{
    const struct {
        QByteArray line;
        const char* why;
    } cases[] = {
        {" 1 1.02x 1.02 -13.5 12.5 35 1500 1500 -9.308", "not a number"},
        {" 1 1.02 nan 0.5 12.5 35 1500 1500 9.997", "not a number"},
        {" 1 1.02 1.02 inf 12.5 35 1500 1500 9.997", "not a number"},
        {" 1 1.02 1.02 0.5 12.5 35 1500 1500 1e999", "not a number"},
        {" x 1.02 1.02 0.5 12.5 35 1500 1500 9.997", "not a number"},
        {" 1 1,020.5 1.02 0.5 12.5 35 1500 1500 9.997", "not a number"},
        {" 1 1.02 1.02 0.5 12.5", "5 fields"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line.toStdString());
        TBathyProfile p = twoRows();
        QString error;
        const QByteArray text = goldenTwoRows.left(goldenTwoRows.indexOf('\n') + 1) + "\r\n" + k.line + "\r\n";
        EXPECT_FALSE(readText(p, text, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("dive.BP3, line 3"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(k.why))) << error.toStdString();
        EXPECT_EQ(p.ToText(), goldenTwoRows);
    }
}

TEST(BathyProfile, FileErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBathyProfile p = twoRows();
    QString error;
    const QString missing = dir.filePath(QStringLiteral("none.BP3"));
    EXPECT_FALSE(p.Load(missing, &error));
    EXPECT_TRUE(error.contains(missing));
    EXPECT_EQ(p.ToText(), goldenTwoRows);

    error.clear();
    EXPECT_FALSE(p.Save(dir.filePath(QStringLiteral("no/such/folder/x.BP3")), &error));
    EXPECT_FALSE(error.isEmpty());

    // A device that cannot be read is an error, not an empty profile.
    QBuffer closed;
    EXPECT_FALSE(p.Read(closed, QStringLiteral("closed.BP3"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("closed.BP3")));
    EXPECT_EQ(p.ToText(), goldenTwoRows);

    // A line far longer than any row is refused, not held.
    QByteArray text = goldenTwoRows + " 2 " + QByteArray(100000, '1') + "\r\n";
    EXPECT_FALSE(readText(p, text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line 4")));
    EXPECT_EQ(p.ToText(), goldenTwoRows);
}

TEST(BathyProfile, RoundTripToRow6400UnderGermanQLocale)
{
    GermanNumbers german(false);
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    expectRoundTripToRow6400();
}

TEST(BathyProfile, RoundTripToRow6400UnderGermanLcNumeric)
{
    GermanNumbers german(true);
    if (!german.CNumericActive())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here, so LC_NUMERIC cannot be set to it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    expectRoundTripToRow6400();
}

} // namespace bathy_profile_test
