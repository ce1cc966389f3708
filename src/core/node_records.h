#pragma once

// The per-node records that node objects hand to the logger: the last version message and the
// last user-configuration message of a node, each kept whole (header and payload) in a fixed
// number of bytes. Length 0 means "none".

#include "core/con_msg.h"

#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
struct TFixedMsgRec
{
    static constexpr size_t Size = N;
    std::array<uint8_t, N> bytes{};

    uint16_t Length() const { return LE::get16(bytes.data()); }
    uint8_t Tx() const { return bytes[ConMsgOffset::Tx]; }
    uint8_t MsgType() const { return bytes[ConMsgOffset::MsgType]; }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    // Valid only when 15 <= Length <= N.
    TConMsgView view() const { return TConMsgView(bytes.data(), N); }
    void Clear() { bytes.fill(0); }

    // Keeps the first N bytes of msg (rest zero). A longer message is cut to N bytes and its
    // Length says N, so the record never claims bytes it does not hold; an invalid view clears.
    void Assign(const TConMsgView& msg)
    {
        Clear();
        if (!msg.valid())
            return;
        const size_t n = msg.copyOut(0, bytes.data(), N);
        LE::put16(bytes.data(), uint16_t(n));
    }
};

// 15-byte header + 250-byte TUserCfg.
struct TNodeParamsRec : TFixedMsgRec<265> {};
// 15-byte header + 11-byte TVersionInfo.
struct TNodeVersionRec : TFixedMsgRec<26> {};
