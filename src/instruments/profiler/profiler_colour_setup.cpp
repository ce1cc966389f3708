/*
 * Builds the profiler colour-scheme dialog: a stay-on-top form with one colour patch per entry in
 * the role table, and the Head 0 patch selected when first shown.
 */
#include "instruments/profiler/profiler_colour_setup.h"

TProfilerColourSetupForm::TProfilerColourSetupForm(QWidget* owner, int Scheme, TBasicColours* Colours)
    : TBasicColourSetupForm(owner, Scheme, Colours)
{
    setWindowTitle(QStringLiteral("Profiler Colour Setup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    struct Role { const char* name; int tag; const char* label; };
    // Two columns: the picture's own roles, then the heads.
    static const Role roles[] = {
        {"PrfBackColour", 2, "Background"}, {"PrfGridColour", 1, "Grid"},
        {"PrfOverlayColour", 8, "Overlay"}, {"PrfOverlay2Colour", 16, "Overlay2"},
        {"PrfHead0Colour", 3, "Head 0"},    {"PrfHead1Colour", 4, "Head 1"},
        {"PrfHead2Colour", 5, "Head 2"},    {"PrfHead3Colour", 6, "Head 3"},
    };
    int i = 0;
    for (const Role& r : roles) {
        // The third and fourth arguments come from i. Entries 0–3 give 0..3 and 0; entries 4–7
        // give 0..3 and 2. For example, Head 1 (i = 5) gets 1 and 2.
        AddPatch(QString::fromLatin1(r.name), r.tag, i % 4, 2 * (i / 4), QString::fromLatin1(r.label));
        ++i;
    }
}

void TProfilerColourSetupForm::FirstShown()
{
    SelectPatch(findChild<TColourPatch*>(QStringLiteral("PrfHead0Colour")));
}
