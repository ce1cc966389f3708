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

} // namespace

const char* V4SerErrorName(int err)
{
    static const char* const names[] = {"OK", "BadSync", "BadHdr", "TMO"};
    return err >= 0 && err <= 3 ? names[err] : "";
}

void BuildV4Frame(const TConMsgView& msg, QByteArray& out)
{
    out.resize(0);
    if (!msg.valid())
        return;
    const int S = msg.Length();
    const int N = S - 7;
    const int L = S - ConMsgOffset::MsgType;
    out.resize(N + V4HeadSize);
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = uint8_t(V4Sync);
    putHex4(out.data() + 1, uint16_t(N));
    LE::put16(p + 5, uint16_t(N));
    p[7] = msg.Tx();
    p[8] = msg.Rx();
    p[9] = uint8_t(L <= V4CountLimit ? L : 0);
    std::memcpy(p + 10, msg.data() + ConMsgOffset::MsgType, size_t(L));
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
}

void TV4FrameCutter::Silence()
{
    if (frameSeen)
        ++TmoCount;
    Clear();
}

void TV4FrameCutter::status(TV4SerError err)
{
    if (OnStatus)
        OnStatus(err);
}

bool TV4FrameCutter::Next(QByteArrayView& record)
{
    for (;;) {
        const qsizetype avail = in.Pending();
        if (avail <= 0)
            return false;
        const char* base = in.Head();
        const auto* hit = static_cast<const char*>(std::memchr(base, SyncChar, size_t(avail)));
        if (!hit) {
            // Nothing to synchronise on: the bytes go. A lone LF is a frame's harmless lead-in.
            if (!(avail == 1 && base[0] == '\n'))
                ++BadSyncCount;
            Clear();
            return false;
        }
        const qsizetype skip = hit - base;
        if (skip > 0) {
            in.Skip(skip);
            if (!(skip == 1 && base[0] == '\n')) {
                ++BadSyncCount;
                qCDebug(lcLinks, "V4SerialComms : Bad Match, Match Found at %d", int(skip + 1));
                status(serBadSync);
            }
        }
        if (in.Pending() < 7)
            return false;

        const auto* p = reinterpret_cast<const uint8_t*>(in.Head());
        const uint16_t N = LE::get16(p + 5);
        char digits[4];
        putHex4(digits, N);
        if (N > V4MaxN || std::memcmp(digits, p + 1, 4) != 0) {
            in.Skip(1);   // the sync character alone; the search goes on behind it
            ++BadHdrCount;
            frameSeen.reset();
            status(serBadHdr);
            continue;
        }

        const uint32_t now = ticks();
        if (!frameSeen)
            frameSeen = now;
        const qsizetype need = qsizetype(N) + V4HeadSize + (UseEventChar ? 1 : 0);
        if (in.Pending() >= need) {
            record = QByteArrayView(in.Head() + V4HeadSize, N);
            in.Skip(need);
            frameSeen.reset();
            return true;
        }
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
        frameSeen.reset();
        qCDebug(lcLinks, "V4SerialComms : TMO Error Incomplete Msg Need %d", int(need));
        status(serTMO);
    }
}
