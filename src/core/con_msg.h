#pragma once

// The node message: a 15-byte header and a payload, the same bytes on wires, in files and in
// memory. Layout: 0 u16 Length (whole message), 2 f64 Time, 10 Tx, 11 Rx, 12 MsgType,
// 13 Seq (bit 7 last part, bits 0-6 index; 128 single, 255 abort), 14 Node, 15 payload.

#include "core/byte_order.h"
#include "core/con_defs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int ConMsgHeaderSize = 15;
constexpr int ConMsgMaxLength = 65535;
constexpr uint8_t SeqSingle = 128;
constexpr uint8_t SeqAbort = 255;
constexpr uint8_t SeqLastBit = 0x80;

// Sequence byte: 255 aborts a multi-part transfer whatever its other bits say; otherwise bit 7
// marks the last (or only) part and bits 0-6 give the part index.
constexpr bool SeqIsAbort(uint8_t seq) { return seq == SeqAbort; }
constexpr bool SeqIsLast(uint8_t seq) { return seq != SeqAbort && (seq & SeqLastBit) != 0; }
constexpr int SeqPartIndex(uint8_t seq) { return seq & 0x7F; }

namespace ConMsgOffset {
constexpr int Length = 0, Time = 2, Tx = 10, Rx = 11, MsgType = 12, Seq = 13, Node = 14, Payload = 15;
}

// Read-only view of a message that someone else owns. It is valid only when
// 15 <= Length <= the bytes held; an invalid view reads as Length 0 and every field as 0.
// Every accessor is bounded by Length, so a short payload reads as zeros, never past the end.
class TConMsgView
{
public:
    TConMsgView() = default;
    TConMsgView(const uint8_t* data, size_t held)
    {
        if (data && held >= size_t(ConMsgHeaderSize)) {
            const uint16_t len = LE::get16(data);
            if (len >= ConMsgHeaderSize && len <= held) {
                p = data;
                len_ = len;
            }
        }
    }

    bool valid() const { return p != nullptr; }
    const uint8_t* data() const { return p; }   // Length bytes, or null when invalid

    uint16_t Length() const { return len_; }
    double Time() const { return valid() ? LE::getF64(p + ConMsgOffset::Time) : 0.0; }
    uint8_t Tx() const { return u8(ConMsgOffset::Tx); }
    uint8_t Rx() const { return u8(ConMsgOffset::Rx); }
    uint8_t MsgType() const { return u8(ConMsgOffset::MsgType); }
    uint8_t Seq() const { return u8(ConMsgOffset::Seq); }
    uint8_t Node() const { return u8(ConMsgOffset::Node); }
    int PayloadSize() const { return valid() ? len_ - ConMsgHeaderSize : 0; }

    // Written so that no offset, however large, wraps around.
    bool has(size_t offset, size_t width) const { return offset <= len_ && width <= len_ - offset; }
    uint8_t u8(size_t off) const { return has(off, 1) ? p[off] : 0; }
    uint16_t u16(size_t off) const { return has(off, 2) ? LE::get16(p + off) : 0; }
    uint32_t u32(size_t off) const { return has(off, 4) ? LE::get32(p + off) : 0; }
    int16_t i16(size_t off) const { return int16_t(u16(off)); }
    int32_t i32(size_t off) const { return int32_t(u32(off)); }
    double f64(size_t off) const { return has(off, 8) ? LE::getF64(p + off) : 0.0; }

    // Copies n bytes from off into dst; whatever lies beyond Length is zero-filled.
    // Returns how many bytes really came from the message.
    size_t copyOut(size_t off, void* dst, size_t n) const;

private:
    const uint8_t* p = nullptr;
    uint16_t len_ = 0;
};

// An owned message buffer. Its capacity is at least Length, so its view is always valid
// (a header-sized buffer is kept even for Length 0, which reads as "no message").
class TConMsg
{
public:
    TConMsg() : buf(ConMsgHeaderSize, 0) {}
    explicit TConMsg(uint16_t length) : buf(length < ConMsgHeaderSize ? ConMsgHeaderSize : length, 0)
    {
        setLength(length);
    }
    // Copies a message; an invalid view gives an empty (Length 0) message.
    static TConMsg copyOf(const TConMsgView& v);

    TConMsgView view() const { return TConMsgView(buf.data(), buf.size()); }
    operator TConMsgView() const { return view(); }

    uint8_t* data() { return buf.data(); }
    const uint8_t* data() const { return buf.data(); }
    size_t capacity() const { return buf.size(); }
    // Grows the buffer (zero-filled) so that it holds at least n bytes.
    void reserve(size_t n)
    {
        if (buf.size() < n)
            buf.resize(n, 0);
    }

    uint16_t Length() const { return LE::get16(buf.data()); }
    void setLength(uint16_t n)
    {
        reserve(n);
        LE::put16(buf.data(), n);
    }
    double Time() const { return LE::getF64(buf.data() + ConMsgOffset::Time); }
    void setTime(double t) { LE::putF64(buf.data() + ConMsgOffset::Time, t); }
    uint8_t Tx() const { return buf[ConMsgOffset::Tx]; }
    uint8_t Rx() const { return buf[ConMsgOffset::Rx]; }
    uint8_t MsgType() const { return buf[ConMsgOffset::MsgType]; }
    uint8_t Seq() const { return buf[ConMsgOffset::Seq]; }
    uint8_t Node() const { return buf[ConMsgOffset::Node]; }
    void setTx(uint8_t v) { buf[ConMsgOffset::Tx] = v; }
    void setRx(uint8_t v) { buf[ConMsgOffset::Rx] = v; }
    void setMsgType(uint8_t v) { buf[ConMsgOffset::MsgType] = v; }
    void setSeq(uint8_t v) { buf[ConMsgOffset::Seq] = v; }
    void setNode(uint8_t v) { buf[ConMsgOffset::Node] = v; }

    // Field access inside the buffer (the buffer grows on writes past its end). Reads outside
    // the buffer give 0; writes that would end beyond the largest message (65 535 bytes) are
    // dropped, so a bad offset can neither wrap around nor grow the buffer without bound.
    uint8_t u8(size_t off) const { return inBuf(off, 1) ? buf[off] : 0; }
    uint16_t u16(size_t off) const { return inBuf(off, 2) ? LE::get16(buf.data() + off) : 0; }
    uint32_t u32(size_t off) const { return inBuf(off, 4) ? LE::get32(buf.data() + off) : 0; }
    void setU8(size_t off, uint8_t v) { if (grow(off, 1)) buf[off] = v; }
    void setU16(size_t off, uint16_t v) { if (grow(off, 2)) LE::put16(buf.data() + off, v); }
    void setU32(size_t off, uint32_t v) { if (grow(off, 4)) LE::put32(buf.data() + off, v); }
    void setF64(size_t off, double v) { if (grow(off, 8)) LE::putF64(buf.data() + off, v); }
    void setBytes(size_t off, const void* src, size_t n);

private:
    bool inBuf(size_t off, size_t n) const { return off <= buf.size() && n <= buf.size() - off; }
    bool grow(size_t off, size_t n)
    {
        if (off > size_t(ConMsgMaxLength) || n > size_t(ConMsgMaxLength) - off)
            return false;
        reserve(off + n);
        return true;
    }

    std::vector<uint8_t> buf;
};

// Callback with the message's sender; the message is only lent for the call.
class TConNode;
using TConMsgEvent = std::function<void(TConNode* Sender, const TConMsgView& Msg)>;

// Header-writing rules for a node object whose number is node.
// InitMsgHeader: Length := len, Time := 0, Tx := 255, Rx := node.
void InitMsgHeader(TConMsg& msg, uint16_t len, TNodes node);
// SetMsgType writes type, 128 (single part) and node from p on (normally the byte at 12).
void SetMsgType(uint8_t* p, uint8_t msgType, TNodes node);
inline void SetMsgType(TConMsg& msg, uint8_t msgType, TNodes node)
{
    SetMsgType(msg.data() + ConMsgOffset::MsgType, msgType, node);
}
