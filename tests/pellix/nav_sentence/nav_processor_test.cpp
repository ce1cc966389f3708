/*
 * Checks TNavProcessor's MPG sentence parsing against a table of sentences, then its hex-byte and
 * checksum helpers, the readout texts built from a TNavDataRec, and the window size chosen for
 * each size index. Each table row gets a fresh processor, so no value carries over between rows; a
 * separate test parses two sentences on one processor to show that a failing sentence clears the
 * record. Taken together, the rows state the rules: the line starts with '$', the checksum covers
 * the text up to the first '*', the kind matches in any case, the line has as many fields as the
 * valid one, and each value field sets its own flag bit.
 */
#include "pellix/nav_sentence/nav_processor.h"
#include "pellix/nav_sentence/nav_readout.h"

#include <gtest/gtest.h>

using namespace Pellix;

namespace {

// The flags a fully valid sentence sets, where speed, course and depth all parse.
constexpr uint8_t All = TNavDataRec::SpeedBit | TNavDataRec::CourseBit | TNavDataRec::DepthBit;

// One table row: the expected return of ParseNavSentence, the expected Data().Flags, and the
// values. Values are compared only when the return is true, and a field whose bit is clear is
// expected to read zero.
struct SentenceCase {
    const char* name;
    const char* sentence;
    bool result;
    uint8_t flags;
    double speed, course, depth;
};

// Checksums worked out by hand over the characters between '$' and the first '*'.
const SentenceCase Sentences[] = {
    {"valid", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72", true, All, 6.5, 180.0, 12.3},
    {"line end", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72\r\n", true, All, 6.5, 180.0, 12.3},
    {"more fields", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72,x,y", true, All, 6.5, 180.0, 12.3},
    {"kind any case", "$gpmpg,1,2,3,4,5,6.5,7,180.0,12.3,10,*52", true, All, 6.5, 180.0, 12.3},
    {"wrong checksum", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*73", true, 0, 0, 0, 0},
    {"other kind", "$GPMPX,1,2,3,4,5,6.5,7,180.0,12.3,10,*6D", true, 0, 0, 0, 0},
    {"eleven fields", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,*5F", true, 0, 0, 0, 0},
    {"no star", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,72", true, 0, 0, 0, 0},
    {"one hex digit", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*7", true, 0, 0, 0, 0},
    {"not hex", "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*7G", true, 0, 0, 0, 0},
    {"speed -1 missing", "$GPMPG,1,2,3,4,5,-1,7,180.0,12.3,10,*43", true, TNavDataRec::CourseBit | TNavDataRec::DepthBit, 0, 180.0, 12.3},
    {"speed -1.5 valid", "$GPMPG,1,2,3,4,5,-1.5,7,180.0,12.3,10,*58", true, All, -1.5, 180.0, 12.3},
    {"lower-case hex, bad fields", "$GPMPG,1,2,3,4,5,6.5,7,,abc,10,*2b", true, TNavDataRec::SpeedBit, 6.5, 0, 0},
    {"nan course", "$GPMPG,1,2,3,4,5,6.5,7,nan,12.3,10,*34", true, TNavDataRec::SpeedBit | TNavDataRec::DepthBit, 6.5, 0, 12.3},
    {"overflowing course", "$GPMPG,1,2,3,4,5,6.5,7,1e999,12.3,10,*38", true, TNavDataRec::SpeedBit | TNavDataRec::DepthBit, 6.5, 0, 12.3},
    // An earlier '*' ends the checksummed range: the sender's sum over the whole line fails,
    // only the sum up to that '*' passes.
    {"earlier star, whole-line sum", "$GPMPG,1,2*,3,4,5,6.5,7,180.0,12.3,10,*58", true, 0, 0, 0, 0},
    {"earlier star, short sum", "$GPMPG,1,2*,3,4,5,6.5,7,180.0,12.3,10,*4E", true, All, 6.5, 180.0, 12.3},
    {"no dollar", "GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72", false, 0, 0, 0, 0},
    {"empty", "", false, 0, 0, 0, 0},
    {"dollar alone", "$", true, 0, 0, 0, 0},
};

} // namespace

TEST(NavSentence, ParsesChecksFieldsAndFlags)
{
    // A new processor for each row, so a row never sees values left by the row before it.
    for (const SentenceCase& c : Sentences) {
        SCOPED_TRACE(c.name);
        TNavProcessor p;
        EXPECT_EQ(p.ParseNavSentence(QString::fromLatin1(c.sentence)), c.result);
        EXPECT_EQ(p.Data().Flags, c.flags);
        // Rows that return false (no '$', empty text) are checked for zero flags only.
        if (c.result) {
            EXPECT_DOUBLE_EQ(p.Data().Speed, c.speed);
            EXPECT_DOUBLE_EQ(p.Data().Course, c.course);
            EXPECT_DOUBLE_EQ(p.Data().Depth, c.depth);
        }
    }
}

// A failing sentence after a valid one sets the flags and all three values to zero instead of
// keeping the last good ones; the window logic, not the processor, keeps the last text on screen.
TEST(NavSentence, AFailedSentenceClearsTheLastValues)
{
    TNavProcessor p;
    ASSERT_TRUE(p.ParseNavSentence("$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72"));
    ASSERT_EQ(p.Data().Flags, All);
    // Same fields as the valid line, but checksum 00 does not match.
    p.ParseNavSentence("$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*00");
    EXPECT_EQ(p.Data().Flags, 0);
    EXPECT_EQ(p.Data().Speed, 0);
    EXPECT_EQ(p.Data().Course, 0);
    EXPECT_EQ(p.Data().Depth, 0);
}

// HexByte reads the first two characters as a hex byte in either case and ignores anything after
// them ("aB9" gives 0xAB). Fewer than two characters, or a non-hex one such as a leading space,
// fails.
TEST(NavSentence, HexByteAndChecksumRange)
{
    const struct {
        const char* text;
        bool ok;
        int byte;
    } hex[] = {{"72", true, 0x72}, {"ff", true, 0xFF}, {"aB9", true, 0xAB}, {"7", false, 0}, {"", false, 0},
               {"G1", false, 0}, {" 1", false, 0}};
    for (const auto& h : hex) {
        SCOPED_TRACE(h.text);
        // Starting at 0x55 shows that HexByte writes the byte on both outcomes: zero on failure.
        uint8_t b = 0x55;
        EXPECT_EQ(TNavProcessor::HexByte(QString::fromLatin1(h.text), b), h.ok);
        EXPECT_EQ(b, h.byte);
    }
    // The checksum is the XOR of the characters after '$' up to '*'. Here 'A' (0x41) ^ 'B' (0x42)
    // gives 0x03.
    EXPECT_TRUE(TNavProcessor::NavChecksumOk(u"$AB*", 'A' ^ 'B'));
    EXPECT_TRUE(TNavProcessor::NavChecksumOk(u"AB*", 'A' ^ 'B'));   // no '$': from the start
    // Without a '*' nothing is summed, so only an expected value of 0 passes; 0x03 fails on the
    // next line.
    EXPECT_TRUE(TNavProcessor::NavChecksumOk(u"$AB", 0));          // no '*': nothing summed
    EXPECT_FALSE(TNavProcessor::NavChecksumOk(u"$AB", 'A' ^ 'B'));
    // A '*' ahead of the '$' ends the range before any character is summed, so the sum stays 0.
    EXPECT_TRUE(TNavProcessor::NavChecksumOk(u"*$AB", 0));         // '*' before '$'
}

// Values are rounded to one decimal and given their unit: 6.46 gives "6.5knt", 12.34 gives
// "12.3m", and course gets a degree sign. A field whose bit is clear gives an empty optional, even
// though its value is set.
TEST(NavSentence, ReadoutTextsKeepTheirValidBits)
{
    TNavDataRec d;
    d.Speed = 6.46;
    d.Course = 180;
    d.Depth = 12.34;
    d.Flags = TNavDataRec::CourseBit | TNavDataRec::SpeedBit;
    EXPECT_EQ(NavReadoutText(TNavReadout::Course, d), QString::fromUtf8("180.0\u00B0"));
    EXPECT_EQ(NavReadoutText(TNavReadout::Speed, d), QString("6.5knt"));
    EXPECT_FALSE(NavReadoutText(TNavReadout::Depth, d).has_value());
    d.Flags = TNavDataRec::DepthBit;
    EXPECT_EQ(NavReadoutText(TNavReadout::Depth, d), QString("12.3m"));
    // Each readout names the settings value that stores its size.
    EXPECT_STREQ(NavReadoutInfo(TNavReadout::Course).SizeSetting, "NavCourseDisplaySize");
}

// Indexes 0 to 2 give three distinct sizes. Out-of-range indexes (3 and -1) give 66x27 with font
// 12, which is one pixel wider than index 0's 65x27.
TEST(NavSentence, ReadoutWindowSizes)
{
    const struct {
        int size;
        int clientWidth, clientHeight, font;
    } sizes[] = {{0, 65, 27, 12}, {1, 74, 32, 15}, {2, 89, 37, 18}, {3, 66, 27, 12}, {-1, 66, 27, 12}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.size);
        const TNavDisplaySize d = NavDisplaySize(s.size);
        EXPECT_EQ(d.ClientWidth(), s.clientWidth);
        EXPECT_EQ(d.ClientHeight(), s.clientHeight);
        EXPECT_EQ(d.FontSize, s.font);
    }
}
