#include "links/line_cutter.h"

#include "links/links_log.h"

#include <cstring>

void TLineCutter::Clear()
{
    in.Clear();
    dropping = false;
}

bool TLineCutter::Next(QByteArrayView& line)
{
    for (;;) {
        const qsizetype avail = in.Pending();
        const char* base = in.Head();
        const auto* end = avail > 0 ? static_cast<const char*>(std::memchr(base, EventChar, size_t(avail))) : nullptr;
        if (!end) {
            if (!dropping && avail > MaxLine) {
                ++OverLongCount;
                qCDebug(lcLinks, "Line over %d bytes dropped", int(MaxLine));
                dropping = true;
            }
            if (dropping)
                in.SkipAll();
            return false;
        }
        const qsizetype len = end - base + 1;
        in.Skip(len);
        if (dropping) {
            dropping = false;
            continue;
        }
        if (len - 1 > MaxLine) {
            ++OverLongCount;
            qCDebug(lcLinks, "Line over %d bytes dropped", int(MaxLine));
            continue;
        }
        line = QByteArrayView(base, len);
        return true;
    }
}
