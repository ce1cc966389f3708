// The engineering dumps: the navigation debug file's header and records, a reopened file, short
// writes, the modem dump beside an open debug file, the records' images, and the profiler.

#include "core/byte_order.h"
#include "positioning/recorders/nav_debug_recorder.h"
#include "positioning/recorders/z_prof.h"
#include "support/file_size_cap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns an empty array when the file cannot be opened, so a missing golden file fails the size
// check in expectGolden unless the bytes are empty too.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each field depends on base so images from different calls differ: gridAtt(1) has easting 1.5 and
// height -1, which the debug file's header test reads back.
TNAVGridAtt gridAtt(double base)
{
    TNAVGridAtt g;
    g.Grid.Easting = base + 0.5;
    g.Grid.Northing = base + 1.5;
    g.Grid.Height = -base;
    g.Grid.Band = 'U';
    g.Grid.Zone = 30;
    g.Roll = 1.25;
    g.Pitch = -2.5;
    g.Heading = 270;
    return g;
}

// Its image is 104 bytes: IdCode at 0, Time at 8, eight zero bytes at 16 where the description
// would sit, latitude at 24, longitude at 32, and the 56-byte grid attitude from 48.
TNAVCoord coord()
{
    TNAVCoord c;
    c.IdCode = 7;
    c.Time = 45000.5;
    c.Descr = QStringLiteral("Antenna");
    c.Geog = {53.25, -3.5, 12.0};
    c.Grid = gridAtt(400000);
    return c;
}

TUSBLResult result()
{
    TUSBLResult r;
    r.PingTime = 45000.5;
    r.Valid = 1;
    r.SlantRange = 78.1;
    r.PosMounted = {-40, 30, -60};
    r.VOS = 1475;
    return r;
}

TUSBLNavRec navRec()
{
    TUSBLNavRec n;
    n.FixType = 30;
    n.PingID = 3;
    n.PosLocal = {-40, 30, -60};
    n.PingTime = 45000.5;
    return n;
}

// Compares with the file in the test data, or writes it when asked to.
void expectGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = QStringLiteral(TEST_DATA_DIR "/") + name;
    // With VELKOR_WRITE_GOLDEN set to 1 the bytes are written as the golden file instead of
    // compared, so a run made that way passes without checking them.
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == QLatin1String("1")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    const QByteArray golden = readAll(path);
    // The sizes are asserted first so the byte loop never reads past golden, and comparing byte by
    // byte names the first offset that differs.
    ASSERT_EQ(golden.size(), bytes.size()) << name.toStdString();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(uint8_t(bytes[i]), uint8_t(golden[i])) << "byte " << i << " of " << name.toStdString();
}

class DebugRecorders : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TNavDebugRecorder rec;
    QString log() const { return dir.filePath(QStringLiteral("Dive 1.V4LOG")); }
    // navFile is never handed to the recorder; the recorder names its debug file from the log's
    // base name, as AHeaderThenOneRecordPerReply checks.
    QString navFile() const { return dir.filePath(QStringLiteral("Dive 1.USBLNavV4_1")); }
    // gridAtt(1) is the antenna and gridAtt(2) the transducer, as the header checks below read
    // them.
    bool open() { return rec.OpenNavDebugFile(log(), gridAtt(1), gridAtt(2)); }
    // Every call writes the same inputs, so every record is byte-identical;
    // AModemDumpLeavesTheDebugFileWhole relies on this.
    bool write() { return rec.WriteNavDebugRecord(result(), navRec(), gridAtt(3), gridAtt(4), coord()); }
};

} // namespace

TEST_F(DebugRecorders, RecordImagesAreGolden)
{
    const TNAVGridAtt g = gridAtt(1000);
    const auto gb = g.bytes();
    EXPECT_EQ(LE::getF64(gb.data()), 1000.5);
    EXPECT_EQ(LE::getF64(gb.data() + 16), -1000.0);
    EXPECT_EQ(gb[24], 'U');
    // Bytes 25 to 27 are zero padding between the one-byte band at 24 and the 32-bit zone at 28.
    EXPECT_EQ(gb[25] | gb[26] | gb[27], 0);
    EXPECT_EQ(LE::getI32(gb.data() + 28), 30);
    EXPECT_EQ(LE::getF64(gb.data() + 48), 270.0);
    // Decoding the image and encoding it again must give back the same bytes.
    const TNAVGridAtt gBack = TNAVGridAtt::decode(gb.data());
    EXPECT_EQ(gBack.bytes(), gb);

    const TNAVCoord c = coord();
    const auto cb = c.bytes();
    EXPECT_EQ(LE::getI32(cb.data()), 7);
    EXPECT_EQ(LE::getF64(cb.data() + 8), 45000.5);
    EXPECT_EQ(LE::get64(cb.data() + 16), 0u) << "the description is not in the image";
    EXPECT_EQ(LE::getF64(cb.data() + 24), 53.25);
    EXPECT_EQ(LE::getF64(cb.data() + 32), -3.5);
    EXPECT_EQ(std::memcmp(cb.data() + 48, c.Grid.bytes().data(), TNAVGridAtt::Size), 0);
    EXPECT_EQ(TNAVCoord::decode(cb.data()).bytes(), cb);

    expectGolden(QByteArray(reinterpret_cast<const char*>(gb.data()), gb.size()), QStringLiteral("nav_grid_att.bin"));
    expectGolden(QByteArray(reinterpret_cast<const char*>(cb.data()), cb.size()), QStringLiteral("nav_coord.bin"));
}

TEST_F(DebugRecorders, AHeaderThenOneRecordPerReply)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(rec.DbgOpen());
    EXPECT_EQ(QFileInfo(rec.DbgFileName()).fileName(), QStringLiteral("Dive 1.USBLNavV4_1"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(write());
    rec.CloseDebugFile();
    EXPECT_FALSE(rec.DbgOpen());
    EXPECT_FALSE(write()) << "nothing is written while closed";

    const QByteArray f = readAll(navFile());
    // A 48-byte header and three 1328-byte records make 4032 bytes, so the write after closing
    // added nothing.
    ASSERT_EQ(f.size(), 48 + 3 * 1328);
    const auto* p = reinterpret_cast<const uint8_t*>(f.constData());
    // The header holds the first three doubles of each grid attitude: gridAtt(1)'s easting 1.5 at
    // 0 and height -1 at 16, then gridAtt(2)'s easting 2.5 from 24.
    EXPECT_EQ(LE::getF64(p), 1.5) << "antenna X";
    EXPECT_EQ(LE::getF64(p + 16), -1.0) << "antenna Z";
    EXPECT_EQ(LE::getF64(p + 24), 2.5) << "transducer X";
    // The second record; a record is the result (928), the nav record (184), two grid attitudes
    // (56 each) and the coordinate (104), 1328 bytes in that order.
    const uint8_t* r = p + 48 + 1328;
    EXPECT_EQ(std::memcmp(r, result().bytes().data(), 928), 0);
    EXPECT_EQ(std::memcmp(r + 928, navRec().bytes().data(), 184), 0);
    EXPECT_EQ(std::memcmp(r + 1112, gridAtt(3).bytes().data(), 56), 0);
    EXPECT_EQ(std::memcmp(r + 1168, gridAtt(4).bytes().data(), 56), 0);
    EXPECT_EQ(std::memcmp(r + 1224, coord().bytes().data(), 104), 0);
    expectGolden(f.left(48 + 1328), QStringLiteral("nav_debug_header_record.bin"));
}

TEST_F(DebugRecorders, ReopeningRecreatesTheFile)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(write());
    // Opening again while open starts a fresh file: after closing only the 48-byte header is left,
    // the earlier record gone.
    ASSERT_TRUE(open());
    rec.CloseDebugFile();
    EXPECT_EQ(QFileInfo(navFile()).size(), 48);

    // A log in a directory that does not exist cannot be opened, and the recorder stays closed.
    EXPECT_FALSE(rec.OpenNavDebugFile(dir.filePath(QStringLiteral("missing/x.V4LOG")), gridAtt(1), gridAtt(2)));
    EXPECT_FALSE(rec.DbgOpen());
}

TEST_F(DebugRecorders, AShortWriteClosesTheFile)
{
    {
        // A cap of 1048 bytes lets the 48-byte header in but not a 1328-byte record, so the write
        // fails and the recorder closes the file; the braces lift the cap.
        TestSupport::FileSizeCap cap(48 + 1000);
        ASSERT_TRUE(open());
        EXPECT_FALSE(write());
        EXPECT_FALSE(rec.DbgOpen());
    }
    EXPECT_FALSE(write()) << "closed stays closed";
    {
        // A 20-byte cap cuts the 48-byte header itself, so opening fails.
        TestSupport::FileSizeCap cap(20);
        EXPECT_FALSE(open()) << "the header itself fell short";
        EXPECT_FALSE(rec.DbgOpen());
    }
}

TEST_F(DebugRecorders, AModemDumpLeavesTheDebugFileWhole)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(write());
    TChan0Reals samples(83000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = double(i) / 83000;
    std::array<uint8_t, 84> sizes{};
    sizes[0] = 1;
    std::array<uint8_t, 32> cfg{};
    cfg[31] = 2;
    const QString dumpName = dir.filePath(QStringLiteral("reply.txt"));
    // The dump goes to a file of its own while the debug file is open; the debug write after it
    // must still land whole.
    ASSERT_TRUE(rec.WriteModemDump(dumpName, sizes, cfg, samples, 7600, 32));
    ASSERT_TRUE(write());
    rec.CloseDebugFile();

    const QByteArray nav = readAll(navFile());
    ASSERT_EQ(nav.size(), 48 + 2 * 1328) << "both records in the debug file";
    // Both records come from the same inputs, so equal halves show the dump left the debug file
    // undisturbed.
    EXPECT_EQ(nav.mid(48, 1328), nav.mid(48 + 1328, 1328));

    // The given name keeps its directory and base name, but its extension is replaced.
    EXPECT_EQ(rec.LastModemDump(), dir.filePath(QStringLiteral("reply.USBLModemV4_1")));
    QFile dump(rec.LastModemDump());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray d = dump.readAll();
    // The dump is the 84 size bytes, the 32 config bytes, three 32-bit counts and 83000 doubles
    // (664000 bytes), the samples starting at 128.
    ASSERT_EQ(d.size(), 84 + 32 + 12 + 664000);
    const auto* p = reinterpret_cast<const uint8_t*>(d.constData());
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[84 + 31], 2);
    // The counts are in reverse of the arguments' order: 32 at 116, 7600 at 120, then the sample
    // count 83000 at 124.
    EXPECT_EQ(LE::get32(p + 116), 32u);
    EXPECT_EQ(LE::get32(p + 120), 7600u);
    EXPECT_EQ(LE::get32(p + 124), 83000u);
    EXPECT_EQ(LE::getF64(p + 128 + 8 * 41500), 0.5);
}

TEST_F(DebugRecorders, AModemDumpIsNamedAfterTheTimeOrTheGivenName)
{
    const QString before = QDir::currentPath();
    // With no name the dump lands in the current directory, so the test moves there and restores
    // the old one before any assertion can return early.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    rec.Now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)); };
    const TChan0Reals samples = {0.5, -0.25, 1.0};
    std::array<uint8_t, 84> sizes{};
    for (int i = 0; i < 10; ++i)
        LE::put32(sizes.data() + 4 * i, uint32_t(i + 1));
    std::array<uint8_t, 32> cfg{};
    LE::putF64(cfg.data(), 20000);
    const bool written = rec.WriteModemDump(QString(), sizes, cfg, samples, 7600, 32);
    QDir::setCurrent(before);
    ASSERT_TRUE(written);
    // The name is the time from Now as day, month, two-digit year, then hours, minutes and
    // seconds: 7 March 2024 09:05:04 gives 070324_090504.
    EXPECT_EQ(QFileInfo(rec.LastModemDump()).fileName(), QStringLiteral("USBLModem_070324_090504.USBLModemV4_1"));
    EXPECT_EQ(QFileInfo(rec.LastModemDump()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    expectGolden(readAll(dir.filePath(QStringLiteral("USBLModem_070324_090504.USBLModemV4_1"))),
                 QStringLiteral("modem_dump.bin"));

    // A given path in a directory that does not exist fails.
    EXPECT_FALSE(rec.WriteModemDump(dir.filePath(QStringLiteral("missing/a")), sizes, cfg, samples, 1, 8));
}

TEST_F(DebugRecorders, TheProfilersSlotsLeaveOutItsOwnTime)
{
    // A clock that moves 10 on every reading: nothing happens between the calls but the calls
    // themselves, which must not count.
    TZProf prof;
    int64_t clock = 0;
    prof.Now = [&] {
        const int64_t t = clock;
        clock += 10;
        return t;
    };
    int changes = 0;
    prof.OnChange = [&] { ++changes; };
    ProfileSlot(&prof, 1, true);
    ProfileSlot(&prof, 2, true);
    ProfileSlot(&prof, 2, false);
    ProfileSlot(&prof, 1, false);
    EXPECT_EQ(prof.Slot(2).LastNs, 10);
    // Slot 2's start and stop are adjacent calls, one gap of 10; slot 1 spans the three gaps
    // between its four calls, 30, with the time inside the nested calls left out.
    EXPECT_EQ(prof.Slot(1).LastNs, 30) << "the gaps between the calls, not the calls";
    EXPECT_EQ(changes, 2);

    ProfileSlot(&prof, 2, true);
    ProfileSlot(&prof, 2, false);
    // A second run of slot 2 adds to its totals: two runs of 10 give 20 in all and a smallest of
    // 10.
    EXPECT_EQ(prof.Slot(2).Runs, 2);
    EXPECT_EQ(prof.Slot(2).TotalNs, 20);
    EXPECT_EQ(prof.Slot(2).SmallestNs, 10);
    // A stop for a slot that was not started is ignored and leaves the run count at 2.
    ProfileSlot(&prof, 2, false);
    EXPECT_EQ(prof.Slot(2).Runs, 2) << "a stop without a start";
    // Slot 21 and a null profiler are only called; the test needs them to return without failing.
    ProfileSlot(&prof, 21, true);
    ProfileSlot(nullptr, 1, true);
}
