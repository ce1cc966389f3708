// The recorder output: the printer against the library stand-in loaded through the real loader
// (what it calls, what it sends, how results end the output), the setup block's bytes, the file
// sink's picture, and every way the output fails to start.

#include "recorder_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace SidescanRecorderTest {

using RecorderFixture::PartialLibrary;
using RecorderFixture::Rig;
using RecorderFixture::TestLibrary;
using RecorderFixture::readAll;

// The 512-byte setup block as the recorder expects it, written out region by region.
QByteArray goldenSetup(bool negative)
{
    // Region one is 128 blanks (0x20), then a 256-entry ramp: entry i is i, or 255 - i when
    // negative is set.
    QByteArray b(128, 0x20);
    for (int i = 0; i < 256; ++i)
        b.append(char(negative ? 255 - i : i));
    b.append(QByteArray(96, 0x20));   // the text: one blank, then blanks
    b.append(QByteArray(9, 0x20));
    // These trailing 23 bytes are taken verbatim. With 128 + 256 + 96 + 9 + 23 the block comes to
    // exactly 512 bytes, the send size AldenEnablingSendsTheSetupBlock checks.
    b.append(QByteArray::fromHex("00" "ffff" "0f" "06" "20202020" "00" "ff" "000000" "ff" "0000" "0008" "0000" "ff" "01"));
    return b;
}

// Writes each byte twice in a row, so a 1024-byte half becomes a full 2048-byte line; e.g. {1, 2}
// gives {1, 1, 2, 2}.
QByteArray doubled(const QByteArray& half)
{
    QByteArray out;
    for (char c : half)
        out.append(c).append(c);
    return out;
}

// Takes its argument by value and maps every byte v to 255 - v, so 12 becomes 243 while the
// caller's array stays as it was.
QByteArray inverted(QByteArray b)
{
    for (char& c : b)
        c = char(255 - uint8_t(c));
    return b;
}

// Without AldenOn, enabling calls Initialize, SetGrayLevels(64) and SetLinesPerInch(200) in that
// order. The exact three-name list proves that the second SetEnabled(true) while already enabled
// adds no calls.
TEST(SidescanRecorder, EpcEnablingSetsGreyLevelsAndLineDensityOnceAndSendsWholeLinesUnchanged)
{
    Rig r;
    ASSERT_TRUE(r.sim.ok());
    r.service(TestLibrary);
    r.load();
    r.printer->SetEnabled(true);
    ASSERT_TRUE(r.printer->Enabled()) << r.printer->Status().toStdString();
    r.printer->SetEnabled(true);   // no second start
    // The call log is snapshotted here, after both enables, so later sends do not shift the
    // indexes checked below.
    const auto calls = r.sim.calls();
    ASSERT_EQ(r.sim.names(), (std::vector<std::string>{"TGR_Initialize", "TGR_SetGrayLevels", "TGR_SetLinesPerInch"}));
    EXPECT_EQ(calls[0].A, 0);
    EXPECT_EQ(calls[0].B, 0);
    EXPECT_EQ(calls[1].A, 64);
    EXPECT_EQ(calls[2].A, 200);

    // The whole buffer reaches the recorder, its last byte included.
    ASSERT_EQ(r.printer->LineBufferSize(), 2048);
    ASSERT_EQ(r.printer->LineSpan().size(), 2048u);
    ASSERT_EQ(TSidescanPrinter::LineWidth, 2048);
    // Byte 2047 gets a value unlike the fill, so a send that stopped one byte short would fail the
    // comparison with r.line().
    r.fillLine(7);
    r.printer->LineBuffer()[2047] = 0xAB;
    r.printer->SendLine();
    const auto sends = r.sim.sends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0], r.line());
    // The line goes as one call of size 2048 and count 1, not split into pieces.
    EXPECT_EQ(r.sim.calls().back().Size, 2048);
    EXPECT_EQ(r.sim.calls().back().Count, 1);

    // Disabling closes the library; from then on SendLine must do nothing, so the send count stays
    // at one.
    r.printer->SetEnabled(false);
    EXPECT_EQ(r.sim.names().back(), "TGR_Close");
    r.printer->SendLine();   // nothing while disabled
    EXPECT_EQ(r.sim.sends().size(), 1u);
}

// A line send answering 0 or 2 keeps the output running; 1 or 3 closes it, leaves a Status text
// and fires OnChange exactly once. Each case uses a fresh Rig so the counts start at zero.
TEST(SidescanRecorder, LineResultsTwoKeepsTheOutputOthersDisableItAndClose)
{
    struct Case { uint8_t result; bool keeps; };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{1, false}}) {
        SCOPED_TRACE(int(c.result));
        Rig r;
        r.service(TestLibrary);
        r.load();
        r.printer->SetEnabled(true);
        ASSERT_TRUE(r.printer->Enabled());
        int changes = 0;
        // OnChange is hooked only after enabling, so the count sees just what SendLine causes.
        r.printer->OnChange = [&](TSidescanPrinter*) { ++changes; };
        r.sim.results("TGR_SendRasterToPrinter", {c.result});
        r.printer->SendLine();
        EXPECT_EQ(r.printer->LastResult(), c.result);
        EXPECT_EQ(r.printer->Enabled(), c.keeps);
        EXPECT_EQ(r.sim.count("TGR_Close"), c.keeps ? 0 : 1);
        EXPECT_EQ(r.printer->Status().isEmpty(), c.keeps);
        EXPECT_EQ(changes, c.keeps ? 0 : 1);
    }
}

// With AldenOn, enabling sends the 512-byte setup block right after Initialize, with no grey-level
// or lines-per-inch calls. The ramp in the block follows TPNegative.
TEST(SidescanRecorder, AldenEnablingSendsTheSetupBlock)
{
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        Rig r;
        r.service(TestLibrary);
        // TPNegative is read from the registry by load(), so it must be written before that call.
        r.reg.WriteBool(QStringLiteral("Printers"), QStringLiteral("TPNegative"), negative);
        r.load();
        r.printer->SetAldenOn(true);
        r.printer->SetEnabled(true);
        ASSERT_TRUE(r.printer->Enabled());
        EXPECT_EQ(r.sim.names(), (std::vector<std::string>{"TGR_Initialize", "TGR_SendRasterToPrinter"}));
        const auto sends = r.sim.sends();
        ASSERT_EQ(sends.size(), 1u);
        // Compared as hex strings so that a mismatch prints the differing bytes readably.
        EXPECT_EQ(sends[0].toHex().toStdString(), goldenSetup(negative).toHex().toStdString());
        EXPECT_EQ(r.sim.calls().back().Size, 512);
    }
}

// The setup send is held to a stricter rule than lines: a 2 ends the output, closes the library
// and leaves a Status message. LastResult still reports the 2.
TEST(SidescanRecorder, AldenSetupRefusedEndsTheOutput)
{
    Rig r;
    r.service(TestLibrary);
    r.load();
    r.printer->SetAldenOn(true);
    r.sim.results("TGR_SendRasterToPrinter", {2});   // only lines may answer 2
    r.printer->SetEnabled(true);
    EXPECT_FALSE(r.printer->Enabled());
    EXPECT_EQ(r.printer->LastResult(), 2);
    EXPECT_EQ(r.sim.names().back(), "TGR_Close");
    EXPECT_FALSE(r.printer->Status().isEmpty());
}

// OpMode picks the whole line (0), the first half doubled (1) or the second half doubled (2);
// TPLineRepeat and OpMode together set how many times the line goes, listed per case as sends.
TEST(SidescanRecorder, AldenLinesAreInvertedStretchedAndRepeated)
{
    struct Case { uint8_t opMode; uint16_t repeat; bool negative; int sends; };
    const Case cases[] = {
        {0, 0, false, 1}, {0, 3, false, 4}, {0, 1, true, 2},
        {1, 0, false, 2}, {1, 2, true, 5},  {2, 1, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "OpMode " << int(c.opMode) << " repeat " << c.repeat << " negative " << c.negative);
        Rig r;
        r.service(TestLibrary);
        r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPOpMode"), c.opMode);
        r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), c.repeat);
        r.reg.WriteBool(QStringLiteral("Printers"), QStringLiteral("TPNegative"), c.negative);
        r.load();
        r.printer->SetAldenOn(true);
        r.printer->SetEnabled(true);
        ASSERT_TRUE(r.printer->Enabled());
        r.fillLine(12);
        r.printer->SendLine();
        auto sends = r.sim.sends();
        // The first send is always the setup block, so line sends start at index 1.
        ASSERT_EQ(int(sends.size()), 1 + c.sends);   // the setup block first
        QByteArray want = r.line();
        // Builds the expected line: mode 1 stretches bytes 0..1023 and mode 2 stretches bytes
        // 1024..2047 to full width.
        if (c.opMode == 1)
            want = doubled(want.left(1024));
        else if (c.opMode == 2)
            want = doubled(want.mid(1024));
        // Without TPNegative every byte is inverted, so the first byte of fillLine(12), which is
        // 12, arrives as 243; with TPNegative the line goes unchanged.
        if (!c.negative)
            want = inverted(want);
        for (size_t k = 1; k < sends.size(); ++k)
            EXPECT_EQ(sends[k], want) << "send " << k;
        // In mode 2 the line starts at byte 1024, so its first byte is not the seed and the spot
        // check is skipped.
        if (c.opMode != 2) {
            EXPECT_EQ(uint8_t(sends[1][0]), c.negative ? 12 : 243);
        }
        EXPECT_TRUE(r.printer->Enabled());
    }
}

TEST(SidescanRecorder, RepeatedLinesStopAtTheFirstRefusal)
{
    Rig r;
    r.service(TestLibrary);
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), 3);
    r.load();
    r.printer->SetAldenOn(true);
    r.printer->SetEnabled(true);
    r.sim.results("TGR_SendRasterToPrinter", {0, 3, 0});
    r.printer->SendLine();
    EXPECT_FALSE(r.printer->Enabled());
    EXPECT_EQ(r.sim.sends().size(), 1u + 2u);
}

TEST(SidescanRecorder, RecorderSettingsLoadAndSave)
{
    Rig r;
    // Settings() returns a reference, so s reflects each later load() in place.
    TAldenSettings& s = r.printer->Settings();
    EXPECT_EQ(s.OpMode, 0);
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPOpMode"), 2);
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), 2);
    r.reg.WriteBool(QStringLiteral("Printers"), QStringLiteral("TPNegative"), true);
    r.load();
    EXPECT_EQ(s.OpMode, 2);
    EXPECT_EQ(s.LineRepeat, 2);
    EXPECT_TRUE(s.Negative);
    EXPECT_TRUE(s.SendSetup);
    EXPECT_EQ(s.SetupByte, 0);

    // An operating mode it does not know leaves the mode; a damaged repeat keeps to the popup's range.
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPOpMode"), 5);
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), 70000);
    r.load();
    EXPECT_EQ(s.OpMode, 2);
    // Out-of-range repeats are clamped: 70000 becomes 3 here, and -1 becomes 0 below.
    EXPECT_EQ(s.LineRepeat, 3);
    r.reg.WriteInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), -1);
    r.load();
    EXPECT_EQ(s.LineRepeat, 0);

    s.OpMode = 1;
    s.LineRepeat = 1;
    s.Negative = false;
    // The three values are read back with defaults unlike the saved ones, so a missing write would
    // show.
    r.printer->SaveRecorderSettings(&r.reg);
    EXPECT_EQ(r.reg.ReadInteger(QStringLiteral("Printers"), QStringLiteral("TPOpMode"), -1), 1);
    EXPECT_EQ(r.reg.ReadInteger(QStringLiteral("Printers"), QStringLiteral("TPLineRepeat"), -1), 1);
    EXPECT_FALSE(r.reg.ReadBool(QStringLiteral("Printers"), QStringLiteral("TPNegative"), true));

    // Under the application key: the kind and the popups; the output itself is never saved.
    EXPECT_TRUE(r.printer->PrinterFormEnable());
    r.printer->SetAldenOn(true);
    r.printer->PrinterFormEnable() = false;
    r.printer->SaveSettings(&r.reg, RecorderFixture::AppKey);
    // A fresh printer loaded from the same key gets AldenOn and the popup flags back, but starts
    // disabled, and no Enabled value exists to restore.
    TSidescanPrinter other;
    other.LoadSettings(&r.reg, RecorderFixture::AppKey);
    EXPECT_TRUE(other.AldenOn());
    EXPECT_FALSE(other.PrinterFormEnable());
    EXPECT_TRUE(other.AldenSetupFormEnable());
    EXPECT_FALSE(other.Enabled());
    EXPECT_FALSE(r.reg.ValueExists(RecorderFixture::AppKey, QStringLiteral("Enabled")));
}

// The File service writes a PGM (P5) picture: width 2048, a ten-digit row count rewritten after
// every row, maxval 255, then the raw rows. The setup block goes to a .setup side file.
TEST(SidescanRecorder, FileSinkWritesAPictureWhoseHeightFollowsEachRowAndTheSetupBeside)
{
    Rig r;
    ASSERT_TRUE(r.dir.isValid());
    // rec/out does not exist yet; enabling must create both levels.
    const QString folder = r.dir.filePath(QStringLiteral("rec/out"));   // made when missing
    r.service(QStringLiteral("File"));
    r.folder(folder);
    r.reg.WriteBool(QStringLiteral("Printers"), QStringLiteral("TPNegative"), true);   // lines go as they are
    r.load();
    r.printer->SetAldenOn(true);
    r.printer->SetEnabled(true);
    ASSERT_TRUE(r.printer->Enabled()) << r.printer->Status().toStdString();
    const QString image = RecorderFileSink::ImagePath();
    // The name is Recorder_ plus eight and six digits taken from the sink's clock.
    EXPECT_TRUE(QFileInfo(image).fileName().contains(QRegularExpression(QStringLiteral("^Recorder_\\d{8}_\\d{6}\\.pgm$"))))
        << image.toStdString();
    EXPECT_EQ(QFileInfo(image).absolutePath(), QDir(folder).absolutePath());

    QByteArray rows;
    for (int k = 0; k < 3; ++k) {
        r.fillLine(40 * k);
        r.printer->SendLine();
        rows += r.line();
        // Readable after every row, before the picture is finished.
        const QByteArray header = QByteArray("P5\n2048 ") + QByteArray::number(k + 1).rightJustified(10, '0') + "\n255\n";
        ASSERT_EQ(readAll(image), header + rows) << "row " << k;
    }
    // Disabling closes the sink; the final header counts the three rows.
    r.printer->SetEnabled(false);
    EXPECT_FALSE(RecorderFileSink::IsOpen());

    EXPECT_EQ(readAll(image), QByteArray("P5\n2048 0000000003\n255\n") + rows);
    EXPECT_EQ(readAll(image + QStringLiteral(".setup")).toHex().toStdString(), goldenSetup(true).toHex().toStdString());
    // QImage loading the file shows the header is valid PGM. Pixel (x, y) holds 40*y + x truncated
    // to a byte, e.g. (1000, 2) gives 1080 mod 256 = 56, hence the uint8_t cast.
    QImage picture(image);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), QSize(2048, 3));
    for (int y = 0; y < 3; ++y)
        for (int x : {0, 1, 1000, 2047})
            EXPECT_EQ(qGray(picture.pixel(x, y)), uint8_t(40 * y + x)) << x << "," << y;
}

TEST(SidescanRecorder, FileSinkTakesTheFirstFreeName)
{
    Rig r;
    r.service(QStringLiteral("File"));
    r.folder(r.dir.path());
    r.load();
    // The name of the sink's second, and its first other, are taken.
    RecorderFileSink::SetClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)); });
    const QStringList taken = {QStringLiteral("Recorder_20260314_092653.pgm"), QStringLiteral("Recorder_20260314_092653(1).pgm")};
    for (const QString& name : taken) {
        QFile f(r.dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("taken");
    }
    // The sink must pass over both taken names to the (2) variant and leave both existing files
    // untouched.
    r.printer->SetEnabled(true);
    ASSERT_TRUE(r.printer->Enabled()) << r.printer->Status().toStdString();
    const QString name = QFileInfo(RecorderFileSink::ImagePath()).fileName();
    EXPECT_EQ(name, QStringLiteral("Recorder_20260314_092653(2).pgm"));
    for (const QString& t : taken)
        EXPECT_EQ(readAll(r.dir.filePath(t)), "taken");
}

// Drives TTgrLibrary directly on the File service. A send before Initialize answers 1. After it, a
// size other than 2048, a count other than 1 or a null buffer answers 3 and adds no row, while the
// one well-formed send is the sole row.
TEST(SidescanRecorder, FileSinkRefusesOtherSizesAndCounts)
{
    Rig r;
    RecorderFileSink::Register();
    RecorderFileSink::SetFolder(r.dir.path());
    ASSERT_TRUE(TTgrLibrary::Load(QStringLiteral("File")));
    const uint8_t line[2048] = {};
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(line, 2048, 1), 1);   // not started
    ASSERT_EQ(TTgrLibrary::Initialize(0, 0), 0);
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(line, 2047, 1), 3);
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(line, 1024, 1), 3);
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(line, 2048, 2), 3);
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(nullptr, 2048, 1), 3);
    int32_t scratch = -1;
    EXPECT_EQ(TTgrLibrary::SetGrayLevels(64, &scratch), 0);
    EXPECT_EQ(TTgrLibrary::SetLinesPerInch(200, &scratch), 0);
    EXPECT_EQ(TTgrLibrary::SendRasterToPrinter(line, 2048, 1), 0);
    EXPECT_EQ(RecorderFileSink::Rows(), 1);
    EXPECT_EQ(TTgrLibrary::Close(), 0);
}

// Every way the output fails to start: disabled, with the reason, and the console goes on.
TEST(SidescanRecorder, OutputThatCannotStartStaysDisabledWithTheReason)
{
    QTemporaryDir dir;
    // A plain file used as a parent directory makes the folder below it impossible to create.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case { const char* what; QString service; QString folder; bool failInit; std::vector<QString> words; };
    const Case cases[] = {
        {"missing library", dir.filePath(QStringLiteral("no-such-recorder.so")), {}, false,
         {QStringLiteral("no-such-recorder.so"), QStringLiteral("cannot open shared object file")}},
        {"missing entry point", PartialLibrary, {}, false, {PartialLibrary, QStringLiteral("TGR_ServiceState")}},
        {"failed initialisation", TestLibrary, {}, true, {TestLibrary, QStringLiteral("result 1")}},
        {"unwritable folder", QStringLiteral("File"), blocker.fileName() + QStringLiteral("/Recorder"), false,
         {QStringLiteral("plain-file")}},
        {"no service", QString(), {}, false, {QStringLiteral("No recorder service")}},
    };
    // Each failure is tried both with and without AldenOn.
    for (const Case& c : cases) {
        for (const bool alden : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (alden ? " (Alden)" : " (EPC)"));
            Rig r;
            r.service(c.service);
            if (!c.folder.isEmpty())
                r.folder(c.folder);
            if (c.failInit)
                r.sim.results("TGR_Initialize", {1});
            r.load();
            r.printer->SetAldenOn(alden);
            r.printer->SetEnabled(true);
            EXPECT_FALSE(r.printer->Enabled());
            for (const QString& w : c.words)
                EXPECT_TRUE(r.printer->Status().contains(w)) << r.printer->Status().toStdString() << " lacks " << w.toStdString();
            r.fillLine(0);
            r.printer->SendLine();
            // SendLine after a failed start adds no raster call. The single call expected when
            // Initialize fails with AldenOn set is the one the setup path accounts for.
            EXPECT_EQ(r.sim.count("TGR_SendRasterToPrinter"), c.failInit && alden ? 1 : 0);
        }
    }
}

// A replayed log's copy of the settings names a library: the printer keeps to the live choice.
TEST(SidescanRecorder, AReplayedLogCannotChooseTheLibrary)
{
    // The snapshot path is the live path under a leading \V4Log segment.
    const QString snapshot = QStringLiteral("\\V4Log\\SOFTWARE\\Brantel\\Velkor");
    // The service is written under the live path in one case and under the snapshot in the other,
    // so whether Initialize runs shows which copy the printer used.
    for (const bool liveHasLibrary : {false, true}) {
        SCOPED_TRACE(liveHasLibrary);
        Rig r;
        r.service(liveHasLibrary ? TestLibrary : QString());
        // SetRegPath moves r.reg onto the snapshot, so the second service() call writes there.
        r.reg.SetRegPath(snapshot);
        r.service(liveHasLibrary ? QString() : TestLibrary);
        r.load();
        r.printer->SetEnabled(true);
        EXPECT_EQ(r.printer->Enabled(), liveHasLibrary);
        EXPECT_EQ(r.sim.count("TGR_Initialize"), liveHasLibrary ? 1 : 0);
        EXPECT_EQ(TTgrLibrary::Service(), liveHasLibrary ? TestLibrary : QString());
    }
    // LivePath strips a leading \V4Log segment regardless of case, and leaves \V4Logs and paths
    // without the prefix as they are.
    EXPECT_EQ(TTgrService::LivePath(snapshot), RecorderFixture::VelkorPath);
    EXPECT_EQ(TTgrService::LivePath(QStringLiteral("\\v4log\\Software\\X")), QStringLiteral("\\Software\\X"));
    EXPECT_EQ(TTgrService::LivePath(QStringLiteral("\\V4Logs\\X")), QStringLiteral("\\V4Logs\\X"));
    EXPECT_EQ(TTgrService::LivePath(RecorderFixture::VelkorPath), RecorderFixture::VelkorPath);
}

// TTgrLibrary is one shared binding: each printer's start calls Initialize, so there are two
// calls.
TEST(SidescanRecorder, TheBindingIsSharedAndTakenAfreshAtEachStart)
{
    Rig r;
    r.service(TestLibrary);
    r.load();
    TSidescanPrinter second;
    second.LoadRecorderSettings(&r.reg);
    r.printer->SetEnabled(true);
    second.SetEnabled(true);
    EXPECT_TRUE(r.printer->Enabled());
    EXPECT_TRUE(second.Enabled());
    EXPECT_EQ(r.sim.count("TGR_Initialize"), 2);

    // A new choice counts at the next start; the other printer goes on through the same table.
    r.printer->SetEnabled(false);
    // The new service is chosen while r.printer is disabled and takes effect at the
    // SetEnabled(true) below. The second printer's SendLine then reaches the file sink, which
    // counts one row.
    r.service(QStringLiteral("File"));
    r.folder(r.dir.path());
    r.printer->SetEnabled(true);
    EXPECT_TRUE(r.printer->Enabled()) << r.printer->Status().toStdString();
    EXPECT_EQ(TTgrLibrary::Service(), QStringLiteral("File"));
    second.SendLine();
    EXPECT_EQ(RecorderFileSink::Rows(), 1);
    r.printer->SetEnabled(false);
}

// Destroying an enabled printer calls Close once; a printer that was loaded but never enabled
// calls no Close, so the count stays at 1.
TEST(SidescanRecorder, DestroyingThePrinterClosesTheOutputOnce)
{
    Rig r;
    r.service(TestLibrary);
    r.load();
    r.printer->SetEnabled(true);
    r.printer.reset();
    EXPECT_EQ(r.sim.count("TGR_Close"), 1);

    // A printer that never started closes nothing another one may be using.
    r.printer = std::make_unique<TSidescanPrinter>();
    r.load();
    r.printer.reset();
    EXPECT_EQ(r.sim.count("TGR_Close"), 1);
}

} // namespace SidescanRecorderTest
