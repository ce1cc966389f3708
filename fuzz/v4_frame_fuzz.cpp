// A serial line's bytes in whatever chunks the port hands them over, with time passing between
// chunks: the frame cutter finds "@" (or "%") frames, each record is rebuilt into a message,
// and a rebuilt message framed again gives the same bytes.
//
// Input: one byte of options, then chunks: a byte of milliseconds passed, a byte of length, the
// bytes.

#include "fuzz_support.h"
#include "links/v4_frame.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t opts = in.u8();
    uint32_t now = 0xFFFFF000u;   // the tick count wraps during the run
    TV4FrameCutter cutter((opts & 1) ? '%' : V4Sync, [&now] { return now; });
    cutter.UseEventChar = opts & 2;
    QByteArray frame;
    while (!in.empty()) {
        now += uint32_t(in.u8()) * 8;
        const uint8_t len = in.u8();
        if (len == 0xFF) {
            cutter.Silence();
            continue;
        }
        cutter.Append(in.take(len));
        QByteArrayView record;
        while (cutter.Next(record)) {
            FUZZ_CHECK(record.size() <= V4MaxN);
            TConMsg m;
            if (!RebuildV4Message(record, m))
                continue;
            FUZZ_CHECK(m.view().valid() && m.Length() == record.size() + 7);
            BuildV4Frame(m, frame);
            FUZZ_CHECK(frame.size() == record.size() + V4HeadSize);
            // All but the count byte, which a sender may fill in either way.
            FUZZ_CHECK(std::memcmp(frame.constData() + V4HeadSize, record.data(), 4) == 0);
            FUZZ_CHECK(std::memcmp(frame.constData() + V4HeadSize + 5, record.data() + 5, size_t(record.size() - 5)) == 0);
        }
        cutter.Compact();
        FUZZ_CHECK(cutter.Pending() >= 0);
    }
    return 0;
}
