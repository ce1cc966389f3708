#include "sensors/nmea_checksum.h"
#include "receiver_lines.h"

#include <gtest/gtest.h>

TEST(NmeaChecksum, FormsOfALine)
{
    using enum TNmeaChecksum;
    struct Case {
        const char* line;
        TNmeaChecksum expect;
    };
    const Case cases[] = {
        {"$GPHDT,,T*1B", Good},
        {"$GPHDT,,T*1b", Good},                       // lower-case digits
        {"  $GPHDT,,T*1B\r\n", Good},                 // blanks and the line end around it
        {"$GPHDT,,T*1C", Wrong},
        {"$GPHDT,,T", Absent},                        // receivers may send none
        {"$GPHDT,,T*", Absent},
        {"$GPHDT,,T*1", Absent},                      // one digit is no checksum
        {"$GPHDT,,T*1G", Absent},
        {"$GPHDT,,T*1B0", Absent},                    // the "*" is not third from the end
        {"!AIVDM,1,1,,B,15MgK45P3@G?fl0E`JbR0OwT0@MS,0*4D", Good},
        {"$C123.4R-1.5P2.5T21.0*00", Absent},         // letter-tagged: no comma, its own rules
        {"GPHDT,,T*1B", Absent},                      // no "$"
        {"$GPHDT,,T*1B\r\n$GPHDT,,T*1B", Absent},     // two lines at once, not one sentence
        {"", Absent},
        {"$*00", Absent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NmeaChecksum(QString::fromLatin1(c.line)), c.expect) << c.line;
}

// Every real line that ends in two hexadecimal digits passes; the one a receiver cut short in
// its checksum is taken as a line without one.
TEST(NmeaChecksum, RealReceiverLinesPass)
{
    const QStringList& lines = TestSupport::ReceiverLines();
    ASSERT_GE(lines.size(), 20);
    int cut = 0;
    for (const QString& l : lines) {
        const TNmeaChecksum c = NmeaChecksum(l);
        const bool whole = l.at(l.size() - 3) == u'*';
        EXPECT_EQ(c, whole ? TNmeaChecksum::Good : TNmeaChecksum::Absent) << l.toStdString();
        cut += whole ? 0 : 1;
    }
    EXPECT_EQ(cut, 1);
}
