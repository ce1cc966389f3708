/*
 * Checks a finished log byte for byte: the expected file image is built from little-endian helpers
 * and the logged records, then compared with what the logger wrote. This file adds node 2 so that
 * the node table holds two nodes beside the fixture's node 20.
 */
#include "logger_fixture.h"

#include "core/byte_order.h"

using namespace LogTest;
using HiveTest::readBytes;

namespace {

class LogFormat : public LoggerFixture
{
protected:
    // Encodes little-endian whatever the host order, matching how the log's fields are compared
    // here.
    static QByteArray le32(int32_t v)
    {
        QByteArray b(4, '\0');
        LE::put32(reinterpret_cast<uint8_t*>(b.data()), uint32_t(v));
        return b;
    }
    static QByteArray f64(double v)
    {
        QByteArray b(8, '\0');
        LE::putF64(reinterpret_cast<uint8_t*>(b.data()), v);
        return b;
    }
    // The record's fixed-size bytes, as the node table holds them.
    template <class Rec>
    static QByteArray raw(const Rec& r)
    {
        return QByteArray(reinterpret_cast<const char*>(r.data()), int(Rec::Size));
    }
};

} // namespace

// Three records, nodes 2 and 20 in the node table, fixed times: every byte where it belongs.
TEST_F(LogFormat, GoldenThreeRecordLog)
{
    TRecordingNode node2{QStringLiteral("rec2"), 2, 100};
    node2.params = makeRec<TNodeParamsRec>(2, mtBBUserData, 0x02);
    node2.version = makeRec<TNodeVersionRec>(2, mtVersionData, 0x03);
    node2.SetConnection(&ex);
    node2.SetActive(true);

    const QString file = logFile(QStringLiteral("golden.V4LOG"));
    ASSERT_TRUE(logger.LogOnFile(file));
    const TConMsg r0 = makeMsg(20, mtHeadData, timeAt(0), 5, 0x11);
    const TConMsg r1 = makeMsg(2, mtAlive, timeAt(1), 0, 0);
    const TConMsg r2 = makeMsg(20, mtHeadData, timeAt(2.5), 10, 0x33);
    for (const TConMsg* m : {&r0, &r1, &r2})
        logger.LogMsg(*m);
    // The header's end time comes from the clock at LogOff, timeAt(10), not from the last record
    // at 2.5 s.
    clock = timeAt(10);
    logger.LogOff();

    const QByteArray snapshot =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n\"Caption\"=\"Velkor test\"\r\n";
    // The header is 80 bytes: a 32-byte signature, eight 32-bit fields and two doubles, and the
    // settings snapshot follows it.
    const int32_t settingsEnd = 80 + int32_t(snapshot.size());
    // The three records take 20, 15 and 25 bytes: a 15-byte header plus 5, 0 and 10 payload bytes.
    const int32_t nodeTable = settingsEnd + 20 + 15 + 25;
    // 582 bytes of node table: the params and version records of node 2, then those of node 20.
    const int32_t index = nodeTable + 582;
    // The index is three 32-bit record offsets, 12 bytes, and index+12 points at the single
    // trailing byte "B".
    const QByteArray expected = QByteArray("VelkorV4 Log File V1           \x1A") + le32(16) + le32(80)
        + le32(settingsEnd) + le32(3) + le32(nodeTable) + le32(index) + le32(index) + le32(index + 12)
        + f64(timeAt(0)) + f64(timeAt(10)) + snapshot + bytesOf(r0) + bytesOf(r1) + bytesOf(r2)
        + raw(node2.params) + raw(node2.version) + raw(node20.params) + raw(node20.version)
        + le32(settingsEnd) + le32(settingsEnd + 20) + le32(settingsEnd + 35) + "B";

    const QByteArray written = readBytes(file);
    ASSERT_EQ(written.size(), expected.size());
    // Comparing the header as hex first shows which field differs before the whole-file
    // comparison.
    EXPECT_EQ(written.left(80).toHex(' '), expected.left(80).toHex(' '));
    EXPECT_EQ(written, expected);
    // A closed log leaves no IDX or NODES work files beside it.
    EXPECT_FALSE(QFile::exists(file + "IDX"));
    EXPECT_FALSE(QFile::exists(file + "NODES"));
}
