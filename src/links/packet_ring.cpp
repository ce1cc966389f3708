#include "links/packet_ring.h"

#include <algorithm>
#include <cstring>

PacketRing::PacketRing() : buf(size_t(Capacity), 0) {}

int PacketRing::Feed(const char* data, int n)
{
    n = std::clamp(n, 0, Free());
    const int first = std::min(n, Capacity - in);
    std::memcpy(buf.data() + in, data, size_t(first));
    std::memcpy(buf.data(), data + first, size_t(n - first));
    in = (in + n) % Capacity;
    count += n;
    return n;
}

char PacketRing::Peek()
{
    while (reason == TCloseReason::None) {
        if (ready)
            return char(at(0));
        int skipped = 0;
        while (count > 0 && at(0) != MessageSync && at(0) != CommandSync) {
            drop(1);
            ++skipped;
        }
        if (skipped) {
            trace(QStringLiteral("Junked %1 Chars").arg(skipped));
            if (!junked(skipped))
                return 0;
        }
        if (count < 7)
            return 0;
        char digits[4];
        for (int i = 0; i < 4; ++i)
            digits[i] = char(at(1 + i));
        const uint16_t len = uint16_t(at(5) | (at(6) << 8));
        if (HeaderDigits(len) != QByteArray(digits, 4)) {
            trace(QStringLiteral("Bad Hdr Hex=[%1] Bin=[%2], RXC=%3")
                      .arg(QString::fromLatin1(QByteArray(digits, 4).toPercentEncoding()))
                      .arg(len)
                      .arg(count));
            drop(1);
            if (!junked(1))
                return 0;
            continue;
        }
        const char sync = char(at(0));
        if (len < MinPacket)
            close(TCloseReason::ShortPacket, QStringLiteral("short packet, length %1").arg(len));
        else if (sync == MessageSync && len < MinMessage)
            close(TCloseReason::ShortMessage, QStringLiteral("short message, length %1").arg(len));
        else if (sync == CommandSync && len > MaxCommand)
            close(TCloseReason::HugeCommand, QStringLiteral("command length %1 over %2").arg(len).arg(MaxCommand));
        if (reason != TCloseReason::None || count < len + HeaderSize)
            return 0;
        if (sync == MessageSync && !AcceptMessages) {
            trace(QStringLiteral("Message packet dropped, length %1").arg(len));
            drop(len + HeaderSize);
            junk = 0;
            ++frames;
            continue;
        }
        ready = len;
        return sync;
    }
    return 0;
}

QByteArray PacketRing::Take()
{
    if (!ready && !Peek())
        return {};
    QByteArray packet(ready, Qt::Uninitialized);
    const int start = (out + HeaderSize) % Capacity;
    const int first = std::min(ready, Capacity - start);
    std::memcpy(packet.data(), buf.data() + start, size_t(first));
    std::memcpy(packet.data() + first, buf.data(), size_t(ready - first));
    drop(ready + HeaderSize);
    ready = 0;
    junk = 0;
    ++frames;
    return packet;
}

void PacketRing::Clear()
{
    in = out = count = junk = ready = 0;
    reason = TCloseReason::None;
    reasonText.clear();
}

QByteArray PacketRing::Frame(char Sync, const QByteArray& Packet)
{
    const uint16_t len = Packet.size() >= 2 ? uint16_t(uint8_t(Packet[0]) | (uint8_t(Packet[1]) << 8)) : 0;
    QByteArray f;
    f.reserve(HeaderSize + Packet.size());
    f.append(Sync).append(HeaderDigits(len)).append(Packet);
    return f;
}

QByteArray PacketRing::HeaderDigits(uint16_t Length)
{
    static const char hex[] = "0123456789ABCDEF";
    const char d[4] = {hex[(Length >> 12) & 15], hex[(Length >> 8) & 15], hex[(Length >> 4) & 15], hex[Length & 15]};
    return QByteArray(d, 4);
}

void PacketRing::drop(int n)
{
    n = std::min(n, count);
    out = (out + n) % Capacity;
    count -= n;
}

void PacketRing::trace(const QString& s) const
{
    if (OnTrace)
        OnTrace(s);
}

bool PacketRing::junked(int n)
{
    junk += n;
    if (junk <= MaxJunk)
        return true;
    close(TCloseReason::Garbage, QStringLiteral("garbage, %1 bytes skipped without a good frame").arg(junk));
    return false;
}

void PacketRing::close(TCloseReason r, const QString& text)
{
    reason = r;
    reasonText = text;
}
