/*
 * Tests HiveCodec, which turns a RegHive into the REGEDIT4-style .reg text and back. read fills a
 * hive from file bytes, write renders the whole hive, and writeKey exports one subtree with the
 * headers of its path. The golden fixture must load and save byte for byte and decode each value
 * form to a set type and set bytes. Odd contents built in code must survive a write, read and
 * write. Names that Latin-1 cannot hold switch the output to UTF-16, and names no text line can
 * carry make write fail with a reason. expectSameKey and expectSameHive compare two trees by
 * walking them in order.
 */
#include "support/hive_test_util.h"

#include "platform/hive_codec.h"
#include "platform/reg_tree.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Registry;
using namespace HiveTest;

namespace {

// The key where the golden file keeps most of the values checked here.
const QString Velkor = QStringLiteral("Software\\Brantel\\Velkor");

QByteArray golden()
{
    return readBytes(QStringLiteral(TEST_DATA_DIR "/golden.reg"));
}

// Same keys in the same order, same values (name, type, bytes) in the same order.
void expectSameKey(const RegKey& a, const RegKey& b)
{
    // An ASSERT in this void helper returns from this call only; the walk of the sibling keys goes
    // on.
    ASSERT_EQ(a.name(), b.name());
    ASSERT_EQ(a.values().size(), b.values().size()) << qPrintable(a.path());
    // Values are compared by position, so both keys must hold them in the same order, not just the
    // same set.
    for (size_t i = 0; i < a.values().size(); ++i) {
        const RegValue& x = a.values()[i];
        const RegValue& y = b.values()[i];
        EXPECT_EQ(x.name, y.name) << qPrintable(a.path());
        EXPECT_EQ(x.type, y.type) << qPrintable(a.path() + "/" + x.name);
        EXPECT_EQ(x.data, y.data) << qPrintable(a.path() + "/" + x.name);
    }
    // Sub-keys are paired by index, so both trees must list them in the same order.
    const auto as = a.subKeys();
    const auto bs = b.subKeys();
    ASSERT_EQ(as.size(), bs.size()) << qPrintable(a.path());
    for (size_t i = 0; i < as.size(); ++i)
        expectSameKey(*as[i], *bs[i]);
}

void expectSameHive(const RegHive& a, const RegHive& b)
{
    // Walks each root by its index from 0 up to RootCount.
    for (int i = 0; i < RootCount; ++i)
        expectSameKey(*a.root(Root(i)), *b.root(Root(i)));
}

// textData ends the text with a two-byte NUL, which chop(2) removes when nul is false; "ab" gives
// 6 bytes with it and 4 without.
QByteArray utf16(const QString& s, bool nul)
{
    QByteArray out = RegValue::textData(s);
    if (!nul)
        out.chop(2);
    return out;
}

} // namespace

TEST(HiveGolden, LoadsAndSavesByteIdentical)
{
    const QByteArray file = golden();
    ASSERT_FALSE(file.isEmpty());
    RegHive h;
    HiveError err;
    ASSERT_TRUE(HiveCodec::read(file, h, &err)) << qPrintable(err.text());
    QString why;
    const QByteArray again = HiveCodec::write(h, &why);
    EXPECT_TRUE(why.isEmpty()) << qPrintable(why);
    EXPECT_EQ(again, file);
}

TEST(HiveGolden, EveryFormReadsAsTheStoreHoldsIt)
{
    RegHive h;
    ASSERT_TRUE(HiveCodec::read(golden(), h));

    // The unnamed value and a value literally named @ are two values.
    EXPECT_EQ(text(h, Velkor, QString()), QStringLiteral("unnamed value"));
    EXPECT_EQ(text(h, Velkor, QStringLiteral("@")), QStringLiteral("a value named @"));
    // The escaped backslashes and quotes in the file decode to single characters.
    EXPECT_EQ(text(h, Velkor, QStringLiteral("LogPath")), QStringLiteral("C:\\Logs\\"));
    EXPECT_EQ(text(h, Velkor, QStringLiteral("Quoted")), QStringLiteral("say \"hi\" \\ done"));
    EXPECT_EQ(text(h, Velkor, QStringLiteral("Na\"me\\x")), QStringLiteral("name with escapes"));
    EXPECT_EQ(text(h, Velkor, QStringLiteral("Latin")), QString::fromUtf8("caf\u00e9 \u00ff \u00a0end"));
    // Text that reads like a hex form stays a string, because it is quoted in the file.
    EXPECT_EQ(text(h, Velkor, QStringLiteral("HexLooking")), QStringLiteral("hex:01,02"));

    const RegValue* empty = value(h, Velkor, QStringLiteral("EmptyText"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->type, uint32_t(REG_SZ));
    // An empty REG_SZ is stored as one UTF-16 NUL, two zero bytes, and not as no data.
    EXPECT_EQ(empty->data, QByteArray(2, '\0'));

    EXPECT_EQ(value(h, Velkor, QStringLiteral("Count"))->toDword(), 255u);
    EXPECT_EQ(value(h, Velkor, QStringLiteral("Big"))->toDword(), 0xFFFFFFFFu);

    // Each hexN holds N bytes counting up from 0, so a byte dropped, added or shifted at any of
    // these lengths shows as a mismatch.
    for (int n : {22, 23, 47, 48}) {
        const RegValue* v = value(h, Velkor, QStringLiteral("hex%1").arg(n));
        ASSERT_TRUE(v) << n;
        EXPECT_EQ(v->type, uint32_t(REG_BINARY));
        ASSERT_EQ(v->data.size(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(uint8_t(v->data[i]), i);
    }
    const RegValue* emptyBin = value(h, Velkor, QStringLiteral("Empty"));
    ASSERT_TRUE(emptyBin);
    EXPECT_EQ(emptyBin->type, uint32_t(REG_BINARY));
    EXPECT_TRUE(emptyBin->data.isEmpty());

    const RegValue* greek = value(h, Velkor, QStringLiteral("Greek"));
    EXPECT_EQ(greek->type, uint32_t(REG_SZ));
    EXPECT_EQ(greek->toText(), QString::fromUtf8("\u03a9\u03bc\u03ad\u03b3\u03b1 \u2713"));

    const RegValue* multi = value(h, Velkor, QStringLiteral("Multi"));
    EXPECT_EQ(multi->type, uint32_t(REG_MULTI_SZ));
    // Each string in the list already ends in NUL and one more ends the list, so utf16 must not
    // add another.
    EXPECT_EQ(multi->data, utf16(QStringLiteral("one") + QChar(0) + "two" + QChar(0) + "C:\\x" + QChar(0)
                                     + QChar(0), false));
    EXPECT_EQ(value(h, Velkor, QStringLiteral("Expand"))->type, uint32_t(REG_EXPAND_SZ));
    EXPECT_EQ(value(h, Velkor, QStringLiteral("ShortDword"))->type, uint32_t(REG_DWORD));
    // A two-byte REG_DWORD keeps its two bytes as they are; it is not padded to four.
    EXPECT_EQ(value(h, Velkor, QStringLiteral("ShortDword"))->data, QByteArray("\x01\x02", 2));

    // Keys without values are keys too, and sub-keys list case-insensitively.
    RegKey* apps = h.openKey(Root::CurrentUser, Velkor + "\\Apps", false);
    ASSERT_TRUE(apps);
    // "Profiler" comes before "sonar" because the names are sorted without regard to case.
    EXPECT_EQ(apps->subKeyNames(), (QStringList{"Profiler", "sonar"}));
    EXPECT_TRUE(h.keyExists(Root::CurrentUser, Velkor + "\\Empty Key"));
    // A value can sit on a root itself, reached with an empty key path.
    EXPECT_EQ(value(h, QString(), QStringLiteral("RootValue"), Root::LocalMachine)->toDword(), 1u);
}

// Whatever the store holds, a save and a load give back the same bytes.
TEST(HiveGolden, StoreSurvivesSaveAndLoadByteForByte)
{
    RegHive h;
    RegKey* k = h.openKey(Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Odd"), true);
    const QString nonLatin = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \U0001F600");
    k->setValue(QStringLiteral("nonLatin"), REG_SZ, RegValue::textData(nonLatin));
    // A lone surrogate is not valid UTF-16 text, yet it must come back unchanged.
    k->setValue(QStringLiteral("loneSurrogate"), REG_SZ, utf16(QString(QChar(0xD800)), true));
    // Empty data differs from textData of an empty string, which is two NUL bytes, and the two
    // must stay apart.
    k->setValue(QStringLiteral("emptyData"), REG_SZ, QByteArray());
    k->setValue(QStringLiteral("twoNuls"), REG_SZ, QByteArray(4, '\0'));
    k->setValue(QStringLiteral("lineBreaks"), REG_SZ, RegValue::textData(QStringLiteral("a\r\nb\nc")));
    k->setValue(QStringLiteral("dword5"), REG_DWORD, QByteArray("\1\2\3\4\5", 5));
    k->setValue(QStringLiteral("dwordEmpty"), REG_DWORD, QByteArray());
    k->setValue(QStringLiteral("type99"), 0x99, QByteArray("\xff\x00\x10", 3));
    // Unknown types, up to the largest 32-bit one, are kept with their bytes.
    k->setValue(QStringLiteral("typeHigh"), 0xFFFFFFFFu, QByteArray("x"));
    k->setValue(QStringLiteral("expandLatin"), REG_EXPAND_SZ, RegValue::textData(QStringLiteral("%X%")));
    k->setValue(QStringLiteral("quotes\"and\\slashes\\"), REG_SZ, RegValue::textData(QStringLiteral("\\\"\\")));
    k->setValue(QStringLiteral(" padded name "), REG_SZ, RegValue::textData(QStringLiteral("  padded text  ")));
    // Control characters and the characters ; [ ] must not be read back as file syntax.
    k->setValue(QStringLiteral("control"), REG_SZ, RegValue::textData(QStringLiteral("\x01\x1f\t;[x]")));
    QByteArray big(5000, '\0');
    auto* rng = QRandomGenerator::global();
    // The bytes are random on each run, so a failure here may not repeat on the next run.
    for (char& c : big)
        c = char(rng->bounded(256));
    k->setValue(QStringLiteral("big"), REG_BINARY, big);
    // bin0 to bin59 hold every length of prefix from 0 to 59 bytes.
    for (int n = 0; n < 60; ++n)
        k->setValue(QStringLiteral("bin%1").arg(n), REG_BINARY, big.left(n));
    h.openKey(Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Odd\\key with ] and ["), true);
    // A key name starting with a dash, and a default value under it, must not be taken as file
    // syntax either.
    h.openKey(Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Odd\\-dash;semi"), true)
        ->setValue(QString(), REG_DWORD, RegValue::dwordData(7));
    h.root(Root::Users)->setValue(QStringLiteral("onRoot"), REG_BINARY, QByteArray("\0", 1));

    QString why;
    const QByteArray first = HiveCodec::write(h, &why);
    ASSERT_FALSE(first.isEmpty()) << qPrintable(why);
    EXPECT_TRUE(first.startsWith("REGEDIT4\r\n"));   // names all Latin-1: 8-bit text
    RegHive back;
    HiveError err;
    ASSERT_TRUE(HiveCodec::read(first, back, &err)) << qPrintable(err.text());
    expectSameHive(h, back);
    // Writing the read-back hive gives the first bytes again, so the format is stable under a
    // second pass.
    EXPECT_EQ(HiveCodec::write(back), first);
}

// Names have no hex form: a name that Latin-1 cannot hold makes the whole file UTF-16.
TEST(HiveGolden, NonLatinNamesSwitchTheFileToUtf16)
{
    RegHive h;
    const QString keyName = QString::fromUtf8("\u041a\u043b\u044e\u0447");
    RegKey* k = h.openKey(Root::CurrentUser, "Software\\" + keyName, true);
    // One non-Latin key name and one value name are enough to force the whole file to UTF-16.
    k->setValue(QString::fromUtf8("\u03c0"), REG_DWORD, RegValue::dwordData(3));
    k->setValue(QStringLiteral("plain"), REG_SZ, RegValue::textData(QStringLiteral("caf\u00e9")));
    const QByteArray bytes = HiveCodec::write(h);
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the UTF-16 little-endian byte order mark that opens such a file.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    RegHive back;
    ASSERT_TRUE(HiveCodec::read(bytes, back));
    expectSameHive(h, back);
    EXPECT_EQ(HiveCodec::write(back), bytes);
}

TEST(HiveGolden, NamesNoTextCanCarryAreRefused)
{
    struct Case { const char* what; QString key; QString value; };
    const Case cases[] = {
        {"line break in a value name", QStringLiteral("A"), QStringLiteral("two\nlines")},
        {"carriage return in a value name", QStringLiteral("A"), QStringLiteral("cr\r")},
        {"backslash in a key name", QStringLiteral("A\\B"), QStringLiteral("v")},
        {"empty key name", QString(), QStringLiteral("v")},
        {"line break in a key name", QStringLiteral("x\ny"), QStringLiteral("v")},
    };
    for (const Case& c : cases) {
        RegHive h;
        RegKey* parent = h.openKey(Root::CurrentUser, QStringLiteral("Software"), true);
        // The tree accepts these names; only write refuses them, with an empty result and a
        // reason.
        parent->createSubKey(c.key)->setValue(c.value, REG_BINARY, QByteArray("\1", 1));
        QString why;
        EXPECT_TRUE(HiveCodec::write(h, &why).isEmpty()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST(HiveGolden, WriteKeyExportsOneTree)
{
    RegHive h;
    ASSERT_TRUE(HiveCodec::read(golden(), h));
    QString why;
    // The path is given in lower case with backslashes at both ends; the export still finds the
    // key and writes the names as stored.
    const QByteArray apps = HiveCodec::writeKey(h, Root::CurrentUser, QStringLiteral("\\software\\brantel\\velkor\\apps\\"), &why);
    EXPECT_EQ(apps, QByteArray("REGEDIT4\r\n"
                               "\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps]\r\n"
                               "\"CurrentApp\"=\"Sonar\"\r\n"
                               "\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\Profiler]\r\n"
                               "\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\sonar]\r\n"
                               "\"Access\"=hex:01\r\n"
                               "\"Position\"=hex:0a,00,00,00,14,00,00,00,20,03,00,00,58,02,00,00\r\n"
                               "\r\n"));
    // A key that does not exist gives an empty export and a reason that names it.
    EXPECT_TRUE(HiveCodec::writeKey(h, Root::CurrentUser, QStringLiteral("Software\\Nowhere"), &why).isEmpty());
    EXPECT_TRUE(why.contains("Nowhere"));

    RegHive empty;
    // An empty hive still writes the header line and one blank line.
    EXPECT_EQ(HiveCodec::write(empty), QByteArray("REGEDIT4\r\n\r\n"));
}

// The names on the way down to an exported key go into its header lines as well: one no text can
// carry is refused, one Latin-1 cannot hold makes the export UTF-16.
TEST(HiveGolden, WriteKeyChecksTheNamesOnItsPath)
{
    RegHive h;
    h.openKey(Root::CurrentUser, QStringLiteral("Software\\two\nlines\\Below"), true)
        ->setValue(QStringLiteral("v"), REG_DWORD, RegValue::dwordData(1));
    // The bad name is refused whether it is the exported key itself or only a key on the path
    // above it.
    for (const char* path : {"Software\\two\nlines", "Software\\two\nlines\\Below"}) {
        QString why;
        EXPECT_TRUE(HiveCodec::writeKey(h, Root::CurrentUser, QString::fromLatin1(path), &why).isEmpty()) << path;
        // The reason shows the line break as '?'.
        EXPECT_TRUE(why.contains(QLatin1String("two?lines"))) << qPrintable(why);
    }

    const QString keyName = QString::fromUtf8("\u041a\u043b\u044e\u0447");
    h.openKey(Root::CurrentUser, "Software\\" + keyName + "\\Plain", true)
        ->setValue(QStringLiteral("v"), REG_DWORD, RegValue::dwordData(2));
    // Only the key above the exported one has a non-Latin name, yet the export is UTF-16 because
    // that name appears in the header lines.
    const QByteArray bytes = HiveCodec::writeKey(h, Root::CurrentUser, "Software\\" + keyName + "\\Plain");
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    RegHive back;
    ASSERT_TRUE(HiveCodec::read(bytes, back));
    EXPECT_EQ(value(back, "Software\\" + keyName + "\\Plain", QStringLiteral("v"))->toDword(), 2u);
}
