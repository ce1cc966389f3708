#pragma once

// A head controller as the targets register it: ready as soon as it is activated, inactive
// again before it goes.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "fuzz_support.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>

#include <initializer_list>

namespace Fuzz {

class Head : public TConHead
{
public:
    explicit Head(TNodes nd) { SetNode(nd); }
    ~Head() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
};

// An exchange with a fixed clock, a recording logger and a node where the links (or the card)
// listen: what the head targets register their controllers on.
struct ExchangeRig
{
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); }};
    TestSupport::TRecordingLogger logger;
    TestSupport::TRecordingNode link{"link", NodeConsole, 128};

    ExchangeRig()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when an input asks
        ex.SetLogger(&logger);
        link.SetConnection(&ex);
        link.SetActive(true);
    }

    // A new input: logged or not as its scene says, nothing sent down yet.
    void Begin(bool Logging)
    {
        logger.logging = Logging;
        link.Clear();
    }
    // A controller of the input, on the rig's clock, timers and exchange.
    void Attach(TConNode& Node)
    {
        Node.TimeNow = &clock;
        Node.TimerList = &timers;
        Node.SetConnection(&ex);
    }
    // The input's end: everything sent down was a whole message; the controllers leave the
    // exchange and the log is dropped.
    void End(std::initializer_list<TConNode*> Nodes)
    {
        for (const TConMsg& m : link.Messages())
            FUZZ_CHECK(m.view().valid());
        for (TConNode* n : Nodes) {
            n->SetActive(false);
            n->SetConnection(nullptr);
        }
        logger.Clear();
    }
};

} // namespace Fuzz
