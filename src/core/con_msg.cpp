/*
 * Out-of-line members of the message classes and the helpers that fill a message's header fields
 * (Length, Time, Tx, Rx, type, sequence and node).
 */
#include "core/con_msg.h"

#include <algorithm>

size_t TConMsgView::copyOut(size_t off, void* dst, size_t n) const
{
    auto* out = static_cast<uint8_t*>(dst);
    // With len_ 20, off 18 and n 4, avail is 2, so two bytes are copied and two are zeroed. An
    // invalid view has len_ 0, so it copies nothing.
    const size_t avail = off < len_ ? std::min<size_t>(n, len_ - off) : 0;
    if (avail)
        std::memcpy(out, p + off, avail);
    if (avail < n)
        std::memset(out + avail, 0, n - avail);
    return avail;
}

TConMsg TConMsg::copyOf(const TConMsgView& v)
{
    TConMsg m;   // Length 0
    if (v.valid())
        m.buf.assign(v.data(), v.data() + v.Length());
    return m;
}

void TConMsg::setBytes(size_t off, const void* src, size_t n)
{
    if (!grow(off, n))
        return;
    if (n)
        std::memcpy(buf.data() + off, src, n);
}

void InitMsgHeader(TConMsg& msg, uint16_t len, TNodes node)
{
    msg.setLength(len);
    msg.setTime(0.0);
    msg.setTx(NodeConsole);
    msg.setRx(node);
}

void SetMsgType(uint8_t* p, uint8_t msgType, TNodes node)
{
    p[0] = msgType;
    p[1] = SeqSingle;
    p[2] = node;
}
