/*
 * Tests the profiler colour-scheme store. On an empty hive, after loading, it holds a single
 * Default scheme of eight four-byte entries, and the palette built from the selected scheme is
 * checked index by index. A second scheme is then written, reloaded and selected to show how
 * missing, ranged and repeated entries map to indices. A further test checks that the static
 * setup-dialog hook runs once, even when the dialog asks to open again.
 */
#include "instruments/profiler/prf_cols.h"
#include "platform/reg_tree.h"

#include <gtest/gtest.h>

namespace {

// Packs each entry's four bytes in order, the way the stored value is laid out: the index first,
// then three bytes that the cases below read back as red, green and blue.
QByteArray prfColsEntries(std::initializer_list<std::array<uint8_t, 4>> Entries)
{
    QByteArray out;
    for (const auto& e : Entries)
        for (uint8_t b : e)
            out.append(char(b));
    return out;
}

// Reads the palette slot at Index and converts it to QRgb; Index is not range-checked here, so
// callers keep it within the table (the cases go up to 255).
QRgb prfColsColour(const TPrfCols& c, int Index)
{
    return PaletteRgb(c.Table()[size_t(Index)]);
}

} // namespace

TEST(ProfilerHead, ColourSchemesFillTheProfilersPalette)
{
    Registry::RegHive hive;
    TPrfCols cols;
    cols.SetHive(&hive);
    cols.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    // After Loaded() on an empty hive the Default scheme is listed and readable, so the 32-byte
    // read below gets all eight entries.
    cols.Loaded();
    EXPECT_EQ(cols.ColoursKey(), QStringLiteral("Colours\\Profiler"));
    EXPECT_EQ(cols.SchemeNames(), QStringList{QStringLiteral("Default")});
    // The default scheme: eight entries in the order 1, 2, 8, 16, 3, 4, 5, 6.
    QByteArray stored(32, '\0');
    EXPECT_EQ(cols.ReadBinary(QString::fromLatin1(TPrfCols::Key), QStringLiteral("Default"), stored.data(), 32), 32);
    EXPECT_EQ(stored, prfColsEntries({{1, 0, 128, 128}, {2, 0, 0, 64}, {8, 255, 0, 0}, {16, 255, 0, 0},
                                      {3, 255, 0, 0}, {4, 0, 255, 0}, {5, 0, 0, 255}, {6, 255, 0, 255}}));
    struct Case
    {
        int index;
        QRgb colour;
    };
    // Indices 0 and 7 have no entry and stay black, 8 and 16 each colour a run of eight (8 to 15,
    // 16 to 23), and 24 onward stay black.
    for (const Case c : {Case{0, qRgb(0, 0, 0)}, Case{1, qRgb(0, 128, 128)}, Case{2, qRgb(0, 0, 64)},
                         Case{3, qRgb(255, 0, 0)}, Case{4, qRgb(0, 255, 0)}, Case{5, qRgb(0, 0, 255)},
                         Case{6, qRgb(255, 0, 255)}, Case{7, qRgb(0, 0, 0)}, Case{8, qRgb(255, 0, 0)},
                         Case{15, qRgb(255, 0, 0)}, Case{16, qRgb(255, 0, 0)}, Case{23, qRgb(255, 0, 0)},
                         Case{24, qRgb(0, 0, 0)}, Case{255, qRgb(0, 0, 0)}})
        EXPECT_EQ(prfColsColour(cols, c.index), c.colour) << c.index;

    // A scheme without an entry leaves its index black; 8 recolours 9..15; a later entry wins.
    const QByteArray odd = prfColsEntries({{8, 1, 2, 3}, {3, 10, 10, 10}, {3, 20, 30, 40}});
    cols.WriteBinary(QString::fromLatin1(TPrfCols::Key), QStringLiteral("Odd"), odd.constData(), int(odd.size()));
    // The written value becomes a scheme after LoadSchemes(); SelectScheme takes a position in
    // SchemeNames, so the name's position is looked up rather than assumed.
    cols.LoadSchemes();
    cols.SelectScheme(int(cols.SchemeNames().indexOf(QStringLiteral("Odd"))));
    EXPECT_EQ(prfColsColour(cols, 2), qRgb(0, 0, 0));
    EXPECT_EQ(prfColsColour(cols, 12), qRgb(1, 2, 3));
    EXPECT_EQ(prfColsColour(cols, 3), qRgb(20, 30, 40));
    // 17 lies past the run that 8 colours and this scheme has no 16 entry, so it stays black.
    EXPECT_EQ(prfColsColour(cols, 17), qRgb(0, 0, 0));
}

TEST(ProfilerHead, ColourSetupRunsTheRegisteredEditorOnce)
{
    TPrfCols cols;
    TPrfCols::SetSetupDialog({});   // a widget test before may have left the real one
    cols.ShowSetup();               // none registered: nothing
    int shown = 0;
    TPrfCols::SetSetupDialog([&](TPrfCols& c) {
        ++shown;
        c.ShowSetup();   // not again while open
    });
    cols.ShowSetup();
    EXPECT_EQ(shown, 1);
    // Clears the static hook so it does not carry over into later tests in the same process.
    TPrfCols::SetSetupDialog({});
}
