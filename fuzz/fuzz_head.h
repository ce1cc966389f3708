#pragma once

// A head controller as the targets register it: ready as soon as it is activated, inactive
// again before it goes.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <QDateTime>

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
};

} // namespace Fuzz
