#pragma once

// TQuorNavRawJoin: joins the hub's raw data parts (mtQuorNavRuvelHsData) into one block. Part 0
// declares the block's length L in its first four bytes; the parts follow in order, the last
// with bit 7 of its sequence byte set. Nothing is trusted: a block is dropped, with a trace, when
// a part comes out of sequence (or before any part 0), when L lies outside [the head's header
// size, MaxBlock], or when a part would carry the block past L. The buffer grows to the largest
// accepted L and is never shrunk, so it is bounded by MaxBlock.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class TQuorNavRawJoin
{
public:
    // What the hub link carries at most: 128 parts of 4096 bytes.
    static constexpr uint32_t MaxBlock = 524288;
    enum TPart { rjCollecting, rjComplete, rjDropped, rjIgnored };

    // One part: its sequence byte and payload. MinLength: the least L a block may declare (the
    // header size of the head's revision).
    TPart Add(uint8_t Seq, const uint8_t* Payload, size_t N, uint32_t MinLength);

    // The block after rjComplete: the bytes collected (at most the declared L).
    const uint8_t* Data() const { return buf.data(); }
    size_t Size() const { return pos; }
    uint32_t Declared() const { return declared; }
    bool Collecting() const { return collecting; }
    int Expected() const { return expected; }
    size_t Capacity() const { return buf.size(); }
    // Why the last part dropped or ignored a block; empty when it did not.
    const QString& Trace() const { return trace; }

private:
    TPart drop(const QString& Why);

    std::vector<uint8_t> buf;
    size_t pos = 0;
    uint32_t declared = 0;
    int expected = 0;
    bool collecting = false;
    QString trace;
};
