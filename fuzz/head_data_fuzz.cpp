// Head-data lines as scanning, profiling and dual-channel heads send them: the readers walk the
// samples and the chain of sub-records in place, the splitter makes two channels of one line,
// and a trailer is copied from one line onto the next.

#include "sensors/con_globals.h"
#include "core/sonar_processor.h"
#include "fuzz_support.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<uint8_t[]> copyOf(const uint8_t* p, size_t n)
{
    std::unique_ptr<uint8_t[]> b(new uint8_t[n ? n : 1]);
    if (n)
        std::memcpy(b.get(), p, n);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static TConGlobals* globals = [] {   // roll insertion reads its attitude history
        auto* g = new TConGlobals;
        TAttData a;
        for (uint32_t t = 0; t < 50; ++t) {
            a.MsOfDay = t * 40;
            a.Roll1000 = int32_t(t * 997) - 20000;
            g->SetAttitude(a);
        }
        return g;
    }();
    (void)globals;

    Fuzz::Input in(data, size);
    const uint8_t opts = in.u8();
    TSonarProcessor sonar;
    sonar.LimitData = opts & 1;
    TProfileProcessor profile;
    profile.AddRoll = opts & 2;
    TDualSonarSplitter splitter;
    splitter.CopyRecordsToBoth = opts & 4;

    std::vector<uint8_t> previous;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        auto line = copyOf(p, held);
        if (sonar.Process(line.get(), held))
            sonar.ParseRecords();
        line = copyOf(p, held);
        if (profile.Process(line.get(), held))
            profile.ParseRecords();
        line = copyOf(p, held);
        if (splitter.Split(line.get(), held))
            for (int c = 0; c < 2; ++c)
                FUZZ_CHECK(splitter.GetChannel(c).valid());
        auto src = copyOf(previous.data(), previous.size());
        line = copyOf(p, held);
        TSonarProcessor::CopyTrailer(src.get(), previous.size(), line.get(), held);
        previous.assign(p, p + held);
    });
    return 0;
}
