/*
 * Joins the hub's raw parts into one block. Part 0 resets the join and sets the declared length,
 * each later part must carry the next index, and the part marked last completes the block. Every
 * failure ends collection with a trace, so parts that follow are ignored until a fresh part 0.
 */
#include "positioning/node/quor_nav_raw_join.h"

#include "core/byte_order.h"
#include "core/con_msg.h"

#include <algorithm>
#include <cstring>

TQuorNavRawJoin::TPart TQuorNavRawJoin::drop(const QString& Why)
{
    collecting = false;
    trace = Why;
    return rjDropped;
}

TQuorNavRawJoin::TPart TQuorNavRawJoin::Add(uint8_t Seq, const uint8_t* Payload, size_t N, uint32_t MinLength)
{
    trace.clear();
    const int index = SeqPartIndex(Seq);
    // A part 0 whose sequence byte marks an abort starts no block; it goes through the sequence
    // checks like any other part.
    if (index == 0 && !SeqIsAbort(Seq)) {
        expected = 0;
        collecting = false;
        if (N < 4 || !Payload)
            return drop(QStringLiteral("Block without its length, ABORTED"));
        const uint32_t L = LE::get32(Payload);
        if (L < std::max<uint32_t>(MinLength, 4) || L > MaxBlock)
            return drop(QStringLiteral("Block length %1 out of bounds, ABORTED").arg(L));
        // The buffer only grows: a 1000-byte block after a 4096-byte one reuses the 4096-byte
        // buffer.
        if (L > buf.size())
            buf.resize(L);
        declared = L;
        pos = 0;
        collecting = true;
    }
    // Out of order while idle is only ignored; while collecting, it drops the block being joined.
    if (index != expected) {
        const QString why = QStringLiteral("Not in SEQ,  ABORTED Expect=%1, Got=%2").arg(expected).arg(index);
        if (!collecting) {
            trace = why;
            return rjIgnored;
        }
        return drop(why);
    }
    if (!collecting)
        return rjIgnored;
    // pos never passes declared, so this difference cannot wrap: with L = 100 and pos = 96 a
    // 5-byte part drops the block.
    if (N > declared - pos)
        return drop(QStringLiteral("Part past the block's length %1, ABORTED").arg(declared));
    if (N > 0)
        std::memcpy(buf.data() + pos, Payload, N);
    pos += N;
    ++expected;
    if (SeqIsLast(Seq)) {
        collecting = false;
        return rjComplete;
    }
    return rjCollecting;
}
