#pragma once

// The receive side of the TCP frame: "@" (a whole node message) or "#" (a command), four
// upper-case hexadecimal digits N, then N packet bytes that begin with N again as a
// little-endian u16. Bytes go in as they arrive; complete packets come out in order.
//
// A header is good only when its digits equal the binary length; anything else is skipped a
// byte at a time (traced), so the stream resyncs on the next good frame. Beyond that, a peer
// that cannot be talking the protocol gets a close reason, after which nothing more comes out:
// too much garbage since the last good frame, a packet too short to carry anything, a command
// longer than any command is. No socket here: the processor feeds it and acts on what it says.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class PacketRing
{
public:
    static constexpr char MessageSync = '@';
    static constexpr char CommandSync = '#';
    static constexpr int HeaderSize = 5;        // sync and four digits
    static constexpr int MaxPacket = 65535;
    // Holds the largest frame whole, so reading only what fits never stalls a legal peer.
    static constexpr int Capacity = MaxPacket + HeaderSize;
    static constexpr int MinPacket = 3;          // the length and one byte
    static constexpr int MinMessage = 15;        // a node message header
    static constexpr int DefaultMaxCommand = 8192;
    static constexpr int MaxJunk = 1024;

    enum class TCloseReason { None, Garbage, ShortPacket, ShortMessage, HugeCommand };

    using TTraceEvent = std::function<void(const QString& Text)>;

    PacketRing();

    // Longest "#" packet taken; a longer header closes.
    int MaxCommand = DefaultMaxCommand;
    // False: "@" packets are dropped whole (a port that carries commands only).
    bool AcceptMessages = true;
    TTraceEvent OnTrace;

    int Count() const { return count; }
    int Free() const { return Capacity - count; }
    // Copies min(n, Free()) bytes in; returns how many. Never overwrites held bytes.
    int Feed(const char* data, int n);

    // The sync character of the complete packet at the head, 0 when none is complete (more
    // bytes needed, or a close reason is set). Skips junk and bad headers on the way.
    char Peek();
    // Takes the packet Peek found: its N bytes, beginning with the length. Empty when none.
    QByteArray Take();
    // Bytes held that do not yet make a packet (after Peek said 0 without a close reason).
    bool HoldsPartial() const { return count > 0 && reason == TCloseReason::None; }

    // Whole frames seen so far, taken or dropped.
    int Frames() const { return frames; }

    TCloseReason Reason() const { return reason; }
    QString ReasonText() const { return reasonText; }
    void Clear();

    // A whole frame for the wire: header from the packet's own length, then the packet.
    static QByteArray Frame(char Sync, const QByteArray& Packet);
    static QByteArray HeaderDigits(uint16_t Length);   // four upper-case hexadecimal digits

private:
    uint8_t at(int i) const { return buf[size_t((out + i) % Capacity)]; }
    void drop(int n);
    void trace(const QString& s) const;
    bool junked(int n);   // counts skipped bytes; false once the garbage limit is passed
    void close(TCloseReason r, const QString& text);

    std::vector<uint8_t> buf;
    int in = 0;
    int out = 0;
    int count = 0;
    int junk = 0;         // bytes skipped since the last good frame
    int ready = 0;        // length of the packet Peek found, 0 when none
    int frames = 0;
    TCloseReason reason = TCloseReason::None;
    QString reasonText;
};
