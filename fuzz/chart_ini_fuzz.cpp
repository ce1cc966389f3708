// Chart INI files as chart tools and text editors leave them. Whatever the file holds, the
// import lists one name per chart it keeps, and its current chart is one of them or none.

#include "fuzz_support.h"
#include "positioning/files/chart_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    QStringList names;
    TCharts charts;
    ImportChartIni(Fuzz::MemoryFile(in.rest()), names, charts, nullptr);
    FUZZ_CHECK(charts.Count == int(charts.Charts.size()) && names.size() == charts.Count);
    FUZZ_CHECK(charts.CurChart >= 0 && charts.CurChart <= charts.Count);
    for (int i = 0; i < charts.Count; ++i) {
        FUZZ_CHECK(names[i] == charts.Charts[size_t(i)].Name);
        FUZZ_CHECK(charts.Charts[size_t(i)].Ellipsoid < 10);
    }
    return 0;
}
