#pragma once

// The sonar kind of colour scheme. Palette roles: 0 overlay 2, 1 range rings, 2 average level,
// 3 peak level, 4 bearing mark, 5 background, 6..126 echo levels (weakest at 6; the editor sets
// the 16 points 6, 14 .. 126 and the entries between are ramps), 127 detections, 128..255
// overlay (129..255 always copy 128).

#include "widgets/basic_colours.h"

class TSonCols : public TBasicColours
{
    Q_OBJECT

public:
    static constexpr const char* Key = "Colours\\Sonar";

    // RootPath: see TBasicColours; empty keeps the schemes under the store's path.
    explicit TSonCols(QObject* owner = nullptr, const QString& RootPath = QString());

    void ApplyScheme() override;
    void DefaultScheme() override;
    void ShowSetup() override;   // nothing while its editor is open

    // Switches between the current scheme's table and the VBeam palette (hue by bits 1..3,
    // intensity by bits 4..6 of the index); nothing when the state does not change.
    void SetVBeam(bool On);
    bool VBeam() const { return vBeam; }

private:
    bool vBeam = false;
    bool inSetup = false;
};
