#include "sim/sim_head_node.h"

#include "core/con_exchange.h"
#include "core/time_now.h"

#include <QMetaObject>

TSimHeadNode::TSimHeadNode(TNodes headNode, QObject* owner) : TConNode(owner), head(headNode)
{
    SetNode(NodeConsole);
    Priority = 128;
}

TSimHeadNode::~TSimHeadNode()
{
    SetActive(false);
}

void TSimHeadNode::SetActive(bool Value)
{
    Ready = true;
    TConNode::SetActive(Value);
}

void TSimHeadNode::Write(const TConMsgView& Msg)
{
    if (Msg.valid() && Msg.Rx() == head.Node()) {
        head.receive(Msg);
        answer();
    }
    TConNode::Write(Msg);
}

void TSimHeadNode::tick()
{
    head.tick();
    answer();
}

void TSimHeadNode::answer()
{
    if (Synchronous)
        deliver();
    else
        schedule();
}

void TSimHeadNode::schedule()
{
    if (posted || !head.HasOutput())
        return;
    posted = true;
    QMetaObject::invokeMethod(this, [this] { posted = false; deliverQueued(); }, Qt::QueuedConnection);
}

// What the head wrote before this turn goes out now; what it writes meanwhile waits for the
// next turn, so a request-answer loop never holds the event loop.
void TSimHeadNode::deliverQueued()
{
    for (size_t n = head.OutputCount(); n > 0; --n) {
        TConMsg m;
        if (!head.TakeOutput(m))
            break;
        send(m);
    }
    schedule();
}

// Drains the model; a delivery that makes the head answer again is served by this same loop.
void TSimHeadNode::deliver()
{
    if (delivering)
        return;
    delivering = true;
    TConMsg m;
    while (head.TakeOutput(m))
        send(m);
    delivering = false;
}

void TSimHeadNode::send(TConMsg& m)
{
    TBasicConExchange* ex = Connection();
    if (!Active() || !ex)
        return;   // the link is down: what the head says is lost
    if (TimeNow)
        StampTime(m);
    ++delivered;
    ex->Send(this, head.Node(), false, m);
    ex->SendToPassiveHeads(this, NodeConsole, m);   // as the card group does: node discovery listens there
}
