#pragma once

// A centred sonar picture of radius R with its rings and cross; the labels want a font, which
// the benchmark program (no GUI application) cannot load.

#include "sonar/son_plot.h"

inline void loadSonarPicture(TSonPlot& plot, int R)
{
    plot.SetRangeLabelsOn(false);
    plot.SetClientSize(2 * R + 5, 2 * R + 5);
    plot.Loaded();
}
