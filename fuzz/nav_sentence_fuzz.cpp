// Lines of the navigation port, as the aux-device node hands them on: each line of the input
// is parsed as one sentence. A line that passes leaves only finite values behind its bits, and
// one that fails leaves every value 0.

#include "pellix/nav_sentence/nav_processor.h"
#include "pellix/nav_sentence/nav_readout.h"
#include "fuzz_support.h"

#include <QString>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pellix;
    TNavProcessor p;
    Fuzz::ForEachLine(data, size, [&p](const uint8_t* text, size_t n) {
        const QString line = QString::fromLatin1(reinterpret_cast<const char*>(text), qsizetype(n));

        const bool dollar = p.ParseNavSentence(line);
        FUZZ_CHECK(dollar == line.startsWith(QLatin1Char('$')));
        const TNavDataRec& d = p.Data();
        FUZZ_CHECK((d.Flags & ~7) == 0);
        if (!dollar) {
            FUZZ_CHECK(d.Flags == 0);
            return;
        }
        const struct {
            uint8_t bit;
            double value;
        } values[] = {{TNavDataRec::SpeedBit, d.Speed}, {TNavDataRec::CourseBit, d.Course}, {TNavDataRec::DepthBit, d.Depth}};
        for (const auto& v : values) {
            FUZZ_CHECK(std::isfinite(v.value));
            FUZZ_CHECK((d.Flags & v.bit) || v.value == 0);
            FUZZ_CHECK(!(d.Flags & v.bit) || v.value != -1.0);
        }
        for (TNavReadout r : {TNavReadout::Course, TNavReadout::Depth, TNavReadout::Speed})
            FUZZ_CHECK(NavReadoutText(r, d).has_value() == bool(d.Flags & NavReadoutInfo(r).FlagBit));
    });
    return 0;
}
