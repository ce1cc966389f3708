#pragma once

// Small node objects and a logger stand-in for the exchange tests.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "core/logger_link.h"
#include "core/node_records.h"

#include <QString>
#include <functional>
#include <vector>

namespace NodeFixture {

// A node object that is always fit to run and records what reaches it.
class TestNode : public TConNode
{
public:
    explicit TestNode(const QString& name, TNodes nd = 0, TPriority prio = 0, QObject* owner = nullptr)
        : TConNode(owner)
    {
        setObjectName(name);
        SetNode(nd);
        Priority = prio;
    }
    ~TestNode() override { SetActive(false); }

    void SetActive(bool Value) override
    {
        Ready = ready;
        TConNode::SetActive(Value);
    }
    void Write(const TConMsgView& Msg) override
    {
        writes.push_back(Msg.u32(ConMsgOffset::Payload));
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

    bool ready = true;
    bool head = false;
    bool socket = false;
    TNodeParamsRec params;
    TNodeVersionRec version;
    std::vector<uint32_t> writes;   // the payload's first 32 bits of each message
    std::vector<bool> connectedCalls;
    std::vector<TNodes> listChanges;
    std::vector<TNodes> invalidated;
    int activitySeen = 0;
    int ticks = 0;
    std::function<void(TestNode*, const TConMsgView&)> onWrite;
    std::function<void(TestNode*, TNodes)> onListChanged;
};

// Stands in for the logger: records what the exchange hands it.
class RecordingLogger : public TLoggerLink
{
public:
    bool IsLogging() const override { return logging; }
    bool IsReplaying() const override { return replaying; }
    void LogMsg(const TConMsgView& Msg) override { logged.push_back(Msg.u32(ConMsgOffset::Payload)); }
    void StoreParamsRec(const TNodeParamsRec& Rec) override { paramsStored.push_back(Rec); }
    void StoreVersionRec(const TNodeVersionRec& Rec) override { versionsStored.push_back(Rec); }

    bool logging = false;
    bool replaying = false;
    std::vector<uint32_t> logged;
    std::vector<TNodeParamsRec> paramsStored;
    std::vector<TNodeVersionRec> versionsStored;
};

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
