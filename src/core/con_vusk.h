#pragma once

// TConVusk: the node object of the hand controller on the interface card (node 253): five
// knobs and twelve keys. It asks the controller for its state when the card says so and turns
// each data message into knob and key events. Every pane that uses the controller holds one;
// the active pane calls TakeControl, which makes its object the master of list 253, the only
// one the card hands the data to.

#include "core/con_node.h"
#include "core/device_defs.h"

class TConVusk : public TConNode
{
    Q_OBJECT

public:
    static constexpr TNodes VuskNode = NodeQelm;
    static constexpr TPriority DefaultPriority = 128;
    static constexpr int RequestSize = ConMsgHeaderSize + VuskRecSize;   // 37
    // Payload of a data message: sync, key state, pressed, released, five knob counts.
    static constexpr uint16_t DataSync = 0x5678;
    static constexpr int DataSize = 18;
    static constexpr std::array<int, PotCodeCount> KnobScale = {1, 1, 1, 4, 4};

    explicit TConVusk(QObject* owner = nullptr);
    ~TConVusk() override;

    // Ready on every activation: the hand controller has no settings.
    void SetActive(bool Value) override;
    void Write(const TConMsgView& Msg) override;

    // This object becomes the master of its list (nothing while replaying).
    void TakeControl();
    // Sends the request record to the card (list 255) while active and connected; every
    // active object asks, master or not.
    void SendRequest();

    const TVuskRec& Request() const { return request; }

    TVuskKnobEvent OnVuskKnob;
    TVuskKeyEvent OnVuskKey;
    TVuskKeyEvent OnVuskKeyUp;
    TVuskKeyStateEvent OnVuskKeyState;
    TVuskNotifyEvent OnTimeout;

private:
    void HandleData(const TConMsgView& Msg);

    TVuskRec request{};
};
