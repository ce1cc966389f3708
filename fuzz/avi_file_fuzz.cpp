// A video beside a log from another machine, as replay reads it: whatever the bytes, every frame
// found lies within them, and a file that is no video says why.

#include "core/avi_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Avi::TInfo info = Avi::Parse(data, size);
    for (const Avi::TFrame& f : info.Frames)
        FUZZ_CHECK(f.Size > 0 && f.Offset + f.Size <= size);
    FUZZ_CHECK(info.Frames.size() <= size / 8);
    if (!info.Valid)
        FUZZ_CHECK(!info.Error.isEmpty() && info.Frames.empty());
    return 0;
}
