#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "support/hive_test_util.h"
#include "support/log_capture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Registry::RegKey;
using Registry::RegValue;
using Registry::Root;
using HiveTest::byteRun;
using HiveTest::readBytes;
using TestSupport::LogCapture;

namespace {

class RegEdit4 : public ::testing::Test
{
protected:
    Registry::RegHive hive;
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QString writeFile(const char* name, const QByteArray& content) const
    {
        const QString file = path(name);
        EXPECT_TRUE(HiveTest::writeBytes(file, content));
        return file;
    }
    RegKey* key(const QString& p, Root r = Root::CurrentUser) { return hive.openKey(r, p, true); }
    const RegValue* value(const QString& p, const QString& name, Root r = Root::CurrentUser)
    {
        return HiveTest::value(hive, p, name, r);
    }
    QByteArray exportOf(const QString& k)
    {
        const QString file = path("export.reg");
        EXPECT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, k, file, &hive));
        return readBytes(file);
    }
};

// Both trees hold the same keys, in the same order, with the same values.
void expectSameTree(const RegKey* a, const RegKey* b, const QString& where)
{
    ASSERT_NE(a, nullptr) << where.toStdString();
    ASSERT_NE(b, nullptr) << where.toStdString();
    ASSERT_EQ(a->valueNames(), b->valueNames()) << where.toStdString();
    for (const RegValue& v : a->values()) {
        const RegValue* w = b->value(v.name);
        EXPECT_EQ(v.type, w->type) << where.toStdString() << " " << v.name.toStdString();
        EXPECT_EQ(v.data, w->data) << where.toStdString() << " " << v.name.toStdString();
    }
    ASSERT_EQ(a->subKeyNames(), b->subKeyNames()) << where.toStdString();
    for (const QString& n : a->subKeyNames())
        expectSameTree(a->subKey(n), b->subKey(n), where + QLatin1Char('\\') + n);
}

} // namespace

TEST_F(RegEdit4, MissingKeyExportsItsHeaderOnly)
{
    EXPECT_EQ(exportOf(QStringLiteral("\\SOFTWARE\\Brantel\\Nope\\")),
              QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Nope]\r\n"));
}

TEST_F(RegEdit4, GoldenExport)
{
    const QString top = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
    RegKey* k = key(top);
    k->setValue(QString(), Registry::REG_SZ, RegValue::textData(QStringLiteral("root")));
    k->setValue(QStringLiteral("@"), Registry::REG_SZ, RegValue::textData(QStringLiteral("at")));
    k->setValue(QStringLiteral("LogPath"), Registry::REG_SZ, RegValue::textData(QStringLiteral("C:\\Logs")));
    k->setValue(QStringLiteral("Count"), Registry::REG_DWORD, RegValue::dwordData(255));
    k->setValue(QStringLiteral("Neg"), Registry::REG_DWORD, RegValue::dwordData(0xFFFFFFFE));
    k->setValue(QStringLiteral("Exp"), Registry::REG_EXPAND_SZ, RegValue::textData(QStringLiteral("%TEMP%")));
    k->setValue(QStringLiteral("Multi"), Registry::REG_MULTI_SZ, QByteArray("a\0\0\0\0\0", 6));
    k->setValue(QStringLiteral("None"), Registry::REG_NONE, QByteArray("\x01\x02", 2));
    k->setValue(QStringLiteral("Empty"), Registry::REG_BINARY, QByteArray());
    k->setValue(QStringLiteral("B22"), Registry::REG_BINARY, byteRun(22, 0));
    k->setValue(QStringLiteral("B23"), Registry::REG_BINARY, byteRun(23, 0));
    k->setValue(QStringLiteral("B47"), Registry::REG_BINARY, byteRun(47, 0));
    k->setValue(QStringLiteral("B48"), Registry::REG_BINARY, byteRun(48, 0));
    k->setValue(QStringLiteral("HexText"), Registry::REG_SZ, RegValue::textData(QStringLiteral("hex:01,02")));
    k->setValue(QStringLiteral("Say \"hi\""), Registry::REG_SZ, RegValue::textData(QStringLiteral("\"q\"")));
    k->setValue(QStringLiteral("a\\b"), Registry::REG_SZ, RegValue::textData(QString()));
    k->setValue(QStringLiteral("Latin"), Registry::REG_SZ,
                RegValue::textData(QString::fromUtf8("\xC3\xA9 \xCE\xA9")));   // e-acute, Omega
    key(top + QStringLiteral("\\Zeta"));
    key(top + QStringLiteral("\\Apps\\Sonar"))
        ->setValue(QStringLiteral("AppClass"), Registry::REG_DWORD, RegValue::dwordData(1));
    key(top + QStringLiteral("\\beta"));

    const QByteArray expected =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n"
        "@=\"root\"\r\n"
        "\"@\"=\"at\"\r\n"
        "\"LogPath\"=\"C:\\\\Logs\"\r\n"
        "\"Count\"=dword:000000FF\r\n"
        "\"Neg\"=dword:FFFFFFFE\r\n"
        "\"Exp\"=\"%TEMP%\"\r\n"
        "\"Multi\"=\"\"\r\n"
        "\"None\"=\"\"\r\n"
        "\"Empty\"=hex:\r\n"
        "\"B22\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15\r\n"
        "\"B23\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,\\\r\n"
        "  16\r\n"
        "\"B47\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,\\\r\n"
        "  16,17,18,19,1A,1B,1C,1D,1E,1F,20,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D,2E\r\n"
        "\"B48\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,\\\r\n"
        "  16,17,18,19,1A,1B,1C,1D,1E,1F,20,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D,2E,\\\r\n"
        "  2F\r\n"
        "\"HexText\"=\"hex:01,02\"\r\n"
        "\"Say \"hi\"\"=\"\"q\"\"\r\n"
        "\"a\\\\b\"=\"\"\r\n"
        "\"Latin\"=\"\xE9 ?\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Apps]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Apps\\Sonar]\r\n"
        "\"AppClass\"=dword:00000001\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\beta]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Zeta]\r\n";
    const QByteArray got = exportOf(top + QLatin1Char('\\'));
    EXPECT_EQ(got.toStdString(), expected.toStdString());

    // The store's export is the same text, from its own root and registry.
    TRegistryCtrl reg(nullptr, &hive);
    const QString viaStore = path("store.reg");
    ASSERT_TRUE(reg.ExportKey(QStringLiteral("SOFTWARE\\Brantel\\Velkor"), viaStore));
    EXPECT_EQ(readBytes(viaStore), expected);
}

TEST_F(RegEdit4, RoundTrip)
{
    const QString top = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
    RegKey* k = key(top);
    k->setValue(QString(), Registry::REG_SZ, RegValue::textData(QStringLiteral("unnamed")));
    k->setValue(QStringLiteral("@"), Registry::REG_SZ, RegValue::textData(QStringLiteral("at")));
    k->setValue(QStringLiteral("LogPath"), Registry::REG_SZ, RegValue::textData(QStringLiteral("C:\\Logs\\")));
    k->setValue(QStringLiteral("Two\\\\Back"), Registry::REG_SZ, RegValue::textData(QStringLiteral("\\\\srv\\x")));
    k->setValue(QStringLiteral("Quoted"), Registry::REG_SZ, RegValue::textData(QStringLiteral("say \"x\"")));
    k->setValue(QStringLiteral("Blanks"), Registry::REG_SZ, RegValue::textData(QStringLiteral("  pad  ")));
    k->setValue(QStringLiteral("HexText"), Registry::REG_SZ, RegValue::textData(QStringLiteral("hex:01,02")));
    k->setValue(QStringLiteral("Latin"), Registry::REG_SZ, RegValue::textData(QString::fromUtf8("\xC3\xA9t\xC3\xA9")));
    k->setValue(QStringLiteral("Empty"), Registry::REG_SZ, RegValue::textData(QString()));
    k->setValue(QStringLiteral("Dw"), Registry::REG_DWORD, RegValue::dwordData(0x80000001u));
    k->setValue(QStringLiteral("NoBytes"), Registry::REG_BINARY, QByteArray());
    for (int n : {1, 22, 23, 47, 48, 300})
        k->setValue(QStringLiteral("B%1").arg(n), Registry::REG_BINARY, byteRun(n, 0));
    key(top + QStringLiteral("\\Apps\\Sonar\\Pane1"))
        ->setValue(QStringLiteral("AppClass"), Registry::REG_DWORD, RegValue::dwordData(1));
    key(top + QStringLiteral("\\Apps\\Empty"));
    key(top + QStringLiteral("\\Colours"))
        ->setValue(QStringLiteral("Scheme"), Registry::REG_BINARY, byteRun(3, 0));

    const QString file = path("snap.reg");
    ASSERT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, top, file, &hive));
    ASSERT_TRUE(ImportRegEdit4(QStringLiteral("\\V4Log"), file, HKEY_CURRENT_USER, false, &hive));
    expectSameTree(hive.openKey(Root::CurrentUser, top, false),
                   hive.openKey(Root::CurrentUser, QStringLiteral("\\V4Log") + top, false), top);

    // Into a fresh registry without a prefix: the same tree at the same place.
    Registry::RegHive other;
    ASSERT_TRUE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &other));
    expectSameTree(hive.openKey(Root::CurrentUser, top, false),
                   other.openKey(Root::CurrentUser, top, false), top);
}

TEST_F(RegEdit4, TypesThatComeBackAsStrings)
{
    RegKey* k = key(QStringLiteral("\\K"));
    k->setValue(QStringLiteral("Exp"), Registry::REG_EXPAND_SZ, RegValue::textData(QStringLiteral("%X%")));
    k->setValue(QStringLiteral("Multi"), Registry::REG_MULTI_SZ, QByteArray("a\0\0\0\0\0", 6));
    k->setValue(QStringLiteral("Omega"), Registry::REG_SZ, RegValue::textData(QString::fromUtf8("\xCE\xA9")));
    const QString file = path("k.reg");
    ASSERT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, QStringLiteral("\\K"), file, &hive));
    hive.clear();
    ASSERT_TRUE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &hive));
    struct Case { const char* name; const char* text; };
    for (const Case& c : {Case{"Exp", "%X%"}, Case{"Multi", ""}, Case{"Omega", "?"}}) {
        const RegValue* v = value(QStringLiteral("\\K"), QLatin1String(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->type, uint32_t(Registry::REG_SZ)) << c.name;
        EXPECT_EQ(v->toText(), QLatin1String(c.text)) << c.name;
    }
}

TEST_F(RegEdit4, PrefixAndRoots)
{
    const QString file = writeFile("roots.reg",
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n\"A\"=dword:00000001\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\Port]\r\n\"B\"=dword:00000002\r\n\r\n"
        "[HKEY_NOWHERE\\X]\r\n\"C\"=dword:00000003\r\n");

    // Prefix without its backslash; every section under Root whatever the file names.
    ASSERT_TRUE(ImportRegEdit4(QStringLiteral("V4Log"), file, HKEY_CURRENT_USER, false, &hive));
    EXPECT_NE(value(QStringLiteral("\\V4Log\\SOFTWARE\\Brantel\\Velkor"), QStringLiteral("A")), nullptr);
    EXPECT_NE(value(QStringLiteral("\\V4Log\\SYSTEM\\Port"), QStringLiteral("B")), nullptr);
    EXPECT_NE(value(QStringLiteral("\\V4Log\\X"), QStringLiteral("C")), nullptr);
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\SOFTWARE")));

    // The file's own roots: an unknown root name skips its section.
    Registry::RegHive other;
    ASSERT_TRUE(ImportRegEdit4(QString(), file, HKEY_USERS, true, &other));
    EXPECT_NE(other.openKey(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"), false), nullptr);
    EXPECT_NE(other.openKey(Root::LocalMachine, QStringLiteral("\\SYSTEM\\Port"), false), nullptr);
    EXPECT_EQ(other.root(Root::Users)->subKeyCount(), 0);
    for (int r = 0; r < Registry::RootCount; ++r)
        EXPECT_EQ(other.openKey(Root(r), QStringLiteral("\\X"), false), nullptr) << r;

    // The store imports into its own root under the prefix.
    Registry::RegHive third;
    TRegistryCtrl reg(nullptr, &third);
    reg.SetRegRoot(rpLocalMachine);
    ASSERT_TRUE(reg.ImportFile(QStringLiteral("\\Copy"), file));
    EXPECT_NE(third.openKey(Root::LocalMachine, QStringLiteral("\\Copy\\SYSTEM\\Port"), false), nullptr);
}

TEST_F(RegEdit4, RefusedFilesWriteNothing)
{
    struct Case { const char* what; QByteArray content; };
    const QByteArray body = "\r\n[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:00000001\r\n";
    const Case cases[] = {
        {"trailing blank", "REGEDIT4 \r\n" + body},
        {"5.00 header", "Windows Registry Editor Version 5.00\r\n" + body},
        {"lower case", "regedit4\r\n" + body},
        {"16-bit text", QByteArray("\xFF\xFER\0E\0G\0E\0D\0I\0T\0" "4\0\r\0\n\0", 22) + body},
        {"empty file", QByteArray()},
        {"no header line", body},
    };
    for (const Case& c : cases) {
        const QString file = writeFile("bad.reg", c.content);
        EXPECT_FALSE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &hive)) << c.what;
        QString header = QStringLiteral("stale");
        ReadRegEdit4FirstKey(file, header);
        EXPECT_TRUE(header.isEmpty()) << c.what;
    }
    EXPECT_FALSE(ImportRegEdit4(QString(), path("missing.reg"), HKEY_CURRENT_USER, false, &hive));
    EXPECT_EQ(hive.changeCount(), 0u);

    // LF line ends are still lines.
    const QString lf = writeFile("lf.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"V\"=dword:00000001\n");
    EXPECT_TRUE(ImportRegEdit4(QString(), lf, HKEY_CURRENT_USER, false, &hive));
    EXPECT_NE(value(QStringLiteral("\\A"), QStringLiteral("V")), nullptr);
}

TEST_F(RegEdit4, SkippedSectionsAndLines)
{
    const QString file = writeFile("skip.reg",
        "REGEDIT4\r\n\r\n"
        "[NoBackslash]\r\n\"Lost\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Kept]\r\n"
        "no equals sign\r\n"
        "=\"no name\"\r\n"
        "\"Bare\"=just text\r\n"
        "\"Dw\"=dword:zz\r\n"
        "\"DwMax\"=dword:ffffffff\r\n"
        "\"DwBig\"=dword:100000000\r\n"
        "\"Eq\"=\"a=b\"\r\n"
        "  \"Trimmed\"=\"x\"  \r\n"
        "\"OneBackslash\"=\"a\\b\"\r\n");
    LogCapture log;
    ASSERT_TRUE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &hive));
    EXPECT_TRUE(log.warnings().isEmpty());
    EXPECT_EQ(hive.root(Root::CurrentUser)->subKeyNames(), QStringList{QStringLiteral("Kept")});
    const RegKey* k = hive.openKey(Root::CurrentUser, QStringLiteral("\\Kept"), false);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->valueNames(), QStringList({"Bare", "Dw", "DwMax", "DwBig", "Eq", "Trimmed", "OneBackslash"}));
    EXPECT_EQ(k->value(QStringLiteral("Bare"))->toText(), QStringLiteral("just text"));
    EXPECT_EQ(k->value(QStringLiteral("Dw"))->toDword(), 0u);
    EXPECT_EQ(k->value(QStringLiteral("DwMax"))->toDword(), 0xFFFFFFFFu);
    EXPECT_EQ(k->value(QStringLiteral("DwBig"))->toDword(), 0u);
    EXPECT_EQ(k->value(QStringLiteral("Eq"))->toText(), QStringLiteral("a=b"));
    EXPECT_EQ(k->value(QStringLiteral("OneBackslash"))->toText(), QStringLiteral("a\\b"));
}

// Only the pairs that are present are read; a cut or non-hexadecimal pair stops the import.
TEST_F(RegEdit4, HexData)
{
    struct Good { const char* text; QByteArray data; };
    const Good good[] = {
        {"hex:", QByteArray()},
        {"hex:01", QByteArray("\x01", 1)},
        {"hex:01,02,", QByteArray("\x01\x02", 2)},      // trailing separator: no third byte
        {"hex:ab,Cd", QByteArray("\xAB\xCD", 2)},
        {"hex:01,\\\r\n  02", QByteArray("\x01\x02", 2)},   // continued line
    };
    for (const Good& g : good) {
        hive.clear();
        const QString file = writeFile("hex.reg", QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\H]\r\n\"V\"=")
                                                      + g.text + "\r\n");
        ASSERT_TRUE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &hive)) << g.text;
        const RegValue* v = value(QStringLiteral("\\H"), QStringLiteral("V"));
        ASSERT_NE(v, nullptr) << g.text;
        EXPECT_EQ(v->type, uint32_t(Registry::REG_BINARY)) << g.text;
        EXPECT_EQ(v->data.toHex().toStdString(), g.data.toHex().toStdString()) << g.text;
    }

    for (const char* bad : {"hex:01,0", "hex:01,02,0", "hex:0G", "hex:1", "hex:01,,02", "hex:0102"}) {
        hive.clear();
        const QString file = writeFile("bad.reg",
            QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\H]\r\n\"Before\"=dword:00000001\r\n\"V\"=")
            + bad + "\r\n\"After\"=dword:00000002\r\n\r\n[HKEY_CURRENT_USER\\Later]\r\n\"X\"=\"x\"\r\n");
        LogCapture log;
        EXPECT_FALSE(ImportRegEdit4(QString(), file, HKEY_CURRENT_USER, false, &hive)) << bad;
        EXPECT_NE(value(QStringLiteral("\\H"), QStringLiteral("Before")), nullptr) << bad;
        EXPECT_EQ(value(QStringLiteral("\\H"), QStringLiteral("V")), nullptr) << bad;
        EXPECT_EQ(value(QStringLiteral("\\H"), QStringLiteral("After")), nullptr) << bad;
        EXPECT_FALSE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\Later"))) << bad;
        ASSERT_EQ(log.warnings().size(), 1) << bad;
        EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("\"V\"=") + QLatin1String(bad)))
            << log.warnings()[0].toStdString();
    }
}

TEST_F(RegEdit4, SectionReader)
{
    QByteArray text =
        "REGEDIT4\r\n"
        "junk before\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\One]  \r\n"
        "  \"A\"=hex:01,\\\r\n"
        "    02,\\\r\n"
        "  03\r\n"
        "\"B\"=\"x\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Two]\r\n"
        "\"C\"=hex:01,\\\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Three]\r\n"
        "\"D\"=dword:00000001";   // no line end at the end of the file
    QBuffer buf(&text);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    QString header;
    QStringList lines{QStringLiteral("stale")};

    ASSERT_TRUE(ReadRegSection(buf, header, &lines));
    EXPECT_EQ(header, QStringLiteral("[HKEY_CURRENT_USER\\One]  "));   // untouched
    EXPECT_EQ(lines, QStringList({QStringLiteral("\"A\"=hex:01,02,03"), QStringLiteral("\"B\"=\"x\"")}));

    // A continued line followed by an empty line still ends its section there.
    ASSERT_TRUE(ReadRegSection(buf, header, &lines));
    EXPECT_EQ(header, QStringLiteral("[HKEY_CURRENT_USER\\Two]"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("\"C\"=hex:01,")});

    ASSERT_TRUE(ReadRegSection(buf, header, &lines));
    EXPECT_EQ(header, QStringLiteral("[HKEY_CURRENT_USER\\Three]"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("\"D\"=dword:00000001")});

    EXPECT_FALSE(ReadRegSection(buf, header, &lines));
    EXPECT_TRUE(lines.isEmpty());

    // Without a list only the header is read.
    buf.seek(0);
    ASSERT_TRUE(ReadRegSection(buf, header, nullptr));
    EXPECT_EQ(header, QStringLiteral("[HKEY_CURRENT_USER\\One]  "));
}

TEST_F(RegEdit4, FirstKey)
{
    QString header;
    ReadRegEdit4FirstKey(writeFile("a.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n"
                                            "\"A\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Second]\r\n"),
                         header);
    EXPECT_EQ(header, QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]"));
    ReadRegEdit4FirstKey(writeFile("b.reg", "REGEDIT4\r\n\r\n"), header);
    EXPECT_TRUE(header.isEmpty());
    header = QStringLiteral("stale");
    ReadRegEdit4FirstKey(path("missing.reg"), header);
    EXPECT_TRUE(header.isEmpty());
}

TEST_F(RegEdit4, ExportThatCannotBeWritten)
{
    key(QStringLiteral("\\A"))->setValue(QStringLiteral("V"), Registry::REG_DWORD, RegValue::dwordData(1));
    LogCapture log;
    EXPECT_FALSE(ExportRegEdit4(HKEY_CURRENT_USER, QStringLiteral("\\A"), path("no/such/dir.reg"), &hive));
    EXPECT_FALSE(QFile::exists(path("no/such/dir.reg")));
    EXPECT_FALSE(ExportRegEdit4(HKEY_CURRENT_USER, QStringLiteral("\\A"), QString(), &hive));
}
