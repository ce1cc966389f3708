#include "links/v4_frame.h"

#include "core/byte_order.h"
#include "core/time_now.h"
#include "links/links_log.h"

#include <cstring>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void putHex4(char* p, uint16_t n)
{
    p[0] = HexDigits[(n >> 12) & 15];
    p[1] = HexDigits[(n >> 8) & 15];
    p[2] = HexDigits[(n >> 4) & 15];
    p[3] = HexDigits[n & 15];
}

bool upperHex(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'A' && p[i] <= 'F')))
            return false;
    return true;
}

// The sync character is at p and 7 bytes are readable: the four digits spell the binary word in
// upper-case hex and it is a length a frame may have.
bool headerAgrees(const char* p, uint16_t& n)
{
    n = LE::get16(reinterpret_cast<const uint8_t*>(p) + 5);
    char digits[4];
    putHex4(digits, n);
    return n <= V4MaxN && std::memcmp(digits, p + 1, 4) == 0;
}

} // namespace

const char* V4SerErrorName(int err)
{
    static const char* const names[] = {"OK", "BadSync", "BadHdr", "TMO"};
    return err >= 0 && err <= 3 ? names[err] : "";
}

void BuildV4Frame(const TConMsgView& msg, QByteArray& out)
{
    out.resize(0);
    AppendV4Frame(msg, out);
}

qsizetype AppendV4Frame(const TConMsgView& msg, QByteArray& out)
{
    if (!msg.valid())
        return -1;
    const int S = msg.Length();
    const int N = S - 7;
    const int L = S - ConMsgOffset::MsgType;
    const qsizetype at = out.size();
    out.resize(at + N + V4HeadSize);
    auto* p = reinterpret_cast<uint8_t*>(out.data() + at);
    p[0] = uint8_t(V4Sync);
    putHex4(out.data() + at + 1, uint16_t(N));
    LE::put16(p + 5, uint16_t(N));
    p[7] = msg.Tx();
    p[8] = msg.Rx();
    p[9] = uint8_t(L <= V4CountLimit ? L : 0);
    std::memcpy(p + 10, msg.data() + ConMsgOffset::MsgType, size_t(L));
    return at;
}

bool RebuildV4Message(QByteArrayView record, TConMsg& msg)
{
    const qsizetype L = record.size();
    const auto* r = reinterpret_cast<const uint8_t*>(record.data());
    if (L < V4MinRecord || L > V4MaxN || LE::get16(r) != L)
        return false;
    // The buffer is reused: what it held beyond the new length reads as 0, as in a fresh one.
    const size_t len = size_t(L + 7);
    msg.setLength(uint16_t(len));
    msg.setTime(0.0);
    msg.setTx(r[2]);
    msg.setRx(r[3]);
    std::memcpy(msg.data() + ConMsgOffset::MsgType, r + 5, size_t(L - 5));
    if (msg.capacity() > len)
        std::memset(msg.data() + len, 0, msg.capacity() - len);
    return true;
}

TV4FrameCutter::TV4FrameCutter(char sync, TickSource ticks)
    : SyncChar(sync), ticks(ticks ? std::move(ticks) : TickSource(&TTimeNow::SystemTickCount))
{
}

void TV4FrameCutter::Clear()
{
    in.Clear();
    frameSeen.reset();
    lost = true;
    boundaryOpen = false;
    nextN = -1;
}

void TV4FrameCutter::Silence()
{
    if (frameSeen)
        ++TmoCount;
    Clear();
}

void TV4FrameCutter::RecordDropped()
{
    lost = true;
    boundaryOpen = false;
}

void TV4FrameCutter::RefuseRecord()
{
    ++SplicedCount;
    RecordDropped();
    status(serBadHdr);
}

void TV4FrameCutter::status(TV4SerError err)
{
    if (OnStatus)
        OnStatus(err);
}

qsizetype TV4FrameCutter::frameStartInside(const char* body, qsizetype n, qsizetype avail) const
{
    for (qsizetype i = 0; i < n;) {
        const auto* hit = static_cast<const char*>(std::memchr(body + i, SyncChar, size_t(n - i)));
        if (!hit)
            return -1;
        const qsizetype at = hit - body;
        if (avail - at >= 7) {
            uint16_t len = 0;
            if (headerAgrees(hit, len))
                return at;
        } else if (avail - at >= 2 && upperHex(hit + 1, std::min<qsizetype>(avail - at - 1, 4))) {
            return -2;   // a header that runs past what has come: judged with the next bytes
        }
        i = at + 1;
    }
    return -1;
}

int TV4FrameCutter::endOfRecord(const char* after, qsizetype behind) const
{
    if (behind > 0 && after[0] == '\n') {   // a frame's harmless lead-in
        ++after;
        --behind;
    }
    if (behind <= 0)
        return 0;
    if (after[0] != SyncChar)
        return -1;
    if (behind >= 7) {
        uint16_t n = 0;
        return headerAgrees(after, n) ? 1 : -1;
    }
    return upperHex(after + 1, std::min<qsizetype>(behind - 1, 4)) ? 0 : -1;
}

bool TV4FrameCutter::Next(QByteArrayView& record)
{
    inDoubt = false;
    for (;;) {
        const qsizetype avail = in.Pending();
        if (avail <= 0)
            return false;
        const char* base = in.Head();
        const auto* hit = static_cast<const char*>(std::memchr(base, SyncChar, size_t(avail)));
        if (!hit) {
            // Nothing to synchronise on: the bytes go. A lone LF is a frame's harmless lead-in.
            if (avail == 1 && base[0] == '\n') {
                in.Clear();
                nextN = -1;
                return false;
            }
            ++BadSyncCount;
            Clear();
            return false;
        }
        const qsizetype skip = hit - base;
        const bool leadIn = skip == 0 || (skip == 1 && base[0] == '\n');
        if (boundaryOpen) {
            boundaryOpen = false;
            if (leadIn)
                lost = false;   // the last record ended where this frame begins
        }
        if (skip > 0) {
            in.Skip(skip);
            if (!leadIn) {
                ++BadSyncCount;
                lost = true;
                qCDebug(lcLinks, "V4SerialComms : Bad Match, Match Found at %d", int(skip + 1));
                status(serBadSync);
            }
        }
        if (in.Pending() < 7)
            return false;

        uint16_t N = 0;
        const bool known = skip == 0 && nextN >= 0;   // checked already behind the last record
        if (known)
            N = uint16_t(nextN);
        nextN = -1;
        if (!known && !headerAgrees(in.Head(), N)) {
            in.Skip(1);   // the sync character alone; the search goes on behind it
            ++BadHdrCount;
            frameSeen.reset();
            lost = true;
            status(serBadHdr);
            continue;
        }

        const qsizetype need = qsizetype(N) + V4HeadSize + (UseEventChar ? 1 : 0);
        if (in.Pending() >= need) {
            const char* body = in.Head() + V4HeadSize;
            // Where the record ends: at the header of a whole frame (1), in other bytes (-1), or
            // at the end of what has come so far, maybe inside a header (0: the next event tells).
            // Only a record that ends at a whole header on a line in sync goes unchecked.
            const char* after = in.Head() + need;
            const int end = endOfRecord(after, in.Pending() - need);
            // Replies of older heads ("%") answer one command at a time: holding one back for
            // bytes that may not come would stall the link, so they are taken as before.
            const bool doubt = (lost || end <= 0) && SyncChar == V4Sync;
            if (doubt) {
                const qsizetype at = frameStartInside(body, N, in.Pending() - V4HeadSize);
                if (at == -2) {
                    if (!frameSeen)
                        frameSeen = ticks();
                    return false;
                }
                if (at >= 0) {
                    // A cut frame with the next one inside: the search goes on at that one.
                    in.Skip(V4HeadSize + at);
                    ++SplicedCount;
                    lost = true;
                    frameSeen.reset();
                    qCDebug(lcLinks, "V4SerialComms : Spliced frame dropped, a frame starts at %d", int(at));
                    status(serBadHdr);
                    continue;
                }
            }
            record = QByteArrayView(body, N);
            in.Skip(need);
            frameSeen.reset();
            inDoubt = doubt;
            if (end > 0 && after[0] == SyncChar)
                nextN = LE::get16(reinterpret_cast<const uint8_t*>(after) + 5);
            if (end > 0)
                lost = false;
            else if (end < 0)
                lost = true;
            else
                boundaryOpen = true;
            return true;
        }
        // The clock is read only for a frame still coming: whole frames need no time.
        const uint32_t now = ticks();
        if (!frameSeen)
            frameSeen = now;
        const uint32_t elapsed = now - *frameSeen;
        frameSeen = now;
        if (elapsed <= FrameGapMs) {
            if (OnActivity)
                OnActivity();
            return false;
        }
        // Stalled: give the frame up and look for a later one in what is already here, so a
        // complete frame behind it is not left to the silence time-out.
        in.Skip(1);
        ++TmoCount;
        lost = true;
        frameSeen.reset();
        qCDebug(lcLinks, "V4SerialComms : TMO Error Incomplete Msg Need %d", int(need));
        status(serTMO);
    }
}
