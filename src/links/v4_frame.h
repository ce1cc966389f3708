#pragma once

// The serial frame of a node message, and the cutter that finds frames in a byte stream.
//
// Frame: sync "@", N as four upper-case hex digits, then N bytes: u16 N (LE), tx, rx, count
// (N - 5 when at most 253, else 0), and the message from its type byte on. N = message length
// - 7; the time stamp never travels, the receiver stamps the rebuilt message. The replies of
// older heads use the same frame with sync "%".

#include "core/con_msg.h"
#include "links/cut_buffer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <optional>

// Frame status as the links report it.
enum TV4SerError : uint8_t {
    serOK,        // no error
    serBadSync,   // bytes other than one LF before the sync character
    serBadHdr,    // hex digits and binary length disagree, a length no message can have, or a
                  // frame spliced from a cut one and the next
    serTMO        // a frame stayed incomplete too long, or the line went silent
};
const char* V4SerErrorName(int err);   // "OK", "BadSync", "BadHdr", "TMO"; "" outside 0..3

constexpr char V4Sync = '@';
constexpr int V4HeadSize = 5;                        // sync and four digits
constexpr int V4MaxN = ConMsgMaxLength - 7;          // larger N would wrap the message length
constexpr int V4MinRecord = ConMsgHeaderSize - 7;    // u16 N, tx, rx, count, type, seq, node
constexpr int V4CountLimit = 253;

// The whole frame of msg into out (out is emptied first; nothing for an invalid view).
void BuildV4Frame(const TConMsgView& msg, QByteArray& out);
// The same frame added to the end of out, built where it lies; where it starts in out, -1 (out
// untouched) for an invalid view.
qsizetype AppendV4Frame(const TConMsgView& msg, QByteArray& out);

// The message a received record carries, time 0. False (msg untouched) for a record shorter
// than a message header, longer than any message, or whose u16 head is not its length.
bool RebuildV4Message(QByteArrayView record, TConMsg& msg);

// Cuts records out of received bytes. Bytes are appended once per receive event; records are
// cut at a moving offset and the consumed front is dropped once per event (Compact). A frame
// in progress is abandoned when more than 1000 ms pass between receive events inside it.
//
// The frame has no checksum, so a frame cut short and followed at once by a whole one passes
// its header check and would take the next frame's bytes as its own. A record is in doubt when
// sync was lost before it (from the start, after bad bytes, a bad header, a stalled or dropped
// frame) or when it is not followed by the header of a whole frame (other bytes, or nothing yet).
// A record in doubt whose body holds the header of a whole frame is dropped and the search goes
// on at that header; the caller checks such a record's message too (RecordInDoubt) and refuses
// it when it does not check out. Sync is trusted again once a record ends where the next frame
// begins. A record followed by the next frame on a line in sync is never scanned. "@" frames only.
class TV4FrameCutter
{
public:
    using TickSource = std::function<uint32_t()>;   // milliseconds, may wrap
    static constexpr uint32_t FrameGapMs = 1000;

    explicit TV4FrameCutter(char sync = V4Sync, TickSource ticks = {});

    char SyncChar;
    bool UseEventChar = false;   // each frame is followed by one more byte, the event character

    void Append(QByteArrayView bytes) { in.Append(bytes); }
    // The next complete record (the N bytes after the digits). False when none is complete, or
    // while a record in doubt ends in the beginning of a header that the next bytes decide; the
    // view stays valid until the next call of a non-const member.
    bool Next(QByteArrayView& record);
    void Compact() { in.Compact(); }
    // Drops what is buffered; sync is in doubt until a record ends at a frame start.
    void Clear();
    // The line went silent: drops what is buffered; a frame cut short by it counts as a time-out.
    void Silence();
    qsizetype Pending() const { return in.Pending(); }

    // The record last returned by Next came while sync was in doubt.
    bool RecordInDoubt() const { return inDoubt; }
    // The caller dropped the record last returned: sync is in doubt again.
    void RecordDropped();
    // The caller refused the record last returned as spliced: counted, status 2, sync in doubt.
    void RefuseRecord();

    // Statuses 1..3 as they are found; the caller reports the line good again after the event.
    std::function<void(TV4SerError)> OnStatus;
    std::function<void()> OnActivity;   // a frame is arriving

    // Bad input seen: resynchronisations, bad headers, abandoned frames.
    int BadSyncCount = 0;
    int BadHdrCount = 0;
    int TmoCount = 0;
    int SplicedCount = 0;   // records dropped as spliced, here or by the caller

private:
    void status(TV4SerError err);
    // The offset inside the record at body of the first whole frame header, -1 none, -2 when a
    // header near its end runs past the avail bytes readable from body on (wait for more).
    qsizetype frameStartInside(const char* body, qsizetype n, qsizetype avail) const;
    // What follows a record (behind bytes at after): 1 the header of a whole frame, -1 other
    // bytes, 0 nothing yet or the beginning of a header.
    int endOfRecord(const char* after, qsizetype behind) const;

    TCutBuffer in;
    TickSource ticks;
    std::optional<uint32_t> frameSeen;   // tick at which the frame in progress was last incomplete
    bool lost = true;           // sync in doubt
    bool boundaryOpen = false;  // the last record ended the bytes: the next event tells
    bool inDoubt = false;
    int nextN = -1;             // the header at the head was found whole and agreeing, with this N
};
