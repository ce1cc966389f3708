#pragma once

// Recording node objects, a logger stand-in and messages for the exchange tests.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QString>
#include <vector>

namespace NodeFixture {

using TestSupport::TRecordingLogger;
using TestSupport::TRecordingNode;

// A 19-byte message whose payload is the 32-bit id.
inline TConMsg makeMsg(uint32_t id, TNodes tx = 1, uint8_t type = mtHeadData)
{
    TConMsg m(19);
    m.setTx(tx);
    m.setRx(255);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setU32(ConMsgOffset::Payload, id);
    return m;
}

inline std::vector<QString> order(const TBasicConExchange& ex, TNodes nd)
{
    std::vector<QString> names;
    if (const TConNodeList* l = ex.GetNodeList(nd))
        for (int i = 0; i < l->Count(); ++i)
            names.push_back(l->Items(i)->objectName());
    return names;
}

} // namespace NodeFixture
