#pragma once

// Stands in for the logger attached to an exchange: keeps a copy of every message and record
// the exchange hands it. Whether it logs or replays is set by the test.

#include "core/con_msg.h"
#include "core/logger_link.h"
#include "core/node_records.h"
#include "support/msg_list.h"

#include <vector>

namespace TestSupport {

class TRecordingLogger : public TLoggerLink
{
public:
    bool IsLogging() const override { return logging; }
    bool IsReplaying() const override { return replaying; }
    void LogMsg(const TConMsgView& Msg) override { logged.push_back(TConMsg::copyOf(Msg)); }
    void StoreParamsRec(const TNodeParamsRec& Rec) override { params.push_back(Rec); }
    void StoreVersionRec(const TNodeVersionRec& Rec) override { versions.push_back(Rec); }

    void Clear()   // what a long run of inputs would otherwise pile up
    {
        logged.clear();
        params.clear();
        versions.clear();
    }
    int Count(uint8_t msgType) const { return CountOfType(logged, msgType); }
    std::vector<uint32_t> Ids() const { return IdsOf(logged); }   // first 32 payload bits each

    bool logging = false;
    bool replaying = false;
    std::vector<TConMsg> logged;
    std::vector<TNodeParamsRec> params;
    std::vector<TNodeVersionRec> versions;
};

} // namespace TestSupport
