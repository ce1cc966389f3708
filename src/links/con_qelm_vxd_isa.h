#pragma once

// TConQelmVxdIsa: the older ISA card link, whose driver only ever ran on a system this console
// does not run on. It stays inactive and drops what it is given, keeping the state and events
// the card group reads.

#include "core/con_exchange.h"   // the node's inline Connection() needs the whole type
#include "core/con_node.h"

#include <functional>

class TConQelmVxdIsa;

using TQelmNotifyEvent = std::function<void(TConQelmVxdIsa* Sender)>;

class TConQelmVxdIsa : public TConNode
{
    Q_OBJECT
public:
    explicit TConQelmVxdIsa(QObject* owner = nullptr);
    ~TConQelmVxdIsa() override;

    // Never opens; the first attempt says why in the trace.
    void SetActive(bool Value) override;
    void Write(const TConMsgView& Msg) override;   // dropped

    uint8_t LanStatus() const { return 0; }
    uint8_t VuskState() const { return 0; }   // not known

    TQelmNotifyEvent OnVuskStatus;
    TQelmNotifyEvent OnLanStatus;

private:
    bool told = false;
};
