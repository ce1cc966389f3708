// GPS sentences the road an operator's receiver takes: a serial channel under "Comms", the card
// group's instrument link, generic data on node 245, the generic node and the global values.

#include "card_group_fixture.h"

#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "sim/sim_nmea_instrument.h"
#include "support/pty_pair.h"

#include <cmath>

namespace {

class GpsSentences : public CardGroup
{
};

TEST_F(GpsSentences, NmeaThroughAPseudoTerminalSetsTheFix)
{
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    TestSupport::PtyPair port(5);
    channel(QStringLiteral("Gps"), 2, 5);

    TConGlobals globals;
    TConGeneric gps;
    gps.SetNode(NodeGps);
    gps.SetConnection(&main);
    int lines = 0;
    // As the data module wires its GPS node: generic type 5 is a sentence for the global values.
    gps.OnGenericWrite = [&](TConGeneric*, const uint8_t* data, uint16_t len, uint16_t type) {
        if (type == 5) {
            ++lines;
            globals.ProcessGPS(QString::fromLatin1(reinterpret_cast<const char*>(data), len));
        }
    };
    gps.SetActive(true);
    start();

    TSimNmeaInstrument receiver;
    const QByteArray first = receiver.NextSentence();
    // A line split across two writes still arrives as one sentence.
    ASSERT_TRUE(port.write(first.left(20)));
    ASSERT_TRUE(port.write(first.mid(20) + receiver.NextSentence()));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return lines == 2; }));

    EXPECT_NEAR(globals.GPSLatitude(), 57 + 30.1001 / 60, 1e-9);
    EXPECT_NEAR(globals.GPSLongitude(), -(2 + 5.2001 / 60), 1e-9);
    EXPECT_TRUE(globals.GPSPositionItem().Valid);
    EXPECT_EQ(globals.GPSSentence().trimmed(), QString::fromLatin1(receiver.Sentence(
        "GPGGA,120001.00,5730.1001,N,00205.2001,W,1,08,0.9,12.1,M,48.0,M,,")).trimmed());
    gps.SetActive(false);
}

} // namespace
