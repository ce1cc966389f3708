#include "core/byte_order.h"
#include "receiver_lines.h"
#include "sensors/compass_processor.h"
#include "sensors/compass_rec_codec.h"
#include "support/data_folder_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double Pi = std::numbers::pi;

struct Want {
    uint8_t flags;
    double heading = 0, roll = 0, pitch = 0;
};

// A calibration block: every channel spans -1000..1000 (gravity scale 0.001, offset 0), the
// compass limits -100..100, depth scale 1 (no depth), gyro calibration as asked.
std::array<uint8_t, TMiniAttSenProcessor::CalibrationSize> calBlock(bool gyro, bool inverted = false)
{
    std::array<uint8_t, TMiniAttSenProcessor::CalibrationSize> b{};
    b[50] = inverted;
    for (int i = 0; i < 12; ++i) {
        LE::put16(b.data() + 62 + 2 * i, uint16_t(i >= 6 && i <= 8 ? 0 : -1000));   // gyro offset := minimum
        LE::put16(b.data() + 86 + 2 * i, 1000);
    }
    LE::putF32(b.data() + 134, gyro ? 1.0f : 0.0f);
    LE::putF32(b.data() + 146, 1.0f);
    LE::put16(b.data() + 170, uint16_t(-100));
    LE::put16(b.data() + 172, uint16_t(-100));
    LE::put16(b.data() + 174, 100);
    LE::put16(b.data() + 176, 100);
    return b;
}

TMiniAttRawRec rawRec(std::array<int16_t, 12> ch, uint8_t cmd = 1)
{
    TMiniAttRawRec r;
    r.Command = cmd;
    r.Ch = ch;
    return r;
}

// "$AS", the channels as hex, two more characters.
QString miniAttLine(const std::array<int16_t, 12>& ch)
{
    QString s = "$AS";
    for (int16_t v : ch)
        s += QString::asprintf("%02X%02X", uint8_t(v), uint8_t(uint16_t(v) >> 8));
    return s + "\r\n";
}

struct CompassSentences : ::testing::Test {
    TestSupport::TDataFolderFixture data;
    TCompassProcessor compass;
};

} // namespace

TEST_F(CompassSentences, LineForms)
{
    struct Case {
        const char* line;
        Want want;
    };
    const Case cases[] = {
        {"$C123.4R-1.5P2.5T21.0*7F", {0x0F, 123.4, -1.5, 2.5}},
        {"$HCHDG,350.0,,,15.0,E*1B", {0x01, 5.0}},
        {"$HCHDG,350.0,2.0,W,,", {0x01, 348.0}},              // deviation when no variation
        {"$HCHDG,5.0,,,15.0,W", {0x01, 350.0}},
        {"$HCHDG,-1,,,15.0,E", {0x00}},                        // -1 reads as no heading
        {"$HCHDG,350.0,,", {0x00}},                            // five fields
        {"$HCHDT,271.5,T", {0x01, 271.5}},
        {"$HCHDM,90,M", {0x01, 90.0}},
        {"$PHTRO,1.5,P,2.5,B", {0x06, 0, -2.5, -1.5}},
        {"$PHTRO,1.5,M,2.5,T", {0x06, 0, 2.5, 1.5}},
        {"$PHTRO,-1,P,2.5,BOW", {0x02, 0, -2.5}},              // a field reading -1 is skipped
        {"$PHTRO,,P,x,B", {0x00}},
        {"H1234*", {0x01, 123.4}},                             // no point: tenths
        {"H1234", {0x01, 12.3}},                               // the last character is never read
        {"H12.5R1.5P-2.0*", {0x07, 12.5, 1.5, -2.0}},
        {"H1R2P3X", {0x07, 0.1, 0.2, 0.3}},
        {"P12R345", {0x06, 0, 34, 12}},                         // no heading, no division
        {"XYZ", {0x00}},
        {"", {0x00}},
        {"$AS0102", {0x00}},                                   // no MiniAttSen loaded
    };
    for (const Case& c : cases) {
        compass.Rec.Heading = compass.Rec.Roll = compass.Rec.Pitch = 0;
        compass.ProcessSentence(c.line, 0);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(compass.Rec.Flags, c.want.flags);
        EXPECT_NEAR(compass.Rec.Heading, c.want.heading, 1e-12);
        EXPECT_NEAR(compass.Rec.Roll, c.want.roll, 1e-12);
        EXPECT_NEAR(compass.Rec.Pitch, c.want.pitch, 1e-12);
        EXPECT_EQ(compass.HasData(), c.want.flags != 0);
    }
}

// HDG gives the sensor's heading with its deviation and the magnetic variation: the true heading
// is sensor + deviation + variation, east adding and west subtracting, in 0..360. Either may be
// left out.
TEST_F(CompassSentences, HdgAppliesDeviationAndVariation)
{
    const struct {
        const char* line;
        double heading;
    } cases[] = {
        {"$HCHDG,101.1,2.0,E,3.0,W", 100.1},
        {"$HCHDG,101.1,2.0,E,3.0,W*50", 100.1},
        {"$HCHDG,359.0,1.5,E,0.5,E", 1.0},
        {"$HCHDG,10.0,5.0,W,10.0,W", 355.0},
        {"$HCHDG,180.0,2.5,W,2.5,E", 180.0},
        {"$HCHDG,358.0,1.0,E,1.0,E", 0.0},     // 360 is 0
        {"$HCHDG,350.0,,,15.0,E", 5.0},        // variation only
        {"$HCHDG,350.0,2.0,W,,", 348.0},       // deviation only
        {"$HCHDG,90.0,,,,", 90.0},
        {"$HCHDG,0.0,0.0,E,0.0,W", 0.0},
    };
    for (const auto& c : cases) {
        compass.ProcessSentence(c.line, 0);
        EXPECT_EQ(compass.Rec.Flags, TCompassRec::HeadingBit) << c.line;
        EXPECT_NEAR(compass.Rec.Heading, c.heading, 1e-9) << c.line;
    }
}

// A heading or attitude field sent empty is no value: its bit stays clear and the record keeps
// the last number. A sentence whose checksum is there and wrong brings nothing.
TEST_F(CompassSentences, EmptyFieldsBringNoValue)
{
    struct Case {
        bool real;   // as a receiver sent it (data/receiver_lines.nmea)
        const char* line;
        Want want;
    };
    // Before each line: heading 77, roll 7, pitch -7.
    const Case cases[] = {
        {true, "$GPHDT,,T*1B", {0x00, 77, 7, -7}},
        {true, "$APHDM,218.634,M*39", {0x01, 218.634, 7, -7}},
        {false, "$HEHDG,,,,,", {0x00, 77, 7, -7}},
        {false, "$HEHDG,,2.0,E,3.0,W", {0x00, 77, 7, -7}},
        {false, "$PHTRO,,P,2.5,B", {0x02, 0, -2.5, -7}},   // no heading field: 0, as every TRO
        {false, "$CR1.5P2.5*42", {0x06, 77, 1.5, 2.5}},    // "C" with nothing after it
        {false, "HR15P25*", {0x06, 77, 1.5, 2.5}},         // tenths, but not of the kept heading
        {false, "$HEHDT,271.5,T*2F", {0x00, 77, 7, -7}},   // wrong checksum
        {false, "$HEHDT,271.5,T*2E", {0x01, 271.5, 7, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.real) {
            EXPECT_TRUE(TestSupport::IsReceiverLine(c.line));
        }
        compass.Rec.Heading = 77;
        compass.Rec.Roll = 7;
        compass.Rec.Pitch = -7;
        compass.ProcessSentence(c.line, 0);
        EXPECT_EQ(compass.Rec.Flags, c.want.flags);
        EXPECT_NEAR(compass.Rec.Heading, c.want.heading, 1e-12);
        EXPECT_NEAR(compass.Rec.Roll, c.want.roll, 1e-12);
        EXPECT_NEAR(compass.Rec.Pitch, c.want.pitch, 1e-12);
    }
}

TEST_F(CompassSentences, LetterTaggedExtras)
{
    compass.ProcessSentence("$C10T-2.5X1Y-2Z3.5E4.6*00", 0);
    EXPECT_EQ(compass.Rec.Flags, 0x19);
    EXPECT_EQ(compass.Rec.Temperature, -2.5);
    EXPECT_EQ(compass.Rec.MagY, -2.0);
    EXPECT_EQ(compass.Rec.MagZ, 3.5);
    EXPECT_EQ(compass.Rec.Error, 5);

    compass.ProcessSentence("$PHTRH,1.5,P,2.5,T,0.5,O", 0);
    EXPECT_EQ(compass.Rec.Flags, 0x26);
    EXPECT_DOUBLE_EQ(compass.Rec.TrhThird, -0.5 * 9.80665);

    // Incomplete letter-tagged lines change nothing, not even the values they would clear.
    compass.Rec.Heading = 77;
    for (const char* line : {"$C123.4R1.0", "$C123.4R1.0*", "$X1Y2"}) {
        compass.ProcessSentence(line, 0);
        EXPECT_EQ(compass.Rec.Flags, 0) << line;
        EXPECT_EQ(compass.Rec.Heading, 77) << line;
    }
    // Magnetic vector only with all three; an error too large for its field is not taken.
    compass.ProcessSentence("$C1X1Y2E1e12*00", 0);
    EXPECT_EQ(compass.Rec.Flags, 0x01);
    EXPECT_EQ(compass.Rec.Error, 5);
}

TEST_F(CompassSentences, RecordCodec)
{
    TCompassRec r;
    r.Heading = 359.5;
    r.Roll = -1.25;
    r.Pitch = 2.5;
    r.TrhThird = 9.80665;
    r.Flags = 0x27;
    r.MagX = 1;
    r.MagY = -2;
    r.MagZ = 3;
    r.Temperature = 21.5;
    r.Error = -7;
    const auto b = CompassRecBytes(r);
    EXPECT_EQ(LE::getF64(b.data() + 0), 359.5);
    EXPECT_EQ(LE::getF64(b.data() + 24), 9.80665);
    EXPECT_EQ(b[32], 0x27);
    for (int i = 33; i < 40; ++i)
        EXPECT_EQ(b[size_t(i)], 0) << i;
    EXPECT_EQ(LE::getF64(b.data() + 40), 1.0);
    EXPECT_EQ(LE::getF64(b.data() + 64), 21.5);
    EXPECT_EQ(LE::getI32(b.data() + 72), -7);

    TCompassRec back;
    ASSERT_TRUE(DecodeCompassRec(b.data(), b.size(), back));
    EXPECT_EQ(CompassRecBytes(back), b);

    back.Heading = 1;
    EXPECT_FALSE(DecodeCompassRec(b.data(), b.size() - 1, back));
    auto bad = b;
    LE::putF64(bad.data() + 16, std::nan(""));
    EXPECT_FALSE(DecodeCompassRec(bad.data(), bad.size(), back));
    EXPECT_EQ(back.Heading, 1);
}

TEST_F(CompassSentences, MiniAttSenLines)
{
    // Level and right way up, facing north.
    const std::array<int16_t, 12> level{0, 0, -1000, 100, 0, 0, 0, 0, 0, 0, 0, 20};
    // Without a calibration file the sensor stays unloaded and its lines are ignored.
    data.write("short.cal", QByteArray(177, '\0'));
    EXPECT_FALSE(compass.LoadMiniAttCalibration("short.cal"));
    compass.ProcessSentence(miniAttLine(level), 0);
    EXPECT_EQ(compass.Rec.Flags, 0);

    const auto block = calBlock(false);
    data.write("sensor.cal", QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size())));
    ASSERT_TRUE(compass.LoadMiniAttCalibration("sensor.cal"));
    const QString good = miniAttLine(level);
    ASSERT_EQ(good.size(), 53);
    // 47 hex digits, 25 bytes, a character that is no hex digit.
    for (const QString& bad : {good.left(52), good.left(51) + "00\r\n", QString(good).replace(5, 1, "G")}) {
        compass.ProcessSentence(bad, 0);
        EXPECT_EQ(compass.Rec.Flags, 0) << bad.toStdString();
    }
    compass.ProcessSentence(good, 0.5);
    EXPECT_EQ(compass.Rec.Flags, 0x07);
    EXPECT_EQ(compass.LastMiniAttLine().Text, good);
    EXPECT_EQ(compass.LastMiniAttLine().Time, 0.5);
    EXPECT_NEAR(compass.Rec.Pitch, 0, 1e-9);
    EXPECT_NEAR(compass.Rec.Roll, 0, 1e-9);
    EXPECT_FALSE(compass.HasMiniAttDepth());
    EXPECT_EQ(compass.MiniAttDepth(), 0.0);
}

TEST_F(CompassSentences, MiniAttSenCalibrationSteps)
{
    TMiniAttSenProcessor s;
    s.LoadCalibration(calBlock(false));
    EXPECT_EQ(s.Channel(0).Offset, 0);
    EXPECT_FLOAT_EQ(s.Channel(0).Scale, 0.001f);
    EXPECT_FLOAT_EQ(s.Channel(3).Scale, float(49.2471 / 1000));
    EXPECT_EQ(s.Channel(6).Offset, 0);
    EXPECT_FLOAT_EQ(s.Channel(6).Scale, 1.0f);
    EXPECT_FALSE(s.GyroCal());

    // Offsets round toward zero; equal limits give scale 1.
    s.StartCal(5, 0, 2);
    s.TrackMinMax(rawRec({-7, 4, 0}, 5), 0, 2);
    s.TrackMinMax(rawRec({2, 4, 0}, 5), 0, 2);
    s.TrackMinMax(rawRec({999, 999, 999}, 6), 0, 2);   // another command byte: not tracked
    s.FinishGravityCal();
    EXPECT_EQ(s.Channel(0).Offset, -2);
    EXPECT_FLOAT_EQ(s.Channel(0).Scale, float(2.0 / 9));
    EXPECT_EQ(s.Channel(1).Offset, 4);
    EXPECT_FLOAT_EQ(s.Channel(1).Scale, 1.0f);

    // A tracked turn is what the compass calibration uses: X spans 400, Y 200.
    s.StartCompassCal();
    EXPECT_EQ(s.CalMode(), TMiniAttSenProcessor::CompassCalMode);
    for (auto xy : {std::pair{-100, 50}, {300, -150}, {0, 50}})
        s.TrackCompassMinMax(rawRec({0, 0, 0, int16_t(xy.first), int16_t(xy.second)}, 9));
    s.FinishCompassCal();
    EXPECT_EQ(s.CompassSx(), 1.0);   // ry / rx below 1 counts as 1
    EXPECT_EQ(s.CompassSy(), 2.0);
    EXPECT_EQ(s.CompassOx(), 200 - 300);
    EXPECT_EQ(s.CompassOy(), (100 - 50) * 2.0);

    // Mounted upside down the Y limits turn over.
    TMiniAttSenProcessor inv;
    auto block = calBlock(false, true);
    LE::put16(block.data() + 172, uint16_t(-40));   // Y -40..100 becomes -100..40
    inv.LoadCalibration(block);
    EXPECT_EQ(inv.CompassSy(), 200.0 / 140);
    EXPECT_EQ(inv.CompassOy(), (70 - 40) * (200.0 / 140));
}

TEST_F(CompassSentences, MiniAttSenAttitude)
{
    TMiniAttSenProcessor s;
    s.LoadCalibration(calBlock(false));
    // Upside down and not inverted: roll 0.2 rad becomes -0.2 - pi, that is pi - 0.2.
    s.ProcessRaw(rawRec({200, 0, 1000, 100, 0, 0}), false, true, 0);
    const double r = std::asin(200 * double(0.001f));
    EXPECT_TRUE(s.UpsideDown());
    EXPECT_NEAR(s.Roll(), Pi - r, 1e-12);
    // The same sensor inverted reads right way up.
    s.ProcessRaw(rawRec({200, 0, 1000, 100, 0, 0}), true, true, 0);
    EXPECT_FALSE(s.UpsideDown());
    EXPECT_NEAR(s.Roll(), -r, 1e-12);

    // Pitch from Y, heading from the tilt-compensated field; both smoothed by 0.3.
    TMiniAttSenProcessor t;
    t.LoadCalibration(calBlock(false));
    t.ProcessRaw(rawRec({0, 500, -1000, 0, -100, 0}), false, true, 0);
    EXPECT_NEAR(t.Pitch(), -Pi / 6, 1e-6);   // scales are single precision
    EXPECT_NEAR(t.SmoothPitch(), t.Pitch() * 0.3, 1e-12);
    EXPECT_NEAR(t.Heading(), Pi / 2, 1e-12);   // Xh 0, Yh < 0
    EXPECT_NEAR(t.SmoothHeading(), Pi / 2 * 0.3, 1e-12);
    // The shorter way round: from 0.15 pi toward 1.9 pi goes down through 0.
    t.ProcessRaw(rawRec({0, 0, -1000, 100, 31, 0}), false, true, 0);
    EXPECT_NEAR(t.Heading(), 2 * Pi - std::atan(0.31), 1e-12);
    const double expect = std::fmod(Pi * 0.15 + 0.3 * (-std::atan(0.31) - Pi * 0.15) + 2 * Pi, 2 * Pi);
    EXPECT_NEAR(t.SmoothHeading(), expect, 1e-12);

    // Temperature compensation: channel := rawRec + Round((reference - channel 11) x c / 100).
    auto block = calBlock(false);
    block[158] = 50;          // channel 0
    block[158 + 3] = 0xF6;    // channel 3: -10
    block[169] = 25;          // reference temperature (and the coefficient of channel 11)
    TMiniAttSenProcessor c;
    c.LoadCalibration(block);
    c.ProcessRaw(rawRec({100, 7, -1000, 100, 0, 0, 0, 0, 0, 0, 0, 20}), false, true, 0);
    const auto comp = c.TempCompensate(true);
    EXPECT_EQ(comp[0], 100 + 2);     // 5 x 50 / 100 = 2.5, halves to even
    EXPECT_EQ(comp[1], 7);
    EXPECT_EQ(comp[3], 100 - 0);     // -0.5 halves to even: 0
    EXPECT_EQ(comp[11], 20 + 1);     // 5 x 25 / 100 = 1.25
    EXPECT_EQ(c.TempCompensate(false)[0], 100);

    // Depth: the smoothed channel 9 times the depth scale.
    LE::putF32(block.data() + 146, 0.5f);
    TCompassProcessor withDepth;
    data.write("depth.cal", QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size())));
    ASSERT_TRUE(withDepth.LoadMiniAttCalibration("depth.cal"));
    withDepth.ProcessSentence(miniAttLine({0, 0, -1000, 100, 0, 0, 0, 0, 0, 1000, 0, 25}), 0);
    ASSERT_TRUE(withDepth.HasMiniAttDepth());
    EXPECT_DOUBLE_EQ(withDepth.MiniAttDepth(), 1000 * 0.1 * 0.5);
    withDepth.ZeroMiniAttDepth(true);
    EXPECT_DOUBLE_EQ(withDepth.GetMiniAttDepthOffset(), 50.0);
    withDepth.ZeroMiniAttDepth(false);
    EXPECT_EQ(withDepth.GetMiniAttDepthOffset(), 0.0);
}

// Rolled a quarter turn, level and facing north, every gyro weight of the heading blend is
// near zero; a spinning yaw gyro must not throw the heading about.
TEST_F(CompassSentences, BlendHeadingWithNoUsefulGyro)
{
    TMiniAttSenProcessor s;
    ASSERT_TRUE(s.LoadCalibration(calBlock(true)));
    const auto sample = rawRec({1000, 0, 0, 100, 0, 0, 0, 0, 500, 0, 0, 20});
    // Times running backwards keep the gyros settling while the smoothed roll reaches 90°.
    TDateTime t = 1.0;
    for (int i = 0; i < 200; ++i)
        s.ProcessRaw(sample, false, true, t -= 0.1 / 86400);
    for (int i = 0; i < 10; ++i) {
        s.ProcessRaw(sample, false, true, t += 0.1 / 86400);
        ASSERT_TRUE(std::isfinite(s.BlendedHeading()));
        EXPECT_NEAR(s.BlendedRoll(), Pi / 2, 1e-9) << i;
        EXPECT_NEAR(s.BlendedHeading(), 0, 1e-9) << i;
    }
}

// During warm-up the blended angles follow the measured ones; afterwards the gyros move them.
TEST_F(CompassSentences, GyroBlendAfterWarmUp)
{
    TMiniAttSenProcessor s;
    ASSERT_TRUE(s.LoadCalibration(calBlock(true)));
    const int16_t y = int16_t(std::lround(std::sin(0.1) * 1000));
    auto sample = rawRec({0, y, -1000, 100, 0, 0, 0, 0, 0, 0, 0, 20});
    TDateTime t = 1.0;
    for (int i = 0; i < 6; ++i) {
        s.ProcessRaw(sample, false, true, t += 0.1 / 86400);
        EXPECT_EQ(s.BlendedPitch(), s.Pitch()) << i;
    }
    // Ready: a pitch rate of 100 counts (9.375 °/s) over 0.1 s adds 0.9375°, plus 5% of the gap
    // to the smoothed pitch.
    sample.Ch[6] = 100;
    const double before = s.BlendedPitch();
    s.ProcessRaw(sample, false, true, t += 0.1 / 86400);
    const double rate = 100 * TMiniAttSenProcessor::GyroDegPerCount * Pi / 180;
    EXPECT_NEAR(s.BlendedPitch(), before + rate * 0.1 + (s.SmoothPitch() - before) * 0.05, 1e-9);
}
