#include "core/con_exchange.h"
#include "links/con_com.h"
#include "sim/sim_nmea_instrument.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using TestSupport::PtyPair;
using TestSupport::pumpUntil;
using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

namespace {

const QString GpsKey = QStringLiteral("Comms\\GPS_1");

// An exchange that stands for one on another computer.
class RemoteExchange : public TBasicConExchange
{
public:
    RemoteExchange() { SetLocal(false); }
};

QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// A message of a type that carries bytes for the instrument: u16 length at 15, data at 17
// (stream) or at 19 after the generic type (generic); length may claim more than is there.
TConMsg toInstrument(uint8_t type, const QByteArray& data, int claimed = -1)
{
    const int at = type == mtStreamData ? 17 : 19;
    TConMsg m(uint16_t(at + data.size()));
    m.setTx(NodeConsole);
    m.setRx(NodeGps);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(NodeConsole);
    m.setU16(ConMsgOffset::Payload, uint16_t(claimed < 0 ? data.size() : claimed));
    m.setBytes(size_t(at), data.constData(), size_t(data.size()));
    return m;
}

} // namespace

class SerialInstrument : public ::testing::Test
{
protected:
    SerialInstrument()
    {
        ports.reg.WriteBool(GpsKey, QStringLiteral("Enabled"), true);
        ports.reg.WriteInteger(GpsKey, QStringLiteral("Port"), 3);
        ex.SetLogger(&logger);
        logger.logging = true;
    }
    ~SerialInstrument() override
    {
        if (gps)
            gps->SetActive(false);
        console.SetActive(false);
    }

    TConCom& start(TBasicConExchange& on)
    {
        gps = std::make_unique<TConCom>();
        gps->SetNode(NodeGps);
        gps->RegCtrl = &ports.reg;
        gps->Key = GpsKey;
        gps->SetConnection(&on);
        gps->OnRxStr = [this](QObject* s, const QByteArray& t) {
            EXPECT_EQ(s, gps.get());
            texts.push_back(t);
        };
        gps->OnRxRemoteStr = [this](QObject*, const QByteArray& t) { remote.push_back(t); };
        gps->SetActive(true);
        return *gps;
    }
    TConCom& start() { return start(ex); }
    QByteArray allTexts() const
    {
        QByteArray all;
        for (const QByteArray& t : texts)
            all += t;
        return all;
    }

    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    PtyPair pty{3};
    TRecordingLogger logger;
    TBasicConExchange ex;
    TRecordingNode console{NodeGps, 1};
    std::unique_ptr<TConCom> gps;
    std::vector<QByteArray> texts;
    std::vector<QByteArray> remote;
    TSimNmeaInstrument instrument;
};

TEST_F(SerialInstrument, LinesBecomeTextEventsAndStreamMessages)
{
    console.SetConnection(&ex);
    console.SetActive(true);
    start();
    ASSERT_TRUE(gps->ComPort()->Connected());
    EXPECT_EQ(gps->ConClass, atComms);
    const QByteArray a = instrument.NextSentence(), b = instrument.NextSentence(), c = instrument.NextSentence();
    ASSERT_TRUE(pty.write(a + b + c.left(10)));
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 2; }));
    ASSERT_TRUE(pty.write(c.mid(10)));
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 3; }));
    EXPECT_EQ(texts, (std::vector<QByteArray>{a, b, c}));   // each whole, with its CR LF

    // Posted on the node's own list of the local exchange, and logged.
    ASSERT_EQ(console.Count(mtStreamData), 3);
    const TConMsg& m = console.Messages()[2];
    EXPECT_EQ(m.Length(), 17 + c.size());
    EXPECT_EQ(m.Tx(), NodeGps);
    EXPECT_EQ(m.Node(), NodeGps);
    EXPECT_EQ(m.Rx(), NodeConsole);
    EXPECT_EQ(m.Seq(), SeqSingle);
    EXPECT_NE(m.Time(), 0.0);
    EXPECT_EQ(m.u16(15), c.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.data()) + 17, c.size()), c);
    EXPECT_EQ(logger.Count(mtStreamData), 3);
}

TEST_F(SerialInstrument, WithoutAnEventCharacterEachReceiveEventIsOneText)
{
    ports.reg.WriteByte(GpsKey, QStringLiteral("EventChar"), 0);
    start();
    ASSERT_TRUE(pty.write("abc\ndef"));
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 1; }));
    ASSERT_TRUE(pty.write("gh"));
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts, (std::vector<QByteArray>{"abc\ndef", "gh"}));
}

TEST_F(SerialInstrument, EveryByteValuePassesUnchangedBothWays)
{
    ports.reg.WriteByte(GpsKey, QStringLiteral("EventChar"), 0);
    console.SetConnection(&ex);
    console.SetActive(true);
    start();
    const QByteArray all = allBytes();
    ASSERT_TRUE(pty.write(all));
    ASSERT_TRUE(pumpUntil([&] { return allTexts().size() == all.size(); }));
    EXPECT_EQ(allTexts(), all);
    QByteArray posted, logged;
    for (const TConMsg& m : console.Messages())
        posted += QByteArray(reinterpret_cast<const char*>(m.data()) + 17, m.u16(15));
    for (const TConMsg& m : logger.logged)
        logged += QByteArray(reinterpret_cast<const char*>(m.data()) + 17, m.u16(15));
    EXPECT_EQ(posted, all);
    EXPECT_EQ(logged, all);

    ex.Send(&console, NodeGps, false, toInstrument(mtStreamData, all));
    ASSERT_TRUE(pty.waitForReceived(256));
    EXPECT_EQ(pty.received, all);
    EXPECT_EQ(remote, std::vector<QByteArray>{all});
    pty.received.clear();
    ex.Send(&console, NodeGps, false, toInstrument(mtGenericData, all));
    ASSERT_TRUE(pty.waitForReceived(256));
    EXPECT_EQ(pty.received, all);
}

TEST_F(SerialInstrument, WritesTrustNoLengthField)
{
    TRecordingNode& sender = console;
    sender.SetConnection(&ex);
    sender.SetActive(true);
    start();
    // Each claims more than it holds, or nothing: only what is there goes out.
    ex.Send(&sender, NodeGps, false, toInstrument(mtGenericData, "", 0));
    ex.Send(&sender, NodeGps, false, toInstrument(mtGenericData, "12345", 100));
    ex.Send(&sender, NodeGps, false, toInstrument(mtStreamData, "abc", 4000));
    ex.Send(&sender, NodeGps, false, toInstrument(mtGenericData, "xy", 1));
    ASSERT_TRUE(pty.waitForReceived(9));
    EXPECT_EQ(pty.received, "12345abcx");
    EXPECT_EQ(remote, std::vector<QByteArray>{"abc"});
}

TEST_F(SerialInstrument, TheStoredRateIsTheLineRate)
{
    struct Case
    {
        int baud;
        int userRate;
        uint32_t rate;
    };
    for (const Case& c : {Case{13, 4800, 4800}, Case{6, 4800, 9600}, Case{12, 4800, 115200}, Case{200, 4800, 9600}}) {
        SCOPED_TRACE(c.baud);
        ports.reg.WriteByte(GpsKey, QStringLiteral("Baud"), uint8_t(c.baud));
        ports.reg.WriteInteger(GpsKey, QStringLiteral("BaudRate"), c.userRate);
        start();
        ASSERT_TRUE(gps->ComPort()->Connected());
        EXPECT_EQ(pty.lineRate(), c.rate);
        gps.reset();
    }
}

TEST_F(SerialInstrument, AnOverLongLineIsDroppedAndTheNextArrives)
{
    start();
    ASSERT_TRUE(pty.write(QByteArray(5000, 'z')));
    ASSERT_TRUE(pty.write("still the long line\r\n"));
    const QByteArray next = instrument.NextSentence();
    ASSERT_TRUE(pty.write(next));
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], next);
    EXPECT_EQ(gps->OverLongLines(), 1);
}

TEST_F(SerialInstrument, ARemoteExchangeGetsTheTextOnList255)
{
    RemoteExchange remoteEx;
    TRecordingNode listener(NodeConsole, 0);
    listener.SetConnection(&remoteEx);
    listener.SetActive(true);
    start(remoteEx);
    gps->PostStr("$GPZDA\r\n");
    gps->PostStr("");   // empty text is not posted
    ASSERT_EQ(listener.Count(mtStreamData), 1);
    EXPECT_EQ(listener.Messages()[0].Tx(), NodeGps);
    gps->SetActive(false);
    listener.SetActive(false);
}

TEST_F(SerialInstrument, AVanishedInstrumentGetsNothingAndTheConsoleGoesOn)
{
    console.SetConnection(&ex);
    console.SetActive(true);
    start();
    ASSERT_TRUE(gps->ComPort()->RaiseErrors);
    pty.unplug();
    // Before the port has seen the hang-up the write fails; the error goes to the message hook.
    ex.Send(&console, NodeGps, false, toInstrument(mtGenericData, "x"));
    EXPECT_EQ(hooks.messages, QStringList{QStringLiteral("Operation failed: 5")});
    ASSERT_TRUE(pumpUntil([&] { return !gps->ComPort()->Connected(); }));
    ex.Send(&console, NodeGps, false, toInstrument(mtStreamData, "y"));
    EXPECT_EQ(remote, std::vector<QByteArray>{"y"});
    EXPECT_EQ(hooks.messages.size(), 1);

    pty.replug();
    ASSERT_TRUE(pumpUntil([&] { return gps->ComPort()->Connected(); }));
    const QByteArray s = instrument.NextSentence();
    pty.write(s);
    ASSERT_TRUE(pumpUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], s);
}

TEST_F(SerialInstrument, EditingPortSettingsStoresThemAndRestartsTheNode)
{
    start();
    ASSERT_TRUE(gps->Active());
    hooks.setupDialog = [](TDcComPort* port) {
        port->SetBaudRateUser(4800);
        port->SetParity(prEven);
        port->FlowControl.ControlRts = rtsHandshake;
        return true;
    };
    gps->EditPortSettings();
    EXPECT_TRUE(gps->Active());
    EXPECT_EQ(ports.reg.ReadByte(GpsKey, QStringLiteral("Baud"), 0), brUser);
    EXPECT_EQ(ports.reg.ReadInteger(GpsKey, QStringLiteral("BaudRate"), 0), 4800);
    EXPECT_EQ(ports.reg.ReadByte(GpsKey, QStringLiteral("Parity"), 0), prEven);
    EXPECT_EQ(ports.reg.ReadByte(GpsKey, QStringLiteral("RtsFlow"), 0), rtsHandshake);
    EXPECT_EQ(ports.reg.ReadInteger(GpsKey, QStringLiteral("Port"), 0), 3);
    EXPECT_EQ(pty.lineRate(), 4800u);

    // Cancel changes nothing and leaves the node as it was.
    hooks.setupDialog = [](TDcComPort* port) {
        port->SetBaudRate(br600);
        return false;
    };
    gps->EditPortSettings();
    EXPECT_TRUE(gps->Active());
    EXPECT_EQ(pty.lineRate(), 4800u);
}
