/*
 * Implements the profiler colour scheme: the constructor sets the default entries and expands them
 * into the palette table, and ShowSetup hands the scheme to an editor callback registered for all
 * instances.
 */
#include "instruments/profiler/prf_cols.h"

TPrfCols::TSetupDialog& TPrfCols::setupDialog()
{
    // One function-local callback is shared by every instance; it stays empty until SetSetupDialog
    // is called.
    static TSetupDialog dialog;
    return dialog;
}

TPrfCols::TPrfCols(QObject* owner) : TBasicColours(QString::fromLatin1(Key), owner)
{
    DefaultScheme();
    ApplyScheme();
}

void TPrfCols::ApplyScheme()
{
    // Every index not named in the entries, or copied below, stays black.
    table.fill(MakePalEntry(0, 0, 0));
    for (const TSchemeEntry& e : entries)
        table[e.Index] = MakePalEntry(e.R, e.G, e.B);
    // Indices 9 to 15 take the overlay colour and 17 to 23 the second overlay colour.
    for (int i = OverlayIndex + 1; i < OverlayIndex + 8; ++i)
        table[size_t(i)] = table[OverlayIndex];
    for (int i = Overlay2Index + 1; i < Overlay2Index + 8; ++i)
        table[size_t(i)] = table[Overlay2Index];
}

void TPrfCols::DefaultScheme()
{
    entries = {{GridIndex, 0, 128, 128},   {BackgroundIndex, 0, 0, 64}, {OverlayIndex, 255, 0, 0},
               {Overlay2Index, 255, 0, 0}, {3, 255, 0, 0},              {4, 0, 255, 0},
               {5, 0, 0, 255},             {6, 255, 0, 255}};
}

void TPrfCols::ShowSetup()
{
    // inSetup stops a second call while the editor is still running, and an unset callback makes
    // the call do nothing.
    if (inSetup || !setupDialog())
        return;
    inSetup = true;
    setupDialog()(*this);
    inSetup = false;
}
