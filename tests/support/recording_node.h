#pragma once

// A node object for tests: registers on any node number with any priority, keeps a copy of
// every message delivered to it, and can react to each one (onWrite runs before the record
// is complete for the next message, so it may send from inside the delivery).

#include "core/con_node.h"

#include <functional>
#include <vector>

namespace TestSupport {

class TRecordingNode : public TConNode
{
public:
    explicit TRecordingNode(TNodes nd, TPriority prio = 0, QObject* owner = nullptr) : TConNode(owner)
    {
        SetNode(nd);
        Priority = prio;
    }
    ~TRecordingNode() override { SetActive(false); }

    void SetActive(bool Value) override
    {
        Ready = true;
        TConNode::SetActive(Value);
    }
    void Write(const TConMsgView& Msg) override
    {
        messages.push_back(TConMsg::copyOf(Msg));
        if (onWrite)
            onWrite(this, Msg);
        TConNode::Write(Msg);
    }

    const std::vector<TConMsg>& Messages() const { return messages; }
    int Count(uint8_t msgType) const
    {
        int n = 0;
        for (const TConMsg& m : messages)
            n += m.MsgType() == msgType;
        return n;
    }
    std::vector<uint8_t> Types() const
    {
        std::vector<uint8_t> t;
        for (const TConMsg& m : messages)
            t.push_back(m.MsgType());
        return t;
    }
    void Clear() { messages.clear(); }

    std::function<void(TRecordingNode*, const TConMsgView&)> onWrite;

private:
    std::vector<TConMsg> messages;
};

} // namespace TestSupport
