#include "links/v3_protocol.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cstring>

namespace V3 {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

QByteArray block(uint8_t addr, int size)
{
    QByteArray b(size, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    LE::put16(p, uint16_t(size));
    p[2] = 1;
    p[3] = addr;
    p[4] = 1;
    return b;
}

uint8_t* bytes(QByteArray& b)
{
    return reinterpret_cast<uint8_t*>(b.data());
}

uint8_t byteAt(QByteArrayView v, qsizetype i)
{
    return i < v.size() ? uint8_t(v[i]) : 0;
}

} // namespace

QByteArray CommandBlock(uint8_t addr, uint8_t code)
{
    QByteArray b = block(addr, 6);
    b[5] = char(code);
    return b;
}

QByteArray GetDataBlock(uint8_t addr, uint32_t value)
{
    QByteArray b = block(addr, 10);
    b[5] = char(cmGetData);
    LE::put32(bytes(b) + 6, value);
    return b;
}

QByteArray HeadCommandBlock(uint8_t addr, QByteArrayView cmd)
{
    QByteArray b = block(addr, int(5 + cmd.size()));
    std::memcpy(b.data() + 5, cmd.data(), size_t(cmd.size()));
    return b;
}

QByteArray CommandLine(QByteArrayView blk)
{
    QByteArray line(1 + 2 * blk.size() + 1, '\0');
    line[0] = '*';
    for (qsizetype i = 0; i < blk.size(); ++i) {
        const auto v = uint8_t(blk[i]);
        line[1 + 2 * i] = HexDigits[v >> 4];
        line[2 + 2 * i] = HexDigits[v & 15];
    }
    line[line.size() - 1] = '\n';
    return line;
}

QByteArray ParamsRecord(const TConMsgView& m)
{
    // 116 bytes from the sub-command on, then the words at 131 and 133: one run from byte 15.
    QByteArray r(ParamsRecordSize, '\0');
    m.copyOut(ConMsgOffset::Payload, r.data(), size_t(ParamsRecordSize));
    r[0] = char(cmParams);
    return r;
}

QByteArray GainBlock(const TConMsgView& m)
{
    QByteArray g(GainBlockSize, '\0');
    m.copyOut(ConMsgOffset::Payload, g.data(), size_t(GainBlockSize));
    return g;
}

QByteArray GainFromChannelBlock(const TConMsgView& m, QByteArrayView params)
{
    // The message carries channel block bytes 51.. from byte 16: per-channel bytes at 51 and
    // 53 (16 and 18), the word at 55 (20) and the dword at 59 (24).
    QByteArray g(GainBlockSize, '\0');
    uint8_t* p = bytes(g);
    p[0] = cmGain;
    const int c = (byteAt(params, 1) >> 7) & 1;   // the second channel is selected
    p[1] = m.u8(size_t(16 + c));
    p[2] = m.u8(size_t(18 + c));
    if (byteAt(params, 3) == 5) {
        p[3] = m.u8(size_t(20 + c));
        p[4] = m.u8(size_t(22 + c));
    } else {
        LE::put16(p + 3, m.u16(20));
    }
    LE::put32(p + 5, m.u32(24));
    return g;
}

QByteArray AuxBlock(const TConMsgView& m)
{
    QByteArray a(AuxBlockSize, '\0');
    a[0] = char(cmAux);
    m.copyOut(ConMsgOffset::Payload, a.data() + 1, size_t(AuxBlockSize - 1));
    const int text = std::min(AuxCommandSize(m) - 3, AuxTextMax);
    LE::put16(bytes(a) + 1, uint16_t(text));   // the length the command really carries
    return a;
}

int AuxCommandSize(const TConMsgView& m)
{
    const int present = std::max(0, int(m.Length()) - 17);
    return 3 + std::min(int(m.u16(ConMsgOffset::Payload)), present);
}

bool ParseReply(QByteArrayView record, Reply& out)
{
    if (record.size() < ReplyHeadSize || record.size() > MaxReply)
        return false;
    out.Addr = uint8_t(record[3]);
    out.Type = uint8_t(record[5]);
    out.Data = record.sliced(ReplyHeadSize);
    return true;
}

namespace {

TConMsg posted(uint16_t len, uint8_t type, uint8_t addr)
{
    TConMsg m(len);
    m.setTx(addr);
    m.setRx(255);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(addr);
    return m;
}

// Up to n reply bytes into the payload; what the reply lacks stays zero.
void fill(TConMsg& m, QByteArrayView data, qsizetype n)
{
    m.setBytes(ConMsgOffset::Payload, data.data(), size_t(std::min(n, data.size())));
}

} // namespace

TConMsg ReplyMessage(const Reply& r, int txf, int slope)
{
    switch (r.Type) {
    case rtData: {
        const qsizetype word = r.Data.size() >= 2 ? LE::get16(reinterpret_cast<const uint8_t*>(r.Data.data()))
                                                  : byteAt(r.Data, 0);
        const auto len = uint16_t(std::min<qsizetype>(ConMsgHeaderSize + word, ConMsgMaxLength));
        TConMsg m = posted(len, mtHeadData, r.Addr);
        fill(m, r.Data, len - ConMsgHeaderSize);
        return m;
    }
    case rtVersion: {
        TConMsg m = posted(26, mtVersionData, r.Addr);
        fill(m, r.Data, 11);
        return m;
    }
    case rtBBUser: {
        TConMsg m = posted(265, mtBBUserData, r.Addr);
        fill(m, r.Data, 250);
        PatchBoardUser(m.data() + ConMsgOffset::Payload, txf, slope);
        return m;
    }
    case rtAux: {
        TConMsg m = posted(133, mtAuxData, r.Addr);
        fill(m, r.Data, 104);
        return m;
    }
    default:
        return TConMsg();
    }
}

TConMsg AliveMessage(uint8_t addr, uint8_t flags)
{
    TConMsg m = posted(23, mtAlive, addr);
    m.setU8(ConMsgOffset::Payload + 7, flags);
    return m;
}

void PatchBoardUser(uint8_t* p, int txf, int slope)
{
    if (LE::get16(p + 88) != 0)
        return;
    std::memset(p + 82, 0, 6);
    for (int at : {88, 90, 92, 94})
        LE::put16(p + at, uint16_t(txf));
    for (int at : {96, 98})
        LE::put16(p + at, uint16_t(slope));
    std::memset(p + 100, 0, 78);
}

} // namespace V3
