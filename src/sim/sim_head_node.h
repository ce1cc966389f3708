#pragma once

// The simulated head on the exchange: a node object on list 255 (where links listen, priority
// 128) that feeds every message addressed to its head into the model and hands what the model
// writes to the head's node list and to the passive heads on 255, as the card group does with
// what a device sends.
//
// By default replies travel through the event loop (one posted delivery, like a real link);
// with Synchronous set they are delivered before receive/tick returns. Synchronous delivery is
// iterative, never recursive: a master that asks again from inside a delivery is answered in
// the same loop, so a head that answers data requests at once keeps a master with AutoGetData
// busy until it stops asking (defer lines to ticks with TSimHead::SetLinesPerTick to avoid it).

#include "core/con_node.h"
#include "sim/sim_head.h"

class TSimHeadNode : public TConNode
{
public:
    explicit TSimHeadNode(TNodes headNode, QObject* owner = nullptr);
    ~TSimHeadNode() override;

    TSimHead& Head() { return head; }
    const TSimHead& Head() const { return head; }

    bool Synchronous = false;

    // One alive period of the head; its output is delivered as configured.
    void tick();
    int Delivered() const { return delivered; }

    void SetActive(bool Value) override;
    void Write(const TConMsgView& Msg) override;

private:
    void answer();   // hands on what the head wrote: now when Synchronous, else next turn
    void deliver();
    void schedule();
    void deliverQueued();
    void send(TConMsg& m);

    TSimHead head;
    int delivered = 0;
    bool delivering = false;
    bool posted = false;
};
