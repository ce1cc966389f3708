#pragma once

// TConQuorNavRuvelHsComms: the positioning hub's high-speed serial output. It reads framed raw
// hydrophone blocks and hands each to its exchange as mtQuorNavRuvelHsData parts addressed to the
// hub's node, where the positioning node joins them. It sends nothing to the hub, and the card
// group learns no route from its traffic; its own node stays 0, so broadcasts reach it.

#include "core/con_exchange.h"   // the node's inline Connection() needs the whole type
#include "core/con_node.h"
#include "links/dc_com_port.h"
#include "links/hub_frame.h"

class TConQuorNavRuvelHsComms : public TConNode
{
    Q_OBJECT
public:
    static constexpr int MaxPart = 4096;

    // ms: the frame cutter's clock (tests drive their own).
    explicit TConQuorNavRuvelHsComms(QObject* owner = nullptr, THubFrameCutter::TMsClock ms = {});
    ~TConQuorNavRuvelHsComms() override;

    void SetActive(bool Value) override;

    TDcComPort& Port() { return port; }
    TNodes HubNode() const { return hubNode; }
    const THubFrameCutter& Frames() const { return frames; }
    int BlocksForwarded() const { return blocks; }

    // Cuts a block into parts for the hub's node (also used for what the port reads).
    void ForwardBlock(const QByteArray& Block);

private:
    bool LoadSettings();
    void Receive(uint32_t Count);

    TDcComPort port;
    THubFrameCutter frames;
    bool enabled = false;
    TNodes hubNode = 90;
    int blocks = 0;
};
