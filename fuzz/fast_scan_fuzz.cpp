// The header / data pairs of fast-scanning heads, rebuilt into ordinary head-data lines, which
// then go through the sonar line reader as a controller hands them on.

#include "core/fast_scan_processor.h"
#include "core/sonar_processor.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    TFastScanProcessor scan;
    TSonarProcessor sonar;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView m(p, held);
        if (m.MsgType() == mtScanHeader) {
            scan.SetHeader(m);
            return;
        }
        if (!scan.Build(m))
            return;
        const TConMsgView line = scan.GetMsg();
        FUZZ_CHECK(line.valid() && line.MsgType() == mtHeadData);
        FUZZ_CHECK(line.u16(HeadData::N) == line.Length() - HeadData::N);
        // The reader takes an owned line of exactly its length.
        TConMsg copy = TConMsg::copyOf(line);
        if (sonar.Process(copy.data(), copy.Length()))
            sonar.ParseRecords();
    });
    return 0;
}
