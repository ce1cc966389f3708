/*
 * Lays out the sonar scheme editor on the basic colour form. One patch is added per echo point, 16
 * in column 0, with SonarColour0 (index 6) on row 15 and SonarColour15 (index 126) on row 0. The
 * eight role patches go in column 1, rows 0..7 in the order of the table, each with its label. The
 * first showing selects the weakest echo patch.
 */
#include "widgets/sonar_colour_setup.h"

TSonarColourSetupForm::TSonarColourSetupForm(QWidget* owner, int ShowIndex, TBasicColours* Colours)
    : TBasicColourSetupForm(owner, ShowIndex, Colours)
{
    setWindowTitle(QStringLiteral("Sonar Colour Setup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    for (int i = 0; i < 16; ++i)
        AddPatch(QStringLiteral("SonarColour%1").arg(i), 6 + 8 * i, 15 - i, 0);
    struct Role { const char* name; int tag; const char* label; };
    static const Role roles[] = {
        {"SonarBackColour", 5, "Background"}, {"SonarRingColour", 1, "Ring"},
        {"SonarBearColour", 4, "Bear Mark"},  {"SonarAvgColour", 2, "Average"},
        {"SonarPeakColour", 3, "Peak"},       {"SonarOverlayColour", 128, "Overlay"},
        {"SonarDetectColour", 127, "Detect"}, {"SonarOverlay2Colour", 0, "Overlay2"},
    };
    int row = 0;
    for (const Role& r : roles)
        AddPatch(QString::fromLatin1(r.name), r.tag, row++, 1, QString::fromLatin1(r.label));
}

void TSonarColourSetupForm::FirstShown()
{
    // Looks the patch up by the object name the constructor gave it.
    SelectPatch(findChild<TColourPatch*>(QStringLiteral("SonarColour0")));
}
