#pragma once

// A centred sonar picture of radius R with its rings and cross; the labels want a font, which
// the benchmark program (no GUI application) cannot load.

#include "sonar/scan_utils.h"
#include "sonar/son_plot.h"
#include "support/head_line.h"

#include <vector>

inline void loadSonarPicture(TSonPlot& plot, int R)
{
    plot.SetRangeLabelsOn(false);
    plot.SetClientSize(2 * R + 5, 2 * R + 5);
    plot.Loaded();
}

// A sweep of 8-bit pings of 500 bins stepping Step at a time round the turn.
inline std::vector<TConMsg> sonarSweep(int Step)
{
    std::vector<TConMsg> pings;
    TestSupport::SonarLine l;
    l.step = uint8_t(Step);
    l.adLow = 10;
    l.adSpan = 200;
    l.samples.resize(500);
    for (size_t i = 0; i < l.samples.size(); ++i)
        l.samples[i] = uint8_t((i * 37) % 251);
    for (int b = 0; b < ScanSteps; b += Step) {
        l.bearing = uint16_t(b);
        pings.push_back(l.build());
    }
    return pings;
}
