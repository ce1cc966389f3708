/*
 * Tests the barometer and pipe-tracker line parsers and the generic-data connection node against a
 * message exchange. The fixture puts a recording console node, a recording instrument node and a
 * TConGeneric registered as NodeGps on one exchange. It collects whatever the generic node hands
 * its owner through OnGenericWrite and OnAux. Tests send messages from the instrument node to
 * NodeGps, or write through the generic node, then check the collected events, the logger's
 * entries and what the console node recorded.
 */
#include "sensors/barometer_processor.h"
#include "core/con_exchange.h"
#include "sensors/con_generic.h"
#include "sensors/pipetracker_processor.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

struct BaroPipeTracker : ::testing::Test {
    TConExchange ex;
    TRecordingLogger logger;
    TRecordingNode link{NodeConsole, 10};   // stands in for the serial link
    TRecordingNode sensor{NodeGps, 10};     // sends as the instrument
    TConGeneric gps;

    struct Event {
        std::vector<uint8_t> data;
        uint16_t type;
    };
    std::vector<Event> generic;
    std::vector<QString> aux;

    void SetUp() override
    {
        ex.AllowRemoteConnects = false;
        ex.SetLogger(&logger);
        // Logging is switched on because two tests count the recorded log entries, dropped
        // messages included.
        logger.logging = true;
        for (TConNode* n : std::initializer_list<TConNode*>{&link, &sensor, &gps})
            n->SetConnection(&ex);
        link.SetActive(true);
        sensor.SetActive(true);
        gps.SetNode(NodeGps);
        gps.Priority = 0;
        // Copies the len bytes into an owned vector so the tests can compare contents later, and
        // checks the sender is the fixture's node.
        gps.OnGenericWrite = [this](TConGeneric* s, const uint8_t* d, uint16_t len, uint16_t type) {
            EXPECT_EQ(s, &gps);
            generic.push_back({{d, d + len}, type});
        };
        gps.OnAux = [this](TConGeneric*, const QString& text) { aux.push_back(text); };
        gps.SetActive(true);
        // Every message test relies on gps being registered on the exchange as NodeGps.
        ASSERT_TRUE(gps.IsRegistered());
    }

    // A message as the link delivers it: Len and kind, then the bytes given.
    static TConMsg genericMsg(uint16_t len, uint16_t type, const QByteArray& bytes)
    {
        // The payload starts at offset 19, after the Len field at 15 and the kind at 17, so
        // "$GPGGA" gives a 25-byte message.
        TConMsg m(uint16_t(19 + bytes.size()));
        m.setTx(NodeGps);
        m.setRx(NodeConsole);
        m.setMsgType(mtGenericData);
        m.setSeq(SeqSingle);
        // Len is written apart from the bytes, so a test can claim more bytes than are sent
        // (dropped) or fewer (truncated).
        m.setU16(15, len);
        m.setU16(17, type);
        m.setBytes(19, bytes.constData(), size_t(bytes.size()));
        return m;
    }
};

} // namespace

TEST_F(BaroPipeTracker, BarometerLines)
{
    struct Case {
        const char* line;
        std::optional<double> mbar;
        double otherwise = 0;   // the pressure left when the line brings none
    };
    const Case cases[] = {
        {"*00011013.25", 1013.25},   // the first five characters go
        {"*00011013.25\r\n", 1013.25},
        {"1013.2 MBAR", 1013.2},
        {"  1013.2mbar ", 1013.2},
        {"HPA1013.2", 1013.2},
        {"hpa1013.2", 1013.2},
        {"1005", 1005.0},
        {"850 MBAR", 900.0},         // limited to 900..1100
        {"*00011200.0", 1100.0},
        {"12 MBAR", {}},             // seven characters: nothing is removed, no number
        {"HPA1013", {}, 5},          // seven characters: no value taken, the last one stays
        {"*000", {}, 5},
        {"*0001", {}, 5},
        {"", {}, 5},
        {"MBAR", {}},
        {"1e999 MBAR", {}},          // not finite
        {"nan MBAR", {}},
    };
    // A fresh processor preset to Pressure 5 and Valid true shows whether a line clears Valid and
    // whether it leaves 5, as "HPA1013" does, or resets the pressure to 0, as "12 MBAR" does.
    for (const Case& c : cases) {
        TBarometerProcessor baro;
        baro.Pressure = 5;
        baro.Valid = true;
        baro.ProcessSentence(c.line);
        EXPECT_EQ(baro.Valid, c.mbar.has_value()) << c.line;
        EXPECT_DOUBLE_EQ(baro.Pressure, c.mbar.value_or(c.otherwise)) << c.line;
    }
}

TEST_F(BaroPipeTracker, PipeTrackerLines)
{
    struct Case {
        QString line;
        uint8_t flags;
        double lateral, vertical, altitude, burial;
    };
    // The blank-led form: lateral at 37..41, vertical 46..49, burial 54..58, altitude 65..69.
    QString columns(70, u' ');
    // replace counts from 0, so index 36 is column 37 of the layout described above.
    columns.replace(36, 5, "-1.25");
    columns.replace(45, 4, "0.50");
    columns.replace(53, 5, "0.125");
    columns.replace(64, 5, "3.750");
    const Case cases[] = {
        {":T 012300451000abcd", 0x07, 1.23, 0.45, 10.0, 0},
        {":I+0001000200030004", 0x0F, 0.01, 0.02, 0.03, 0.04},
        {":I--012 00200030004", 0x0F, -0.12, 0.02, 0.03, 0.04},
        {":S 0012300045010000000", 0x0F, 1.23, 0.45, 10.0, 0},    // the last field is short: "0000"
        {":T 0123", 0x01, 1.23, 9, 9, 9},                          // short: no more values
        {":T 0123    1000abcd", 0x05, 1.23, 9, 10.0, 0},           // blank: no value; abcd: 0
        {columns, 0x0F, -1.25, 0.5, 3.75, 0.125},
        {columns.left(50), 0x03, -1.25, 0.5, 9, 9},
        {"  ", 0x00, 9, 9, 9, 9},                                   // too short: left as it was
        {"xyz", 0x00, 9, 9, 9, 9},                                  // no form: values stay
    };
    for (const Case& c : cases) {
        TPipetrackerProcessor ptrk;
        // All four flags set and every value 9, so a field the line does not bring still reads 9.
        ptrk.Rec = {0x0F, 9, 9, 9, 9};
        ptrk.ProcessSentence(c.line);
        SCOPED_TRACE(c.line.toStdString());
        // A line of two characters or fewer is not parsed at all, so its flags stay 0x0F.
        EXPECT_EQ(ptrk.Rec.Flags, c.line.size() > 2 ? c.flags : 0x0F);
        EXPECT_DOUBLE_EQ(ptrk.Rec.Lateral, c.lateral);
        EXPECT_DOUBLE_EQ(ptrk.Rec.Vertical, c.vertical);
        EXPECT_DOUBLE_EQ(ptrk.Rec.Altitude, c.altitude);
        EXPECT_DOUBLE_EQ(ptrk.Rec.Burial, c.burial);
    }
}

TEST_F(BaroPipeTracker, DefaultsAndActivation)
{
    TConGeneric fresh;
    // A node built without setup uses node 230 and priority 128.
    EXPECT_EQ(fresh.Node(), 230);
    EXPECT_EQ(fresh.Priority, 128);
    EXPECT_EQ(fresh.ConClass, atGeneric);
    // With no exchange set, activation has nothing to register on and the node stays inactive.
    fresh.SetActive(true);   // no exchange: nothing to register on
    EXPECT_FALSE(fresh.Active());

    fresh.SetConnection(&ex);
    // Node 0 is not registered even with an exchange, while NodePipeTracker is.
    fresh.SetNode(0);
    fresh.SetActive(true);
    EXPECT_FALSE(fresh.IsRegistered());
    fresh.SetNode(NodePipeTracker);
    fresh.SetActive(true);
    EXPECT_TRUE(fresh.IsRegistered());
}

TEST_F(BaroPipeTracker, LinesReachTheOwnerAndTheLog)
{
    ex.Send(&sensor, NodeGps, false, genericMsg(6, 5, "$GPGGA"));
    ex.Send(&sensor, NodeGps, false, genericMsg(0, 5, ""));          // Len 0: logged, no event
    // Len 9 runs past the six bytes sent, so the message is dropped rather than cut short.
    ex.Send(&sensor, NodeGps, false, genericMsg(9, 5, "$GPGGA"));    // runs past: dropped
    ex.Send(&sensor, NodeGps, false, genericMsg(2, 6, "abc"));       // what Len says, no more

    TConMsg auxMsg(17 + 4);
    auxMsg.setMsgType(mtAuxData);
    auxMsg.setU16(15, 4);
    auxMsg.setBytes(17, "12.5", 4);
    ex.Send(&sensor, NodeGps, false, auxMsg);
    auxMsg.setU16(15, 0);
    ex.Send(&sensor, NodeGps, false, auxMsg);   // empty text: no event

    ASSERT_EQ(generic.size(), 2u);
    EXPECT_EQ(generic[0].data, std::vector<uint8_t>({'$', 'G', 'P', 'G', 'G', 'A'}));
    EXPECT_EQ(generic[0].type, 5);
    EXPECT_EQ(generic[1].data, std::vector<uint8_t>({'a', 'b'}));
    EXPECT_EQ(generic[1].type, 6);
    EXPECT_EQ(aux, std::vector<QString>{"12.5"});
    // Six entries: the four generic sends and the two aux sends, including those that raised no
    // event.
    EXPECT_EQ(logger.logged.size(), 6u);
}

// A sentence damaged on the serial line is logged as it came, counted and kept from the owner; a
// good one and one without a checksum reach it.
TEST_F(BaroPipeTracker, WrongChecksumsAreCountedAndDropped)
{
    const QByteArray good = "$GNGGA,171926.00,4404.14063,N,12118.85478,W,1,12,0.91,1147.2,M,-21.3,M,,*44\r\n";
    QByteArray flipped = good;
    flipped.replace("4404.14063", "4414.14063");
    // flipped changes one digit, so its checksum no longer matches; bare drops the '*' and
    // checksum altogether.
    const QByteArray bare = flipped.left(flipped.indexOf('*'));
    // Two flipped generic lines plus the flipped aux line below give the three bad checksums,
    // while all five sends are logged.
    for (const QByteArray& line : {good, flipped, bare, flipped})
        ex.Send(&sensor, NodeGps, false, genericMsg(uint16_t(line.size()), 5, line));

    TConMsg auxMsg(uint16_t(17 + flipped.size()));
    auxMsg.setMsgType(mtAuxData);
    auxMsg.setU16(15, uint16_t(flipped.size()));
    auxMsg.setBytes(17, flipped.constData(), size_t(flipped.size()));
    ex.Send(&sensor, NodeGps, false, auxMsg);

    auto bytes = [](const Event& e) {
        return QByteArray(reinterpret_cast<const char*>(e.data.data()), qsizetype(e.data.size()));
    };
    ASSERT_EQ(generic.size(), 2u);
    EXPECT_EQ(bytes(generic[0]), good);
    EXPECT_EQ(bytes(generic[1]), bare);
    EXPECT_TRUE(aux.empty());
    EXPECT_EQ(gps.BadChecksums(), 3);
    // The count is also readable as the "BadChecksums" property.
    EXPECT_EQ(gps.property("BadChecksums").toInt(), 3);
    EXPECT_EQ(logger.logged.size(), 5u);
}

TEST_F(BaroPipeTracker, GenericWriteGoesToTheLink)
{
    const uint8_t cmd[] = {'R', 'S', '\r'};
    ASSERT_TRUE(gps.GenericWrite(cmd, 3, 7));
    const TConMsg* m = link.Last(mtGenericData);
    ASSERT_NE(m, nullptr);
    // 19 header bytes plus the 3 command bytes.
    EXPECT_EQ(m->Length(), 22);
    // Sent from 255 to NodeGps, so the console node hears it and the instrument node does not.
    EXPECT_EQ(m->Tx(), 255);
    EXPECT_EQ(m->Rx(), NodeGps);
    EXPECT_EQ(m->Seq(), SeqSingle);
    EXPECT_EQ(m->Node(), NodeGps);
    EXPECT_NE(m->Time(), 0.0);
    // Len 3 and kind 7 are checked together by packing both into one integer.
    EXPECT_EQ(m->u16(15) | m->u16(17) << 16, 3 | 7 << 16);
    EXPECT_EQ(0, std::memcmp(m->data() + 19, cmd, 3));
    EXPECT_EQ(sensor.Count(mtGenericData), 0);   // only list 255 hears it

    EXPECT_FALSE(gps.GenericWrite(nullptr, 1, 7));
    // One byte over MaxDataLength is refused; exactly MaxDataLength is accepted.
    std::vector<uint8_t> big(TConGeneric::MaxDataLength + 1);
    EXPECT_FALSE(gps.GenericWrite(big.data(), uint16_t(big.size()), 7));
    EXPECT_TRUE(gps.GenericWrite(big.data(), TConGeneric::MaxDataLength, 7));
    // A node with no exchange cannot write.
    TConGeneric loose;
    EXPECT_FALSE(loose.GenericWrite(cmd, 3, 7));
}
