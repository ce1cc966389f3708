/*
 * Tests TRegistryCtrl and its free helper functions against an in-memory Registry::RegHive, so the
 * tests never touch a real system registry. Each test gets a fresh hive and a controller bound to
 * it. Tests either write through the controller and inspect the hive directly with
 * HiveTest::value, or seed the hive with put and read back through the controller. Most tests are
 * table-driven: a local Case or Step array pairs an input with the expected key, bytes or read
 * result, and each failure message names its row. LogCapture is held around calls that are meant
 * to fail, and one test checks the warnings it collected.
 */
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "support/hive_test_util.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

using Registry::RegValue;
using Registry::Root;
using HiveTest::byteRun;
using TestSupport::LogCapture;

namespace {

// Builds a byte array from int literals, each converted to char, so the expected-data tables can
// write values such as 0xFF without casts.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// Each test gets its own empty hive and a controller wired to it. hive is declared before reg, so
// it is constructed first and reg's initializer gets the address of a live object.
class RegistryCtrl : public ::testing::Test
{
protected:
    Registry::RegHive hive;
    // Passing &hive binds the controller to the fixture hive; ConstructorValues shows that a
    // default-constructed controller uses the shared Registry::hive() instead.
    TRegistryCtrl reg{nullptr, &hive};

    // Looks a value up straight in the fixture hive, bypassing the controller's key rules, so
    // tests see where a write really landed; tests compare the result with nullptr when the key or
    // value is absent.
    const RegValue* value(const QString& path, const QString& name, Root r = Root::CurrentUser)
    {
        return HiveTest::value(hive, path, name, r);
    }
    // Seeds a raw value under an absolute CurrentUser path, opening the key with the create flag
    // set. This lets a test store types and lengths that the controller's writers never produce.
    void put(const QString& path, const QString& name, uint32_t type, const QByteArray& data)
    {
        hive.openKey(Root::CurrentUser, path, true)->setValue(name, type, data);
    }
};

} // namespace

// Checks the defaults a new controller starts with, and that SetRegPath trims the path and exposes
// the same text through the RegPath property.
TEST_F(RegistryCtrl, ConstructorValues)
{
    EXPECT_EQ(reg.RegPath(), QStringLiteral("\\SOFTWARE\\Brantel\\"));
    EXPECT_EQ(reg.RegRoot(), rpCurrentUser);
    EXPECT_TRUE(reg.CanCreate());
    EXPECT_EQ(&reg.Hive(), &hive);
    // A temporary made with the default constructor is bound to the process-wide hive, not the
    // fixture's.
    EXPECT_EQ(&TRegistryCtrl().Hive(), &Registry::hive());

    // Leading space and tab and trailing spaces are trimmed; the path has no trailing backslash
    // here, so none is added.
    reg.SetRegPath(QStringLiteral(" \t\\SOFTWARE\\Brantel\\Velkor  "));
    EXPECT_EQ(reg.RegPath(), QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    // RegPath is also a Qt property, and property() must return exactly what the getter does.
    EXPECT_EQ(reg.property("RegPath").toString(), reg.RegPath());
}

// Each step writes through the store and must land in the expected key; LastKey carries over
// from step to step.
TEST_F(RegistryCtrl, KeyRule)
{
    // key is what the caller passes; lands is the absolute key where the value must appear.
    struct Step { const char* key; const char* lands; };
    const Step steps[] = {
        {"", "\\SOFTWARE\\Brantel\\Default"},       // blank before any call
        {"   ", "\\SOFTWARE\\Brantel\\Default"},
        {"Apps", "\\SOFTWARE\\Brantel\\Apps"},
        {"", "\\SOFTWARE\\Brantel\\Apps"},           // carried over
        {" Apps\\Sonar\\ ", "\\SOFTWARE\\Brantel\\Apps\\Sonar"},   // trimmed, one "\" off
        {"\t", "\\SOFTWARE\\Brantel\\Apps\\Sonar"},
        {"#ROOT", "\\SOFTWARE\\Brantel"},
        {"", "\\SOFTWARE\\Brantel\\Default"},        // after #ROOT: Default again
        {"Heads", "\\SOFTWARE\\Brantel\\Heads"},
        {"\\", "\\SOFTWARE\\Brantel"},
        {"", "\\SOFTWARE\\Brantel\\Default"},
        {"\\Other\\Place", "\\Other\\Place"},        // absolute, RegPath ignored
        {"", "\\Other\\Place"},
        {" #ROOT", "\\SOFTWARE\\Brantel\\#ROOT"},    // only the exact text is the root
    };
    // n is both the step number and the value written, so the DWORD found in a key tells which
    // step wrote there last.
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        // Every step writes the same value name, so later steps overwrite it in whatever key they
        // reach. For example, step 4 passes a blank key and lands in Apps again, because LastKey
        // still holds Apps from step 3.
        ASSERT_TRUE(reg.WriteInteger(QString::fromLatin1(s.key), QStringLiteral("Step"), n)) << n;
        const RegValue* v = value(QString::fromLatin1(s.lands), QStringLiteral("Step"));
        ASSERT_NE(v, nullptr) << "step " << n << " key '" << s.key << "'";
        EXPECT_EQ(int(v->toDword()), n) << "step " << n << " key '" << s.key << "'";
    }
    // Reads follow the same rule and carry LastKey as well.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Apps\\"), QStringLiteral("Step"), 0), 4);
    // Apps last received 4 in step 4, and no later step wrote there. The read with "Apps\\" just
    // above set LastKey to Apps, so this blank key reads the same key and gets 4 again.
    EXPECT_EQ(reg.ReadInteger(QString(), QStringLiteral("Step"), 0), 4);

    // RegPath without its trailing "\" and a relative RegPath give the same keys.
    reg.SetRegPath(QStringLiteral("SOFTWARE\\Brantel\\Velkor"));
    // FullKey joins a relative RegPath and the key with one backslash and keeps the result
    // relative. The write below still lands under the absolute path, so a relative RegPath is
    // taken from the root of the tree.
    EXPECT_EQ(reg.FullKey(QStringLiteral("A")), QStringLiteral("SOFTWARE\\Brantel\\Velkor\\A"));
    ASSERT_TRUE(reg.WriteInteger(QStringLiteral("A"), QStringLiteral("V"), 1));
    EXPECT_NE(value(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\A"), QStringLiteral("V")), nullptr);
}

TEST_F(RegistryCtrl, RootSelectsTheTree)
{
    // With rpLocalMachine the write goes to the LocalMachine tree. The same path under CurrentUser
    // stays empty, which the second lookup shows because value() defaults to CurrentUser.
    reg.SetRegRoot(rpLocalMachine);
    ASSERT_TRUE(reg.WriteString(QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_NE(value(QStringLiteral("\\SOFTWARE\\Brantel\\K"), QStringLiteral("V"), Root::LocalMachine),
              nullptr);
    EXPECT_EQ(value(QStringLiteral("\\SOFTWARE\\Brantel\\K"), QStringLiteral("V")), nullptr);
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE);

    // A root outside the range is no key: reads give defaults, writes fail.
    reg.SetRegRoot(TRegRootKey(9));
    EXPECT_EQ(reg.RootKey(), HKEY_NONE);
    EXPECT_EQ(reg.ReadString(QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Catches whatever the failing write logs, so it does not reach the test output.
    LogCapture log;
    EXPECT_FALSE(reg.WriteString(QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("y")));
}

// Each writer is checked for the registry type and the exact bytes it stores. Every case writes
// the same value in the same key, so each one overwrites the last.
TEST_F(RegistryCtrl, StorageForms)
{
    using W = std::function<bool(TRegistryCtrl&)>;
    const QString K = QStringLiteral("Forms");
    const QString V = QStringLiteral("V");
    struct Case { const char* what; W write; uint32_t type; QByteArray data; };
    const std::array<uint16_t, 3> words{1, 65535, 0};
    const std::array<int, 2> ints{-5, 2147483647};
    const char raw[3] = {'\x00', '\x7F', '\xFF'};
    QRect rect;
    // setCoords stores left, top, right and bottom as given, so bottom stays -4 even though it is
    // above top. The expected bytes are these four ints in that order.
    rect.setCoords(1, 2, 3, -4);
    // Integers are stored as little-endian REG_DWORD, so -2 becomes FE FF FF FF. Strings are
    // UTF-16 REG_SZ with a two-byte terminator, so "Ab" takes six bytes and an empty string two.
    // Int and word arrays become comma-joined REG_SZ text, and an empty array is stored as an
    // empty string. Floats take eight REG_BINARY bytes, and point, rect, byte, bool and window
    // state are raw REG_BINARY.
    const Case cases[] = {
        {"integer", [&](auto& r) { return r.WriteInteger(K, V, -2); }, Registry::REG_DWORD,
         bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"float", [&](auto& r) { return r.WriteFloat(K, V, 1.5); }, Registry::REG_BINARY,
         bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {"string", [&](auto& r) { return r.WriteString(K, V, QStringLiteral("Ab")); },
         Registry::REG_SZ, bytes({'A', 0, 'b', 0, 0, 0})},
        {"empty string", [&](auto& r) { return r.WriteString(K, V, QString()); }, Registry::REG_SZ,
         bytes({0, 0})},
        {"words", [&](auto& r) { return r.WriteWordArray(K, V, words); }, Registry::REG_SZ,
         RegValue::textData(QStringLiteral("1,65535,0"))},
        {"ints", [&](auto& r) { return r.WriteIntArray(K, V, ints); }, Registry::REG_SZ,
         RegValue::textData(QStringLiteral("-5,2147483647"))},
        {"no ints", [&](auto& r) { return r.WriteIntArray(K, V, std::span<const int>()); },
         Registry::REG_SZ, bytes({0, 0})},
        {"binary", [&](auto& r) { return r.WriteBinary(K, V, raw, 3); }, Registry::REG_BINARY,
         bytes({0x00, 0x7F, 0xFF})},
        {"empty binary", [&](auto& r) { return r.WriteBinary(K, V, nullptr, 0); },
         Registry::REG_BINARY, QByteArray()},
        {"point", [&](auto& r) { return r.WritePoint(K, V, QPoint(-1, 2)); }, Registry::REG_BINARY,
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0})},
        {"rect", [&](auto& r) { return r.WriteRect(K, V, rect); }, Registry::REG_BINARY,
         bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF})},
        {"byte", [&](auto& r) { return r.WriteByte(K, V, 0xAB); }, Registry::REG_BINARY,
         bytes({0xAB})},
        {"true", [&](auto& r) { return r.WriteBool(K, V, true); }, Registry::REG_BINARY, bytes({1})},
        {"false", [&](auto& r) { return r.WriteBool(K, V, false); }, Registry::REG_BINARY,
         bytes({0})},
        {"window state", [&](auto& r) { return r.WriteWindowState(K, V, wsMaximized); },
         Registry::REG_BINARY, bytes({2})},
    };
    // Each case reads back from the absolute default-path key, so a writer that resolved the key
    // some other way fails the null check.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.write(reg)) << c.what;
        const RegValue* v = value(QStringLiteral("\\SOFTWARE\\Brantel\\Forms"), V);
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->type, c.type) << c.what;
        // Bytes are compared as spaced hex strings so that a failure prints readable data instead
        // of raw QByteArray contents.
        EXPECT_EQ(v->data.toHex(' ').toStdString(), c.data.toHex(' ').toStdString()) << c.what;
    }
}

// Every read against the right type, other types, short and long data, a missing value and
// a missing key. Each row stores one value (or none) and reads it back as text.
TEST_F(RegistryCtrl, ReadsAcceptOnlyTheirForm)
{
    using R = std::function<QString(TRegistryCtrl&)>;
    const QString K = QStringLiteral("Reads");
    const QString V = QStringLiteral("V");
    // Marks rows that store nothing: the loop skips put for them but still creates the key.
    constexpr uint32_t Missing = 0xFFFF;   // no value stored
    // Each reader passes an unusual default, so a row that expects the default proves the stored
    // value was rejected rather than read as zero.
    const R integer = [&](auto& r) { return QString::number(r.ReadInteger(K, V, -7)); };
    const R real = [&](auto& r) { return QString::number(r.ReadFloat(K, V, -0.25)); };
    const R text = [&](auto& r) { return r.ReadString(K, V, QStringLiteral("dflt")); };
    // The default 0x5A prints as 90, the text the rejected byte rows expect.
    const R byte = [&](auto& r) { return QString::number(r.ReadByte(K, V, 0x5A)); };
    // Bool is read with both defaults so that a rejection can be told apart from a stored value. A
    // REG_DWORD 1 read with default false gives 0, so DWORDs are not accepted as bools.
    const R boolF = [&](auto& r) { return QString::number(r.ReadBool(K, V, false)); };
    const R boolT = [&](auto& r) { return QString::number(r.ReadBool(K, V, true)); };
    const R point = [&](auto& r) {
        const QPoint p = r.ReadPoint(K, V, QPoint(-3, -3));
        return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    };
    const R rect = [&](auto& r) {
        QRect d;
        d.setCoords(-9, -9, -9, -9);
        const QRect x = r.ReadRect(K, V, d);
        return QStringLiteral("%1,%2,%3,%4").arg(x.left()).arg(x.top()).arg(x.right()).arg(x.bottom());
    };
    // The default wsNormal prints as 0, which is what the out-of-range and DWORD state rows
    // expect.
    const R state = [&](auto& r) { return QString::number(r.ReadWindowState(K, V, wsNormal)); };

    const QByteArray dword7 = RegValue::dwordData(7);
    const QByteArray one = RegValue::dwordData(1);
    const QByteArray dbl = bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    // Eight bytes holding 5 and -6 as little-endian ints. ReadPoint accepts eight or more
    // REG_BINARY bytes and ignores any extra; seven bytes or a DWORD give the default.
    const QByteArray pt = bytes({5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF});
    // Four ints 1 to 4 followed by four filler bytes; left() cuts this to test other lengths.
    // ReadRect accepts 16 or more bytes of REG_BINARY or REG_NONE, and 12 bytes give the default.
    const QByteArray rc20 = bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 9, 9, 9});

    struct Case { const char* what; uint32_t type; QByteArray data; R read; const char* expect; };
    // ReadInteger accepts only a REG_DWORD of exactly four bytes. ReadFloat accepts only exactly
    // eight REG_BINARY bytes, and rejects REG_NONE. ReadString accepts REG_SZ and REG_EXPAND_SZ
    // and returns the text unexpanded; empty data reads as "". ReadByte takes the first byte of
    // any non-empty value except DWORD and SZ. ReadBool treats any nonzero binary byte as true.
    // ReadWindowState gives the default for an out-of-range byte.
    const Case cases[] = {
        {"int dword", Registry::REG_DWORD, RegValue::dwordData(uint32_t(-123)), integer, "-123"},
        {"int binary", Registry::REG_BINARY, dword7, integer, "-7"},
        {"int string", Registry::REG_SZ, RegValue::textData(QStringLiteral("5")), integer, "-7"},
        {"int short dword", Registry::REG_DWORD, bytes({7, 0}), integer, "-7"},
        {"int long dword", Registry::REG_DWORD, bytes({7, 0, 0, 0, 0}), integer, "-7"},
        {"int missing", Missing, {}, integer, "-7"},

        {"float 8", Registry::REG_BINARY, dbl, real, "1.5"},
        {"float 4", Registry::REG_BINARY, bytes({0, 0, 0xC0, 0x3F}), real, "-0.25"},
        {"float 9", Registry::REG_BINARY, dbl + bytes({0}), real, "-0.25"},
        {"float none 8", Registry::REG_NONE, dbl, real, "-0.25"},
        {"float dword", Registry::REG_DWORD, dword7, real, "-0.25"},
        {"float missing", Missing, {}, real, "-0.25"},

        {"string sz", Registry::REG_SZ, RegValue::textData(QStringLiteral("Velkor")), text, "Velkor"},
        {"string expand", Registry::REG_EXPAND_SZ, RegValue::textData(QStringLiteral("%X%")), text,
         "%X%"},
        {"string empty", Registry::REG_SZ, bytes({0, 0}), text, ""},
        {"string no data", Registry::REG_SZ, QByteArray(), text, ""},
        {"string multi", Registry::REG_MULTI_SZ, bytes({'a', 0, 0, 0, 0, 0}), text, "dflt"},
        {"string dword", Registry::REG_DWORD, dword7, text, "dflt"},
        {"string binary", Registry::REG_BINARY, bytes({'a', 0, 0, 0}), text, "dflt"},
        {"string missing", Missing, {}, text, "dflt"},

        {"byte binary", Registry::REG_BINARY, bytes({0xC3, 1}), byte, "195"},
        {"byte none", Registry::REG_NONE, bytes({9}), byte, "9"},
        {"byte multi (raw)", Registry::REG_MULTI_SZ, bytes({'a', 0}), byte, "97"},
        {"byte empty", Registry::REG_BINARY, QByteArray(), byte, "90"},
        {"byte dword", Registry::REG_DWORD, dword7, byte, "90"},
        {"byte string", Registry::REG_SZ, bytes({'1', 0, 0, 0}), byte, "90"},
        {"byte missing", Missing, {}, byte, "90"},

        {"bool dword 1", Registry::REG_DWORD, one, boolF, "0"},
        {"bool dword 0 (true default)", Registry::REG_DWORD, RegValue::dwordData(0), boolT, "1"},
        {"bool 02", Registry::REG_BINARY, bytes({2}), boolF, "1"},
        {"bool 00", Registry::REG_BINARY, bytes({0}), boolT, "0"},
        {"bool missing", Missing, {}, boolT, "1"},

        {"point 8", Registry::REG_BINARY, pt, point, "5,-6"},
        {"point 12", Registry::REG_BINARY, pt + bytes({1, 1, 1, 1}), point, "5,-6"},
        {"point 7", Registry::REG_BINARY, pt.left(7), point, "-3,-3"},
        {"point dword", Registry::REG_DWORD, dword7, point, "-3,-3"},

        {"rect 20", Registry::REG_BINARY, rc20, rect, "1,2,3,4"},
        {"rect 16 none", Registry::REG_NONE, rc20.left(16), rect, "1,2,3,4"},
        {"rect 12", Registry::REG_BINARY, rc20.left(12), rect, "-9,-9,-9,-9"},
        {"rect missing", Missing, {}, rect, "-9,-9,-9,-9"},

        {"state 1", Registry::REG_BINARY, bytes({1}), state, "1"},
        {"state 2", Registry::REG_BINARY, bytes({2}), state, "2"},
        {"state beyond", Registry::REG_BINARY, bytes({7}), state, "0"},
        {"state dword", Registry::REG_DWORD, RegValue::dwordData(2), state, "0"},
    };
    for (const Case& c : cases) {
        // Clearing before each row keeps one row's value from leaking into the next. The key is
        // always recreated, so Missing rows test a missing value inside an existing key.
        hive.clear();
        hive.openKey(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel\\Reads"), true);
        if (c.type != Missing)
            put(QStringLiteral("\\SOFTWARE\\Brantel\\Reads"), V, c.type, c.data);
        // Compared as std::string so that gtest prints both texts on a mismatch.
        EXPECT_EQ(c.read(reg).toStdString(), std::string(c.expect)) << c.what;
    }

    // A missing key reads as a missing value, and reading creates nothing.
    hive.clear();
    // Reading from a missing key must not create any key or bump the hive's change counter.
    const quint64 before = hive.changeCount();
    EXPECT_EQ(integer(reg).toStdString(), "-7");
    EXPECT_EQ(text(reg).toStdString(), "dflt");
    EXPECT_EQ(rect(reg).toStdString(), "-9,-9,-9,-9");
    // Not even the first segment of the default path may appear after the three reads.
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\SOFTWARE")));
    EXPECT_EQ(hive.changeCount(), before);
}

// ReadBinary copies at most Size bytes and zero-fills the rest of Size when the data is shorter.
// It returns the stored length, not the number of bytes copied. Only REG_BINARY and REG_NONE count
// as binary.
TEST_F(RegistryCtrl, ReadBinaryZeroFillsAndCuts)
{
    const QString P = QStringLiteral("\\SOFTWARE\\Brantel\\Bin");
    const QString K = QStringLiteral("Bin");
    put(P, QStringLiteral("Ten"), Registry::REG_BINARY, byteRun(10, 1));
    put(P, QStringLiteral("Three"), Registry::REG_BINARY, byteRun(3, 1));
    put(P, QStringLiteral("Raw"), Registry::REG_NONE, byteRun(2, 1));
    put(P, QStringLiteral("Dw"), Registry::REG_DWORD, RegValue::dwordData(0x01020304));
    put(P, QStringLiteral("Sz"), Registry::REG_SZ, RegValue::textData(QStringLiteral("ab")));

    struct Case { const char* name; int size; int result; QByteArray buffer; };
    const Case cases[] = {
        {"Ten", 4, 10, bytes({1, 2, 3, 4, 0xCC, 0xCC})},      // cut to Size, beyond untouched
        {"Three", 6, 3, bytes({1, 2, 3, 0, 0, 0})},           // zero-filled past the data
        {"Raw", 6, 2, bytes({1, 2, 0, 0, 0, 0})},
        {"Dw", 6, 0, bytes({0, 0, 0, 0, 0, 0})},
        {"Sz", 6, 0, bytes({0, 0, 0, 0, 0, 0})},
        {"Missing", 6, 0, bytes({0, 0, 0, 0, 0, 0})},
        {"Ten", 0, 10, bytes({0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC})},
        {"Ten", -1, 10, bytes({0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC})},
    };
    for (const Case& c : cases) {
        // Each case starts from a buffer of 0xCC so that untouched bytes stay visible. With Size 4
        // and ten stored bytes, four bytes are copied, the last two stay CC, and the call still
        // returns 10. A Size of zero or less writes nothing.
        QByteArray buf(6, char(0xCC));
        EXPECT_EQ(reg.ReadBinary(K, QString::fromLatin1(c.name), buf.data(), c.size), c.result)
            << c.name << " " << c.size;
        EXPECT_EQ(buf.toHex(' ').toStdString(), c.buffer.toHex(' ').toStdString())
            << c.name << " " << c.size;
    }
    // A null buffer is not written, and the stored length of 10 still comes back.
    EXPECT_EQ(reg.ReadBinary(K, QStringLiteral("Ten"), nullptr, 4), 10);

    // BinarySize counts only binary-form values, so the DWORD and the string report 0. GetDataSize
    // gives the raw length of any type: 4 for the DWORD, and 6 for "ab" (two UTF-16 characters
    // plus the terminator).
    EXPECT_EQ(reg.BinarySize(K, QStringLiteral("Ten")), 10);
    EXPECT_EQ(reg.BinarySize(K, QStringLiteral("Raw")), 2);
    EXPECT_EQ(reg.BinarySize(K, QStringLiteral("Dw")), 0);
    EXPECT_EQ(reg.BinarySize(K, QStringLiteral("Sz")), 0);
    EXPECT_EQ(reg.GetDataSize(K, QStringLiteral("Dw")), 4);
    EXPECT_EQ(reg.GetDataSize(K, QStringLiteral("Sz")), 6);
    // A missing value, or a missing key, gives a size of 0.
    EXPECT_EQ(reg.GetDataSize(K, QStringLiteral("Missing")), 0);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("NoKey"), QStringLiteral("Ten")), 0);
}

TEST_F(RegistryCtrl, ArraysFromCommaText)
{
    const QString P = QStringLiteral("\\SOFTWARE\\Brantel\\Arr");
    const QString K = QStringLiteral("Arr");
    struct Case { const char* text; std::array<int, 5> ints; std::array<int, 5> words; };
    // Each element comes from one field. Commas and whitespace both separate fields, quotes group
    // a field, and an empty or non-numeric field gives 0, so "5 6" in quotes becomes 0. Elements
    // past the last field keep their old value, and fields past the array's end are dropped. A
    // word keeps the low 16 bits of the parsed int: -1 becomes 65535, and 70000 becomes 70000 -
    // 65536 = 4464. Values too large for an int become 0.
    const Case cases[] = {
        {"1,2,word", {1, 2, 0, 91, 92}, {1, 2, 0, 91, 92}},
        {"1, 2 3", {1, 2, 3, 91, 92}, {1, 2, 3, 91, 92}},
        {"\"4\",\"5 6\",7", {4, 0, 7, 91, 92}, {4, 0, 7, 91, 92}},
        {",7", {0, 7, 93, 91, 92}, {0, 7, 93, 91, 92}},
        {"7,", {7, 0, 93, 91, 92}, {7, 0, 93, 91, 92}},
        {"1,,2", {1, 0, 2, 91, 92}, {1, 0, 2, 91, 92}},
        {"", {90, 94, 93, 91, 92}, {90, 94, 93, 91, 92}},
        {"-1,70000,1.5,99999999999,1,000", {-1, 70000, 0, 0, 1, }, {65535, 4464, 0, 0, 1}},
        {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {" +8 ", {8, 94, 93, 91, 92}, {8, 94, 93, 91, 92}},
    };
    for (const Case& c : cases) {
        put(P, QStringLiteral("L"), Registry::REG_SZ, RegValue::textData(QString::fromLatin1(c.text)));
        // Every element starts with a different sentinel value, so any element still holding one
        // was not touched by the read.
        std::array<int, 5> ints{90, 94, 93, 91, 92};
        std::array<uint16_t, 5> words{90, 94, 93, 91, 92};
        // Both readers parse the same stored text, so each row checks int and word conversion side
        // by side.
        reg.ReadIntArray(K, QStringLiteral("L"), ints);
        reg.ReadWordArray(K, QStringLiteral("L"), words);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ints[size_t(i)], c.ints[size_t(i)]) << "'" << c.text << "' int " << i;
            EXPECT_EQ(int(words[size_t(i)]), c.words[size_t(i)]) << "'" << c.text << "' word " << i;
        }
    }

    // A missing value and a value that is not text change nothing.
    put(P, QStringLiteral("D"), Registry::REG_DWORD, RegValue::dwordData(3));
    // Neither a missing value nor a REG_DWORD is parsed, so the array keeps 5 and 6.
    for (const char* name : {"None", "D"}) {
        std::array<int, 2> ints{5, 6};
        reg.ReadIntArray(K, QString::fromLatin1(name), ints);
        EXPECT_EQ(ints[0], 5);
        EXPECT_EQ(ints[1], 6);
    }

    // Written arrays read back.
    const std::vector<int> out{-2147483647 - 1, 0, 42};
    // The smallest int round-trips through the text form. It is written as -2147483647 - 1 because
    // the literal 2147483648 does not fit in an int.
    ASSERT_TRUE(reg.WriteIntArray(K, QStringLiteral("W"), out));
    // The vector starts as 9s, so a read that did nothing fails the comparison.
    std::vector<int> in(3, 9);
    reg.ReadIntArray(K, QStringLiteral("W"), in);
    EXPECT_EQ(in, out);
}

TEST_F(RegistryCtrl, WriteToAKeyThatCannotBeCreatedFails)
{
    // With CanCreate off, writes to keys that do not exist fail and each logs a warning. Keys that
    // already exist still accept writes.
    reg.SetCanCreate(false);
    LogCapture log;
    EXPECT_FALSE(reg.WriteInteger(QStringLiteral("Missing\\Key"), QStringLiteral("Count"), 1));
    // A blank key resolves to a key that does not exist in the empty hive, so this write fails
    // too.
    EXPECT_FALSE(reg.WriteBool(QString(), QStringLiteral("Flag"), true));
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel\\Missing")));
    ASSERT_EQ(log.warnings().size(), 2);
    // The warning names the root, the full resolved key and the value name.
    EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Missing\\Key")))
        << log.warnings()[0].toStdString();
    EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("Count"))) << log.warnings()[0].toStdString();
    EXPECT_TRUE(log.warnings()[1].contains(QStringLiteral("Flag"))) << log.warnings()[1].toStdString();

    // An existing key is written without creating anything.
    hive.openKey(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel\\Here"), true);
    // The key was created directly in the hive, so this write only has to open it.
    EXPECT_TRUE(reg.WriteInteger(QStringLiteral("Here"), QStringLiteral("Count"), 3));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Here"), QStringLiteral("Count"), 0), 3);

    // A bad buffer is refused too.
    EXPECT_FALSE(reg.WriteBinary(QStringLiteral("Here"), QStringLiteral("B"), nullptr, 4));
    EXPECT_FALSE(reg.WriteBinary(QStringLiteral("Here"), QStringLiteral("B"), "x", -1));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Here"), QStringLiteral("B")));
}

TEST_F(RegistryCtrl, KeysValuesAndTrees)
{
    const QString P = QStringLiteral("\\SOFTWARE\\Brantel\\Tree");
    put(P, QStringLiteral("b"), Registry::REG_DWORD, RegValue::dwordData(1));
    put(P, QStringLiteral("a"), Registry::REG_DWORD, RegValue::dwordData(2));
    // Opening a nested path with create also creates the intermediate key Zed.
    hive.openKey(Root::CurrentUser, P + QStringLiteral("\\Zed\\Deep"), true);
    hive.openKey(Root::CurrentUser, P + QStringLiteral("\\alpha"), true);

    // Value names match without regard to case: "a" is found when asked for as "A".
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Tree"), QStringLiteral("A")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Tree"), QStringLiteral("c")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Nope"), QStringLiteral("a")));

    // KeyExists resolves its second argument under the first key. An absolute second argument
    // ignores the first, so a missing "Nope" does not matter. Deep is not a direct child of Tree.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Tree"), QStringLiteral("Zed\\Deep")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Tree"), QStringLiteral("\\SOFTWARE\\Brantel")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Tree"), QStringLiteral("Deep")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Nope"), QStringLiteral("Zed")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Nope"), QStringLiteral("\\SOFTWARE\\Brantel\\Tree")));

    // The list starts with a stale entry to show that the getters replace its contents rather than
    // append.
    QStringList list{QStringLiteral("stale")};
    reg.GetValueNames(QStringLiteral("Tree"), list);
    // Values come back in the order they were stored, b before a. Sub-keys do not come back in
    // creation order: alpha, made second, is listed before Zed.
    EXPECT_EQ(list, QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    reg.GetKeyNames(QStringLiteral("Tree"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("alpha"), QStringLiteral("Zed")}));
    // A missing key empties the list.
    reg.GetKeyNames(QStringLiteral("Nope"), list);
    EXPECT_TRUE(list.isEmpty());
    list = QStringList{QStringLiteral("stale")};
    reg.GetValueNames(QStringLiteral("Nope"), list);
    EXPECT_TRUE(list.isEmpty());

    // Deleting a value that is already gone, or one in a missing key, is silent and creates no
    // key.
    reg.DeleteValue(QStringLiteral("Tree"), QStringLiteral("b"));
    reg.DeleteValue(QStringLiteral("Tree"), QStringLiteral("b"));       // already gone
    reg.DeleteValue(QStringLiteral("Nowhere"), QStringLiteral("b"));    // no key: nothing made
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Tree"), QStringLiteral("b")));
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel\\Nowhere")));

    // The tree path is absolute: RegPath does not apply.
    EXPECT_TRUE(reg.DeleteKeyTree(QStringLiteral("Tree")));
    EXPECT_TRUE(hive.keyExists(Root::CurrentUser, P + QStringLiteral("\\Zed\\Deep")));
    // A trailing backslash is accepted. The whole subtree goes, but its parent stays.
    EXPECT_TRUE(reg.DeleteKeyTree(QStringLiteral("\\SOFTWARE\\Brantel\\Tree\\")));
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, P));
    EXPECT_TRUE(hive.keyExists(Root::CurrentUser, QStringLiteral("\\SOFTWARE\\Brantel")));
    // Deleting a path that never existed still reports true.
    EXPECT_TRUE(reg.DeleteKeyTree(QStringLiteral("\\No\\Such")));
}

TEST_F(RegistryCtrl, ForEachSubKeyAndDeleteTree)
{
    const QString P = QStringLiteral("\\Apps");
    for (const char* n : {"Sonar", "bathy", "Profiler"})
        hive.openKey(Root::CurrentUser, P + QLatin1Char('\\') + QLatin1String(n), true)
            ->setValue(QStringLiteral("AppClass"), Registry::REG_DWORD, RegValue::dwordData(1));

    QStringList seen;
    // The callback receives each sub-key and its name. The key created second is visited first.
    // Deleting a not-yet-visited key during a callback means that key is skipped rather than
    // passed on stale.
    ForEachSubKey(HKEY_CURRENT_USER, P, [&](Registry::RegKey& key, const QString& name) {
        seen.append(name);
        EXPECT_TRUE(key.hasValue(QStringLiteral("AppClass")));
        if (name == QLatin1String("bathy"))   // a key removed on the way is passed over
            hive.deleteKey(Root::CurrentUser, P + QStringLiteral("\\Profiler"));
    }, &hive);
    EXPECT_EQ(seen, QStringList({QStringLiteral("bathy"), QStringLiteral("Sonar")}));

    seen.clear();
    // A missing path and an HKEY_NONE root both end without calling the callback.
    ForEachSubKey(HKEY_CURRENT_USER, QStringLiteral("\\Nope"),
                  [&](Registry::RegKey&, const QString& n) { seen.append(n); }, &hive);
    ForEachSubKey(HKEY_NONE, P, [&](Registry::RegKey&, const QString& n) { seen.append(n); }, &hive);
    EXPECT_TRUE(seen.isEmpty());

    // Removes the path and all of its sub-keys.
    DeleteRegKeyTree(HKEY_CURRENT_USER, P, &hive);
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, P));
    // Repeating the delete on a path that is already gone has no effect.
    DeleteRegKeyTree(HKEY_CURRENT_USER, P, &hive);   // gone already: nothing happens

    // At a root key only the sub-keys can go.
    hive.openKey(Root::Users, QStringLiteral("\\A\\B"), true);
    // A value stored on the root itself, to check that it survives.
    hive.root(Root::Users)->setValue(QStringLiteral("v"), Registry::REG_DWORD, RegValue::dwordData(1));
    // A path of "\\" names the root: its sub-keys go, but the root and its own values stay.
    DeleteRegKeyTree(HKEY_USERS, QStringLiteral("\\"), &hive);
    EXPECT_EQ(hive.root(Root::Users)->subKeyCount(), 0);
    EXPECT_TRUE(hive.root(Root::Users)->hasValue(QStringLiteral("v")));
}

TEST_F(RegistryCtrl, RootKeyNames)
{
    // Each TRegRootKey maps to its HKEY, each HKEY maps to its exact name, and the name maps back.
    // The controller's RootKey must agree with RootKeyOf.
    struct Case { TRegRootKey root; HKEY key; const char* name; };
    const Case cases[] = {
        {rpClassesRoot, HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
        {rpCurrentUser, HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {rpLocalMachine, HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
        {rpUsers, HKEY_USERS, "HKEY_USERS"},
        {rpCurrentConfig, HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
        {rpDynData, HKEY_DYN_DATA, "HKEY_DYN_DATA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RootKeyOf(c.root), c.key) << c.name;
        EXPECT_EQ(RootKeyName(c.key), QLatin1String(c.name));
        EXPECT_EQ(RootKeyFromName(QLatin1String(c.name)), c.key) << c.name;
        reg.SetRegRoot(c.root);
        EXPECT_EQ(reg.RootKey(), c.key) << c.name;
    }
    // An unmapped TRegRootKey gives HKEY_NONE, and an unmapped HKEY has no name.
    EXPECT_EQ(RootKeyOf(TRegRootKey(6)), HKEY_NONE);
    EXPECT_EQ(RootKeyName(HKEY_NONE), QString());
    EXPECT_EQ(RootKeyName(HKEY(0x80000004u)), QString());
    // Name lookup is exact: lowercase text, a trailing space or an empty string all give
    // HKEY_NONE.
    EXPECT_EQ(RootKeyFromName(QStringLiteral("hkey_current_user")), HKEY_NONE);
    EXPECT_EQ(RootKeyFromName(QStringLiteral("HKEY_CURRENT_USER ")), HKEY_NONE);
    EXPECT_EQ(RootKeyFromName(QString()), HKEY_NONE);
}

TEST_F(RegistryCtrl, PathHelpers)
{
    struct Case { const char* s; bool blank, absolute, relative; const char* added; const char* stripped; };
    // IsBlank treats whitespace-only text as blank. IsAbsoluteKey ignores leading whitespace, but
    // IsRelativeKey looks at the raw first character, so " \\SOFTWARE" is both. Both backslash
    // helpers trim first, then add or remove at most one backslash, so "Apps\\\\" keeps one, and a
    // lone "\\" strips to empty.
    const Case cases[] = {
        {"", true, false, true, "\\", ""},
        {" \t ", true, false, true, "\\", ""},
        {"Apps", false, false, true, "Apps\\", "Apps"},
        {" Apps\\ ", false, false, true, "Apps\\", "Apps"},
        {"Apps\\\\", false, false, true, "Apps\\\\", "Apps\\"},
        {"\\SOFTWARE", false, true, false, "\\SOFTWARE\\", "\\SOFTWARE"},
        {" \\SOFTWARE", false, true, true, "\\SOFTWARE\\", "\\SOFTWARE"},
        {"\\", false, true, false, "\\", ""},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromLatin1(c.s);
        EXPECT_EQ(IsBlank(s), c.blank) << "'" << c.s << "'";
        EXPECT_EQ(IsAbsoluteKey(s), c.absolute) << "'" << c.s << "'";
        EXPECT_EQ(IsRelativeKey(s), c.relative) << "'" << c.s << "'";
        EXPECT_EQ(AddTrailingBackslash(s), QLatin1String(c.added)) << "'" << c.s << "'";
        EXPECT_EQ(StripTrailingBackslash(s), QLatin1String(c.stripped)) << "'" << c.s << "'";
    }
    // Each backslash is doubled, so a pair becomes four. Quotes and other characters pass through
    // unchanged.
    EXPECT_EQ(EscapeBackslashes(QStringLiteral("C:\\Logs\\\\x")), QStringLiteral("C:\\\\Logs\\\\\\\\x"));
    EXPECT_EQ(EscapeBackslashes(QStringLiteral("plain \"q\"")), QStringLiteral("plain \"q\""));
}

TEST_F(RegistryCtrl, ExtractResource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("Velkor.reg"));

    // The same defaults file from the test data folder is the reference for what extraction must
    // produce.
    QFile src(QStringLiteral(TEST_DATA_DIR "/registry_ctrl/defaults.reg"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray expected = src.readAll();
    ASSERT_FALSE(expected.isEmpty());

    // An existing file is replaced whole.
    {
        // The target is pre-filled with 4096 bytes, so an extraction that only overwrote the start
        // would leave a tail and fail the comparison.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    // The resource name is separate from the data-file path; the extracted bytes must equal the
    // reference file exactly.
    EXPECT_TRUE(reg.ExtractResource(QStringLiteral("registry_ctrl_test/defaults.reg"), target));
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), expected);
    out.close();

    struct Case { const char* what; QString res; QString file; };
    // Each row names a bad input: no file name, an unknown resource, an empty resource, a folder,
    // or a target folder that does not exist.
    const Case cases[] = {
        {"empty file name", QStringLiteral("registry_ctrl_test/defaults.reg"), QString()},
        {"missing resource", QStringLiteral("registry_ctrl_test/V4Registry"), dir.filePath("a.reg")},
        {"empty resource", QStringLiteral("registry_ctrl_test/empty.bin"), dir.filePath("b.reg")},
        {"a folder", QStringLiteral("registry_ctrl_test"), dir.filePath("c.reg")},
        {"no such folder", QStringLiteral("registry_ctrl_test/defaults.reg"),
         dir.filePath("none/d.reg")},
    };
    LogCapture log;
    // A failed extraction must return false and leave no file behind, not even an empty or partial
    // one.
    for (const Case& c : cases) {
        EXPECT_FALSE(reg.ExtractResource(c.res, c.file)) << c.what;
        if (!c.file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.file)) << c.what;
        }
    }
}
