// The ini reader: what chart, marker and scene files written by hand or by other tools hold.

#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

#include <utility>

namespace {

// The sample mixes CRLF and LF line ends, a comment line, padded and quoted values, a repeated key
// in other case, a line with no '=', an unbalanced quote and a second section whose name differs
// only in case; each test below reads what one of these yields.
const QByteArray Sample =
    "; charts for the harbour survey\r\n"
    "[BMPCHART]\r\n"
    "CHARTPATH = C:\\Charts\\ \r\n"
    "ChartSets=\"Harbour Set\"\r\n"
    "chartpath=ignored, the first wins\r\n"
    "\r\n"
    "[Harbour Set]\n"
    "CHARTS=2\n"
    "CHART1=\"North basin\",north.bmp,1000,800,400000,5700000,0,0\n"
    "CHART2='South',south.bmp,1000,800,400000,5699000,0,0\n"
    "NoEquals\n"
    "Quoted=\"only one quote\n"
    "[bmpchart]\n"
    "CHARTPATH=a second section of the same name is not read\n"
    "Extra=1\n";

// Lookups ignore case, and a repeated key or section keeps only its first occurrence. That is why
// "chartpath=ignored" and the whole second [bmpchart], Extra included, are never seen. Sections
// and ReadSection list names in file order with their first spelling, and NoEquals still counts as
// a key.
TEST(IniFile, NamesMatchWithoutCaseAndTheFirstOneWins)
{
    TIniFile ini;
    ini.LoadFromText(Sample);
    EXPECT_TRUE(ini.Loaded());
    // The space after the trailing backslash is trimmed away, and the backslashes themselves come
    // back unchanged.
    EXPECT_EQ(ini.ReadString("bmpchart", "chartpath", "-"), "C:\\Charts\\");
    EXPECT_EQ(ini.ReadString("BMPCHART", "CHARTSETS", "-"), "Harbour Set");
    EXPECT_FALSE(ini.ValueExists("BMPCHART", "Extra"));
    EXPECT_EQ(ini.Sections(), QStringList({"BMPCHART", "Harbour Set"}));
    EXPECT_EQ(ini.ReadSection("harbour set"), QStringList({"CHARTS", "CHART1", "CHART2", "NoEquals", "Quoted"}));
}

// Quotes go only when one pair wraps the whole value. CHART1 begins with a quote but ends
// otherwise, so it is kept as written, and Quoted has a single quote, so it stays. NoEquals exists
// with an empty value, so its default is not used. ReadInteger falls back to its default both for
// text that is not a whole integer (CHART1) and for an absent key.
TEST(IniFile, ValuesAreTrimmedAndLoseOnePairOfQuotes)
{
    TIniFile ini;
    ini.LoadFromText(Sample);
    // Quotes inside the value are the caller's to split.
    EXPECT_EQ(ini.ReadString("Harbour Set", "CHART1", ""), "\"North basin\",north.bmp,1000,800,400000,5700000,0,0");
    EXPECT_EQ(ini.ReadString("Harbour Set", "NoEquals", "-"), "");
    EXPECT_EQ(ini.ReadString("Harbour Set", "Quoted", "-"), "\"only one quote");
    EXPECT_EQ(ini.ReadInteger("Harbour Set", "CHARTS", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Harbour Set", "CHART1", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Harbour Set", "Missing", 7), 7);
    EXPECT_EQ(ini.ReadString("Nowhere", "CHARTS", "dflt"), "dflt");
}

// A 3000-byte value is cut to exactly MaxValueLength characters. A file that cannot be read leaves
// Loaded false, makes every read return its default and gives an empty section list.
TEST(IniFile, LongValuesAreCutAndMissingFilesReadNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("long.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\nK=" + QByteArray(3000, 'x') + "\xe9\n");
    f.close();
    TIniFile ini(path);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadString("S", "K", "").size(), TIniFile::MaxValueLength);

    TIniFile missing(dir.filePath("none.ini"));
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
    EXPECT_TRUE(missing.Sections().isEmpty());
}

// Bytes above 127 are read as Latin-1, not UTF-8, so one byte in the file becomes the one
// character whose UTF-8 form is the two bytes compared here.
TEST(IniFile, EightBitTextReadsAsLatin1)
{
    TIniFile ini;
    ini.LoadFromText("[S]\nName=Caf\xe9\n");
    EXPECT_EQ(ini.ReadString("S", "Name", ""), QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(IniFile, NamesMatchAsACaseBlindCompareDoes)
{
    // A name in the file (Latin-1) and a name asked for: found exactly when QString's case-blind
    // compare calls them equal, also for letters that fold to two or beyond Latin-1.
    const std::pair<const char*, QString> pairs[] = {
        {"Wreck", QStringLiteral("WRECK")},
        {"\xc9" "cho", QString::fromUtf8("\xc3\xa9" "CHO")},
        {"Stra\xdf" "e", QStringLiteral("STRASSE")},
        {"ss", QString::fromUtf8("\xc3\x9f")},
        {"\xb5", QString::fromUtf8("\xce\x9c")},
        {"Kelvin", QString::fromUtf8("\xe2\x84\xaa" "elvin")},
        {"\xff", QString::fromUtf8("\xc5\xb8")},
        {"i", QString::fromUtf8("\xc4\xb0")},
        {"A", QStringLiteral("AA")},
    };
    for (const auto& [inFile, asked] : pairs) {
        const QByteArray name(inFile);
        TIniFile ini;
        ini.LoadFromText("[" + name + "]\n" + name + "=v\n");
        // The expected answer is taken from QString's own case-blind compare rather than written
        // by hand. The reader must agree with it both ways for sections and keys, including the
        // prefix pair "A" and "AA", which must not match.
        const bool same = QString::fromLatin1(name).compare(asked, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(ini.SectionExists(asked), same) << inFile << " / " << qPrintable(asked);
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(name), asked, "-") == "v", same) << inFile << " / " << qPrintable(asked);
    }
}

// There are 100000 keys, then an upper-case repeat of every seventh, then 20000 sections, each
// followed by a repeated [model] header holding Item0=late. Repeats change nothing, so item7 stays
// "7", Item0 stays "0", MODEL keeps 100000 keys and 20000 + 1 sections are listed.
TEST(IniFile, ManyKeysAndSectionsKeepTheFirstOfEachName)
{
    // A scene edited into a hundred thousand items reads, with the first of each name winning.
    QByteArray text = "[MODEL]\n";
    for (int k = 0; k < 100000; ++k)
        text += "Item" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\n";
    for (int k = 0; k < 100000; k += 7)
        text += "ITEM" + QByteArray::number(k) + "=again\n";
    for (int k = 0; k < 20000; ++k)
        text += "[S" + QByteArray::number(k) + "]\nCLASS=" + QByteArray::number(k) + "\n[model]\nItem0=late\n";
    TIniFile ini;
    ini.LoadFromText(text);
    EXPECT_EQ(ini.ReadSection("model").size(), 100000);
    EXPECT_EQ(ini.ReadString("MODEL", "item99999", "-"), "99999");
    EXPECT_EQ(ini.ReadString("MODEL", "item7", "-"), "7");
    EXPECT_EQ(ini.ReadString("MODEL", "Item0", "-"), "0");
    EXPECT_EQ(ini.Sections().size(), 20001);
    EXPECT_EQ(ini.ReadInteger("s19999", "class", -1), 19999);
}

} // namespace
