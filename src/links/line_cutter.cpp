#include "links/line_cutter.h"

#include "links/links_log.h"

#include <cstring>

void TLineCutter::Append(QByteArrayView bytes)
{
    buf.append(bytes);
}

void TLineCutter::Compact()
{
    if (pos == buf.size())
        buf.resize(0);
    else if (pos > 0)
        buf.remove(0, pos);
    pos = 0;
}

void TLineCutter::Clear()
{
    buf.resize(0);
    pos = 0;
    dropping = false;
}

bool TLineCutter::Next(QByteArrayView& line)
{
    for (;;) {
        const qsizetype avail = buf.size() - pos;
        const char* base = buf.constData() + pos;
        const auto* end = avail > 0 ? static_cast<const char*>(std::memchr(base, EventChar, size_t(avail))) : nullptr;
        if (!end) {
            if (!dropping && avail > MaxLine) {
                ++OverLongCount;
                qCDebug(lcLinks, "Line over %d bytes dropped", int(MaxLine));
                dropping = true;
            }
            if (dropping)
                pos = buf.size();
            return false;
        }
        const qsizetype len = end - base + 1;
        pos += len;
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
