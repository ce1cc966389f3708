/*
 * Tests that HiveCodec::read turns registry-editor text (REGEDIT4 or version 5, 8-bit or 16-bit
 * with a byte-order mark) into a RegHive. An import adds to what the hive already holds, and
 * "[-KEY]" and "=-" delete from it. damagedHives builds one shared table of broken inputs, each
 * with the line and the part of the reason it must report. One test feeds that table straight to
 * the codec and checks that the hive is unchanged. Another opens each input through HiveFile,
 * which must move the bad file aside, start from an empty hive and write the old path again only
 * on the next save.
 */
#include "support/hive_test_util.h"

#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace Registry;
using namespace HiveTest;

namespace {

// Encodes text as little-endian UTF-16 after an FF FE mark, writing each QChar's low byte and then
// its high byte. For example, 'R' (0x0052) becomes 52 00.
QByteArray utf16File(const QString& text)
{
    // The mark is what identifies 16-bit text. The "16-bit text without its mark" case shows that
    // the same kind of bytes without it are refused as an unknown header.
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// One broken input: a label for failure messages, the bytes to read, the 1-based line the error
// must name, and a substring its reason must contain.
struct Damaged
{
    const char* what;
    QByteArray bytes;
    int line;
    const char* reason;   // part of the reason
};

std::vector<Damaged> damagedHives()
{
    const QByteArray head("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n");
    QByteArray noise;
    for (int i = 0; i < 512; ++i)
        noise.append(char((i * 167 + 13) & 0xFF));
    QByteArray longPath;
    // Seventeen segments of a backslash plus 255 letters make 4352 characters. The path is counted
    // without the separator after the root, so the expected reason names 4352 - 1 = 4351.
    for (int i = 0; i < 17; ++i)
        longPath += '\\' + QByteArray(255, char('a' + i));
    return {
        {"empty file", QByteArray(), 1, "empty file"},
        {"blank first line", QByteArray("\r\nREGEDIT4\r\n"), 1, "unknown header"},
        {"only line ends", QByteArray("\r\n\r\n"), 1, "empty file"},
        {"unknown header", QByteArray("REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"), 1, "unknown header"},
        {"16-bit text without its mark", QByteArray("R\0E\0G\0", 6), 1, "unknown header"},
        {"garbage", noise, 1, "unknown header"},
        {"garbage line", head + "\"ok\"=dword:00000001\r\n\x01\x02\xfe\xff junk\r\n", 5, "does not parse"},
        {"bad hex pair", head + "\"v\"=hex:01,zz,03\r\n", 4, "bad hex pair \"zz\""},
        {"bad hex pair on a continuation line", head + "\"v\"=hex:01,02,\\\r\n  03,0g\r\n", 5,
         "bad hex pair \"0g\""},
        {"three hex digits", head + "\"v\"=hex:012\r\n", 4, "bad hex pair"},
        {"cut after a comma", head + "\"v\"=hex:01,02,\\\r\n", 4, "ends with a comma"},
        {"bad hex type", head + "\"v\"=hex(zz):01\r\n", 4, "bad hex type"},
        {"bad dword", head + "\"v\"=dword:123456789\r\n", 4, "bad dword"},
        {"unknown data", head + "\"v\"=word:1\r\n", 4, "unknown value data"},
        {"open string", head + "\"v\"=\"abc\r\n", 4, "without a closing quote"},
        {"text after a string", head + "\"v\"=\"a\"b\r\n", 4, "text after the closing quote"},
        {"open name", head + "\"v=1\r\n", 4, "without a closing quote"},
        {"no equals sign", head + "\"v\" 1\r\n", 4, "no \"=\""},
        {"value before any key", QByteArray("REGEDIT4\r\n\"v\"=dword:1\r\n"), 2, "before the first key"},
        {"unknown root", QByteArray("REGEDIT4\r\n\r\n[HKEY_NOWHERE\\A]\r\n"), 3, "unknown root key"},
        {"open header", QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A\r\n"), 3, "closing \"]\""},
        {"deleting a root", QByteArray("REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER]\r\n"), 3, "root key"},
        // Names that would read but never write back, so the hive could not be saved again.
        {"carriage return in a key name", QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\B\rr]\r\n"), 3,
         "line break inside a key name"},
        {"carriage return in a value name", head + "\"a\rb\"=dword:00000001\r\n", 4, "line break inside a value name"},
        {"UTF-16 cut in a character", utf16File("REGEDIT4\r\n\r\n[HKEY_USERS\\A]\r\n") + "\x41", 4, "half a character"},
        // Keys whose header line, written once for each key below them too, would outgrow the file.
        {"key name over 255 characters", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\" + QByteArray(256, 'k')
         + "]\r\n", 3, "key name of 256 characters, more than 255"},
        {"key path over 4096 characters", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER" + longPath + "]\r\n", 3,
         "key path of 4351 characters, more than 4096"},
    };
}

} // namespace

TEST(HiveImport, Version5FileWithCommentsAndHandEdits)
{
    // Each line is legal but loosely written. It has trailing spaces after the header, indented
    // comments, a whitespace-only line, spaces around "=", uppercase HEX, mixed-case digits,
    // spaces around commas in continued lines, tab indentation, and a lowercase root with a
    // doubled separator ending in \r\n.
    const QByteArray file(
        "Windows Registry Editor Version 5.00  \n"
        "; exported by hand\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor]\n"
        "\"Caption\"=\"Velkor\"\n"
        "   \t \n"
        "  ; an indented comment\n"
        "@ = \"unnamed\"\n"
        "\"@\"=dword:0000ABCD\n"
        "\"Bytes\"=HEX:0A,Ff,\\\n"
        "      10 , 20,\\\n"
        "\t30\n"
        "\"NoBytes\"=hex:\n"
        "\"Empty\"=\"\"\n"
        "\"Short\"=dword:1f\n"
        "\"Odd\\\\Name\\q\"=\"back\\slash kept\"\n"
        "[hkey_local_machine\\System\\\\Twice]\r\n");
    RegHive h;
    HiveError err;
    ASSERT_TRUE(HiveCodec::read(file, h, &err)) << qPrintable(err.text());
    const QString k = QStringLiteral("Software\\Brantel\\Velkor");
    EXPECT_EQ(text(h, k, QStringLiteral("Caption")), QStringLiteral("Velkor"));
    // An unquoted @ is the unnamed value, stored under an empty name. The quoted "@" on the next
    // line is a separate value named @.
    EXPECT_EQ(text(h, k, QString()), QStringLiteral("unnamed"));
    EXPECT_EQ(value(h, k, QStringLiteral("@"))->toDword(), 0xABCDu);
    EXPECT_EQ(value(h, k, QStringLiteral("Bytes"))->data, QByteArray("\x0a\xff\x10\x20\x30"));
    EXPECT_EQ(value(h, k, QStringLiteral("NoBytes"))->type, uint32_t(REG_BINARY));
    EXPECT_TRUE(value(h, k, QStringLiteral("NoBytes"))->data.isEmpty());
    // An empty string is stored as two zero bytes, one UTF-16 terminator.
    EXPECT_EQ(value(h, k, QStringLiteral("Empty"))->data, QByteArray(2, '\0'));
    // A dword written with fewer than eight hex digits is still accepted.
    EXPECT_EQ(value(h, k, QStringLiteral("Short"))->toDword(), 0x1Fu);
    // Only \\ and \" are escapes; any other backslash is itself.
    EXPECT_EQ(text(h, k, QStringLiteral("Odd\\Name\\q")), QStringLiteral("back\\slash kept"));
    // Root names match regardless of case, and the doubled backslash is read as a single
    // separator.
    EXPECT_TRUE(h.keyExists(Root::LocalMachine, QStringLiteral("System\\Twice")));
    // valueNames keeps file order, with the unnamed value as "" in second place.
    EXPECT_EQ(h.openKey(Root::CurrentUser, k, false)->valueNames(),
              (QStringList{"Caption", "", "@", "Bytes", "NoBytes", "Empty", "Short", "Odd\\Name\\q"}));
}

// The editor's 16-bit export: every character is kept, not only the low byte.
TEST(HiveImport, Utf16FileKeepsEveryCharacter)
{
    // The key and value names use characters above the Latin-1 range, so a reader that kept only
    // low bytes would fail these checks.
    const QString key = QString::fromUtf8("Software\\\u00dcbung\\\u30c6\u30b9\u30c8");
    const QString file = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\")
                         + key + QStringLiteral("]\r\n")
                         + QString::fromUtf8("\"\u540d\u524d\"=\"\u0141\u00f3d\u017a \u20ac5\"\r\n")
                         + QStringLiteral("\"Latin\"=\"caf\u00e9\"\r\n\"N\"=dword:00000010\r\n"
                                          "\"M\"=hex(7):61,00,00,00,00,00\r\n");
    RegHive h;
    HiveError err;
    ASSERT_TRUE(HiveCodec::read(utf16File(file), h, &err)) << qPrintable(err.text());
    EXPECT_EQ(text(h, key, QString::fromUtf8("\u540d\u524d")), QString::fromUtf8("\u0141\u00f3d\u017a \u20ac5"));
    EXPECT_EQ(text(h, key, QStringLiteral("Latin")), QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(value(h, key, QStringLiteral("N"))->toDword(), 16u);
    // The hex(7) bytes are stored exactly as listed.
    EXPECT_EQ(value(h, key, QStringLiteral("M"))->data, QByteArray("a\0\0\0\0\0", 6));
    // Saved again, the store's content is unchanged.
    RegHive back;
    // The writer's output is read back to check that the non-Latin-1 name and text survive
    // encoding.
    ASSERT_TRUE(HiveCodec::read(HiveCodec::write(h), back));
    EXPECT_EQ(text(back, key, QString::fromUtf8("\u540d\u524d")), QString::fromUtf8("\u0141\u00f3d\u017a \u20ac5"));
}

// An import adds to what the store holds; "[-KEY]" and "=-" delete, as the editor does.
TEST(HiveImport, ImportMergesAndDeletes)
{
    RegHive h;
    RegKey* a = h.openKey(Root::CurrentUser, QStringLiteral("S\\A"), true);
    a->setValue(QStringLiteral("keep"), REG_DWORD, RegValue::dwordData(1));
    a->setValue(QStringLiteral("over"), REG_DWORD, RegValue::dwordData(2));
    a->setValue(QStringLiteral("gone"), REG_DWORD, RegValue::dwordData(3));
    h.openKey(Root::CurrentUser, QStringLiteral("S\\B\\Deep"), true);
    // "OVER" matches "over" regardless of case. The existing name keeps its spelling and position
    // while its data becomes text, "new" is appended last, and deleting S\B also removes S\B\Deep.
    const QByteArray file("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\S\\A]\r\n\"OVER\"=\"text\"\r\n"
                          "\"gone\"=-\r\n\"new\"=hex:01\r\n\r\n[-HKEY_CURRENT_USER\\S\\B]\r\n");
    HiveError err;
    ASSERT_TRUE(HiveCodec::read(file, h, &err)) << qPrintable(err.text());
    EXPECT_EQ(a->valueNames(), (QStringList{"keep", "over", "new"}));
    EXPECT_EQ(a->value(QStringLiteral("over"))->toText(), QStringLiteral("text"));
    EXPECT_FALSE(h.keyExists(Root::CurrentUser, QStringLiteral("S\\B")));

    // A value under a deleted key is refused, not dropped silently.
    const QByteArray under("REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\S\\A]\r\n\"v\"=dword:1\r\n");
    EXPECT_FALSE(HiveCodec::read(under, h, &err));
    EXPECT_EQ(err.line, 4);
    EXPECT_TRUE(h.keyExists(Root::CurrentUser, QStringLiteral("S\\A")));
}

TEST(HiveImport, DamagedTextNamesReasonAndLineAndChangesNothing)
{
    // Each case gets a fresh hive holding one key, so any partial application shows up in
    // changeCount.
    for (const Damaged& d : damagedHives()) {
        RegHive h;
        h.openKey(Root::CurrentUser, QStringLiteral("Before"), true)
            ->setValue(QStringLiteral("v"), REG_DWORD, RegValue::dwordData(9));
        // Equal counts afterwards prove that a failed read changes nothing, including lines that
        // parsed before the error.
        const quint64 changes = h.changeCount();
        HiveError err;
        EXPECT_FALSE(HiveCodec::read(d.bytes, h, &err)) << d.what;
        EXPECT_EQ(err.line, d.line) << d.what << ": " << qPrintable(err.text());
        EXPECT_TRUE(err.reason.contains(QLatin1String(d.reason))) << d.what << ": " << qPrintable(err.text());
        // text() must carry the line number in the form "line N".
        EXPECT_TRUE(err.text().contains(QStringLiteral("line %1").arg(d.line))) << d.what;
        EXPECT_EQ(h.changeCount(), changes) << d.what;
    }
}

// A damaged hive file is kept aside byte for byte; the program starts empty and writes the old
// path only when it next saves.
TEST(HiveImport, DamagedHiveFileIsKeptAside)
{
    for (const Damaged& d : damagedHives()) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
        ASSERT_TRUE(writeBytes(path, d.bytes));

        RegHive h;
        // Stale exists before opening and is gone afterwards, so open replaces the hive's content
        // instead of merging into it.
        h.openKey(Root::CurrentUser, QStringLiteral("Stale"), true);
        Registry::HiveFile file(h);
        // With both delays at zero, any save that open schedules would run during pumpPending. The
        // later check shows that none writes the old path then.
        file.setSaveDelays(0, 0);
        ASSERT_TRUE(file.open(path)) << d.what;
        // The mode is Saving even though the load failed, so the program's later changes still
        // reach disk.
        EXPECT_EQ(file.mode(), Registry::HiveFile::Mode::Saving) << d.what;
        EXPECT_TRUE(isEmpty(h)) << d.what;

        // The copy is named Velkor.reg.corrupt- plus a suffix, and exactly one such copy must
        // exist.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Velkor.reg.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << d.what;
        EXPECT_EQ(file.corruptPath(), dir.filePath(aside[0])) << d.what;
        EXPECT_EQ(readBytes(file.corruptPath()), d.bytes) << d.what;
        EXPECT_EQ(file.loadError().line, d.line) << d.what;

        const QString status = file.statusText();
        EXPECT_TRUE(status.contains(QLatin1String(d.reason))) << d.what << ": " << qPrintable(status);
        EXPECT_TRUE(status.contains(QStringLiteral("line %1").arg(d.line))) << qPrintable(status);
        EXPECT_TRUE(status.contains(path)) << qPrintable(status);
        EXPECT_TRUE(status.contains(file.corruptPath())) << qPrintable(status);

        TestSupport::pumpPending();
        // The old path is gone, so the file was moved aside and nothing was written in its place
        // before the first save.
        EXPECT_FALSE(QFile::exists(path)) << d.what;
        h.openKey(Root::CurrentUser, QStringLiteral("After"), true);
        // The explicit save writes a fresh file holding only After. The copy set aside must still
        // hold the original bytes.
        EXPECT_TRUE(file.saveNow());
        RegHive back;
        ASSERT_TRUE(HiveCodec::read(readBytes(path), back)) << d.what;
        EXPECT_TRUE(back.keyExists(Root::CurrentUser, QStringLiteral("After")));
        EXPECT_EQ(readBytes(file.corruptPath()), d.bytes) << d.what;
    }
}

// Two damaged files within one second still get a place each.
TEST(HiveImport, SecondDamageInTheSameSecondDoesNotOverwriteTheFirst)
{
    // The directory and the hive are shared by both passes, so both copies land beside the same
    // path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
    RegHive h;
    // The two opens follow each other at once, usually within one second, so the aside name must
    // differ by more than a time in seconds. Each HiveFile is destroyed at the end of its pass.
    for (const char* junk : {"first junk", "second junk"}) {
        ASSERT_TRUE(writeBytes(path, junk));
        Registry::HiveFile file(h);
        ASSERT_TRUE(file.open(path));
        EXPECT_EQ(readBytes(file.corruptPath()), QByteArray(junk));
    }
    // Two copies prove that the second move did not overwrite the first.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Velkor.reg.corrupt-*")}).size(), 2);
}
