#pragma once

// The sonar scheme editor: the 16 echo-level points in one column (SonarColour0 .. 15 for
// indexes 6, 14 .. 126) and the role patches beside their labels.

#include "widgets/basic_colour_setup.h"

class TSonarColourSetupForm : public TBasicColourSetupForm
{
    Q_OBJECT

public:
    TSonarColourSetupForm(QWidget* owner, int ShowIndex, TBasicColours* Colours);

protected:
    void FirstShown() override;   // selects SonarColour0
};
