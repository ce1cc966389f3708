#pragma once

// A node object for tests: registers on any node number with any priority, keeps a copy of
// every message delivered to it and records each call the exchange makes on it. onWrite runs
// after the message is recorded, so it may send from inside the delivery.

#include "core/con_node.h"
#include "core/node_records.h"
#include "support/msg_list.h"

#include <QString>

#include <functional>
#include <vector>

namespace TestSupport {

class TRecordingNode : public TConNode
{
public:
    explicit TRecordingNode(TNodes nd = 0, TPriority prio = 0, QObject* owner = nullptr) : TConNode(owner)
    {
        SetNode(nd);
        Priority = prio;
    }
    explicit TRecordingNode(const QString& name, TNodes nd = 0, TPriority prio = 0, QObject* owner = nullptr)
        : TRecordingNode(nd, prio, owner)
    {
        setObjectName(name);
    }
    ~TRecordingNode() override { SetActive(false); }

    void SetActive(bool Value) override
    {
        Ready = ready;
        TConNode::SetActive(Value);
    }
    void Write(const TConMsgView& Msg) override
    {
        messages.push_back(TConMsg::copyOf(Msg));
        if (onWrite)
            onWrite(this, Msg);
        TConNode::Write(Msg);
    }
    void ConnectedState(bool Connected) override
    {
        connectedCalls.push_back(Connected);
        TConNode::ConnectedState(Connected);
    }
    void ConNodeListChanged(TNodes nd) override
    {
        listChanges.push_back(nd);
        if (onListChanged)
            onListChanged(this, nd);
        TConNode::ConNodeListChanged(nd);
    }
    void Invalidate(TNodes nd) override { invalidated.push_back(nd); }
    void ActivitySeen() override { ++activitySeen; }
    void TimerTick(QObject*) override { ++ticks; }
    void GetParamsRec(TNodeParamsRec& Rec) override { Rec = params; }
    void GetVersionRec(TNodeVersionRec& Rec) override { Rec = version; }
    bool IsHead() const override { return head; }
    bool IsClientSocket() const override { return socket; }

    // What was delivered, oldest first.
    const std::vector<TConMsg>& Messages() const { return messages; }
    int Count(uint8_t msgType) const { return CountOfType(messages, msgType); }
    std::vector<uint8_t> Types() const { return TypesOf(messages); }
    std::vector<uint32_t> Ids() const { return IdsOf(messages); }   // first 32 payload bits each
    // The latest message of a type; nullptr when none came.
    const TConMsg* Last(uint8_t msgType) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->MsgType() == msgType)
                return &*it;
        return nullptr;
    }
    void Clear() { messages.clear(); }

    // What the node reports of itself.
    bool ready = true;   // fit to register
    bool head = false;
    bool socket = false;
    TNodeParamsRec params;
    TNodeVersionRec version;

    // The other calls, in order.
    std::vector<bool> connectedCalls;
    std::vector<TNodes> listChanges;
    std::vector<TNodes> invalidated;
    int activitySeen = 0;
    int ticks = 0;

    std::function<void(TRecordingNode*, const TConMsgView&)> onWrite;
    std::function<void(TRecordingNode*, TNodes)> onListChanged;

private:
    std::vector<TConMsg> messages;
};

} // namespace TestSupport
