#pragma once

// Questions the recording stand-ins answer about the messages they kept.

#include "core/con_msg.h"

#include <vector>

namespace TestSupport {

inline int CountOfType(const std::vector<TConMsg>& msgs, uint8_t msgType)
{
    int n = 0;
    for (const TConMsg& m : msgs)
        n += m.MsgType() == msgType;
    return n;
}

inline std::vector<uint8_t> TypesOf(const std::vector<TConMsg>& msgs)
{
    std::vector<uint8_t> t;
    for (const TConMsg& m : msgs)
        t.push_back(m.MsgType());
    return t;
}

// The first 32 bits of each payload (0 where a message is shorter).
inline std::vector<uint32_t> IdsOf(const std::vector<TConMsg>& msgs)
{
    std::vector<uint32_t> ids;
    for (const TConMsg& m : msgs)
        ids.push_back(m.view().u32(ConMsgOffset::Payload));
    return ids;
}

} // namespace TestSupport
