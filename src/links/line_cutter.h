#pragma once

// Cuts lines that end in an event character out of received bytes. Lines keep their end
// character; an incomplete tail waits for the next bytes. A line that grows beyond MaxLine bytes
// without its end character is dropped together with the rest of it up to the next end
// character, so an instrument that never sends one cannot grow the buffer without bound.

#include "links/cut_buffer.h"

class TLineCutter
{
public:
    static constexpr qsizetype MaxLine = 4096;   // bytes before the end character

    char EventChar = '\n';

    void Append(QByteArrayView bytes) { in.Append(bytes); }
    // The next complete line; false when none. The view stays valid until the next call of a
    // non-const member.
    bool Next(QByteArrayView& line);
    void Compact() { in.Compact(); }
    void Clear();
    qsizetype Pending() const { return in.Pending(); }

    int OverLongCount = 0;   // lines dropped for their length

private:
    TCutBuffer in;
    bool dropping = false;   // inside an over-long line: everything up to its end goes
};
