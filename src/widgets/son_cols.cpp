/*
 * Builds the sonar palette of 256 packed entries and keeps it in step with the scheme.
 * DefaultScheme fills the scheme's entries: 15 grey echo points, a white point at 126 and the role
 * colours. ApplyScheme turns those entries into the table: built-in defaults first, then every
 * entry over them, then ramps between the echo points, and 129..255 copied from 128. SetVBeam
 * writes a separate hue palette over indexes 8..127, or rebuilds the table through ApplyScheme
 * when switched off. ShowSetup opens the scheme editor modally and ignores calls while it is open.
 */
#include "widgets/son_cols.h"

#include "widgets/sonar_colour_setup.h"

#include <QApplication>

namespace {

uint8_t channel(uint32_t e, int shift)
{
    return uint8_t(e >> shift);
}

} // namespace

TSonCols::TSonCols(QObject* owner, const QString& RootPath) : TBasicColours(QString::fromLatin1(Key), owner, RootPath)
{
    DefaultScheme();
    ApplyScheme();
}

void TSonCols::ApplyScheme()
{
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        // Built-in grey ramp before any scheme entry: index 6 gives 0, index 66 gives 120, index
        // 126 gives 240; indexes below 6 and 127 start black, and 128 and above start red.
        if (i >= 6 && i <= 126)
            r = g = b = uint8_t(2 * i - 12);
        else if (i >= 128)
            r = 255;
        table[size_t(i)] = MakePalEntry(r, g, b);
    }
    // Role defaults for 1..5 go in after the grey loop, and the scheme entries below then replace
    // any of them.
    table[1] = MakePalEntry(0, 128, 128);
    table[2] = MakePalEntry(255, 255, 0);
    table[3] = MakePalEntry(255, 0, 0);
    table[4] = MakePalEntry(255, 255, 0);
    table[5] = MakePalEntry(0, 0, 64);

    // Entries are written after all the defaults, so a scheme entry always wins; an entry at an
    // index between echo points is then overwritten by the ramp below.
    for (const TSchemeEntry& e : entries)
        table[e.Index] = MakePalEntry(e.R, e.G, e.B);

    // Ramps between the echo points; the flags bytes stay.
    for (int s = 6; s <= 118; s += 8) {
        // Segment s..s+8 fills its 7 inner indexes from its two ends, e.g. s = 6, k = 4 gives each
        // channel from + (to - from) * 4 / 8, halfway between indexes 6 and 14; the last segment,
        // s = 118, ends at 126. Shifts 0, 8 and 16 cover red, green and blue.
        const uint32_t a = table[size_t(s)], z = table[size_t(s + 8)];
        for (int k = 1; k <= 7; ++k) {
            uint32_t out = table[size_t(s + k)] & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int from = channel(a, shift), to = channel(z, shift);
                out |= uint32_t(uint8_t(from + (to - from) * k / 8)) << shift;
            }
            table[size_t(s + k)] = out;
        }
    }
    // Overlay indexes follow 128 whatever the scheme or the earlier loops wrote there.
    for (int i = 129; i < 256; ++i)
        table[size_t(i)] = table[128];
}

void TSonCols::DefaultScheme()
{
    entries.clear();
    for (int k = 0; k < 15; ++k) {
        // Evenly spaced greys: k = 0 gives 0, k = 1 gives 17, k = 14 gives 238 at index 118; index
        // 126 gets its white from the list below.
        const auto level = uint8_t(k * 256 / 15);
        entries.push_back({uint8_t(6 + 8 * k), level, level, level});
    }
    entries.insert(entries.end(), {{0, 0, 0, 0},
                                   {126, 255, 255, 255},
                                   {5, 0, 0, 64},
                                   {1, 0, 128, 128},
                                   {4, 255, 255, 0},
                                   {2, 255, 255, 0},
                                   {3, 255, 255, 0},
                                   {128, 255, 0, 0},
                                   {127, 255, 0, 255}});
}

void TSonCols::SetVBeam(bool On)
{
    if (On == vBeam)
        return;
    vBeam = On;
    if (On) {
        static const uint8_t hues[8][3] = {{255, 64, 64},   {255, 96, 64},   {255, 128, 32}, {255, 255, 192},
                                           {192, 255, 255}, {128, 255, 32}, {96, 255, 64},  {64, 255, 64}};
        for (int i = 0; i < 8; ++i)
            for (int h = 0; h < 8; ++h) {
                // Index bits 4..6 carry the intensity i and bits 1..3 the hue h, and both indexes
                // of a pair share one colour; e.g. i = 1, h = 3 gives indexes 22 and 23 at (31,
                // 31, 24). The loop reaches indexes 8..127, and i = 0 makes 8..15 black.
                const int at = 16 * i + 2 * h;
                if (at < 8)
                    continue;   // 0..7 keep their roles
                for (int n : {at, at + 1})
                    SetTableColour(n, uint8_t(hues[h][0] * i / 8), uint8_t(hues[h][1] * i / 8),
                                   uint8_t(hues[h][2] * i / 8));
            }
    } else {
        ApplyScheme();
    }
    // Runs once after either branch, since the state did change.
    Changed();
}

void TSonCols::ShowSetup()
{
    if (inSetup)
        return;
    // The form lives in its own block so it is destroyed before the flag clears; exec blocks until
    // the editor closes.
    inSetup = true;
    {
        TSonarColourSetupForm form(QApplication::activeWindow(), CurrentIndex(), this);
        form.exec();
    }
    inSetup = false;
}
