#pragma once

// The profiler kind of colour scheme. Palette roles: 1 grid, 2 background, 3..6 the profiles of
// heads 0..3 (primary master and slave, secondary master and slave), 8 the overlay (9..15 copy
// it), 16 the second overlay (17..23 copy it); every other index is black.

#include "widgets/basic_colours.h"

#include <functional>

class TPrfCols : public TBasicColours
{
    Q_OBJECT

public:
    static constexpr const char* Key = "Colours\\Profiler";
    static constexpr int GridIndex = 1, BackgroundIndex = 2, FirstHeadIndex = 3, OverlayIndex = 8,
                         Overlay2Index = 16;

    // The editor: set by the unit that builds it; until then ShowSetup does nothing.
    using TSetupDialog = std::function<void(TPrfCols& Colours)>;
    static void SetSetupDialog(TSetupDialog Dialog) { setupDialog() = std::move(Dialog); }

    explicit TPrfCols(QObject* owner = nullptr);

    void ApplyScheme() override;
    void DefaultScheme() override;
    void ShowSetup() override;   // nothing while its editor is open

private:
    static TSetupDialog& setupDialog();
    bool inSetup = false;
};
