#pragma once

// The card group as the data module makes it: on exchange Ex, under "System" of the store, with
// the console's clock and timer list; not yet loaded, so a test can put its event handlers on
// first. Its simulated card keeps what its heads heard, for the test to read. Header only: the support library need not link the links library.

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"

#include <memory>

namespace TestSupport {

inline std::unique_ptr<TConQelmGroup> makeCardGroup(TRegistryCtrl& Reg, TBasicConExchange& Ex, TTimeNow& Clock,
                                                    TTimerList& Timers)
{
    auto group = std::make_unique<TConQelmGroup>();
    group->RegCtrl = &Reg;
    group->Key = QStringLiteral("System");
    group->SetConnection(&Ex);
    group->TimeNow = &Clock;
    group->TimerList = &Timers;
    group->SimCardHistory = true;   // tests read what the simulated heads heard
    return group;
}

} // namespace TestSupport
