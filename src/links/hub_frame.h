#pragma once

// Frames of the positioning hub's high-speed serial output: "!", the block length L as eight
// upper-case hexadecimal digits, then the block of L bytes, whose first four bytes hold L again
// (little-endian). The cutter finds them in the byte stream however it arrives.

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

class THubFrameCutter
{
public:
    // Blocks are at least their own length word; at most one exchange message's worth of
    // 128 parts of 4096 bytes.
    static constexpr uint32_t MinBlock = 4;
    static constexpr uint32_t MaxBlock = 524288;
    static constexpr int64_t IncompleteMs = 10000;
    using TMsClock = std::function<int64_t()>;

    // clock: milliseconds, monotonic; the system's when empty.
    explicit THubFrameCutter(TMsClock Clock = {});

    void Append(const QByteArray& Bytes) { rxBuf.append(Bytes); }
    // Cuts the next complete block into Block. False when none is complete (yet).
    bool Next(QByteArray& Block);

    qsizetype Pending() const { return rxBuf.size(); }
    // Bytes skipped before a "!", headers whose digits and length word differ, lengths out of
    // range, incomplete frames given up.
    int BadMatches() const { return badMatches; }
    int HeaderMismatches() const { return headerMismatches; }
    int BadLengths() const { return badLengths; }
    int Timeouts() const { return timeouts; }

private:
    TMsClock clock;
    QByteArray rxBuf;
    std::optional<int64_t> incompleteTick;   // last time the first frame was found incomplete
    int badMatches = 0;
    int headerMismatches = 0;
    int badLengths = 0;
    int timeouts = 0;
};
