#pragma once

// PtyRovPeer: the simulated vehicle (TSimRov) at the device end of a pseudo-terminal. Each
// command it hears is answered delayMs later (from the event loop) with the vehicle's next
// answer; sendAnswer() writes one whenever a test wants it.

#include "sim/sim_rov.h"
#include "support/pty_pair.h"

#include <QObject>

namespace TestSupport {

class PtyRovPeer
{
public:
    explicit PtyRovPeer(PtyPair& pair, int delayMs = 0);
    ~PtyRovPeer();
    PtyRovPeer(const PtyRovPeer&) = delete;
    PtyRovPeer& operator=(const PtyRovPeer&) = delete;

    TSimRov rov;
    int delayMs;
    bool autoAnswer = true;   // off: only sendAnswer() writes
    void sendAnswer();

private:
    PtyPair& pair;
    QObject pending;   // owns the answers' timers
};

} // namespace TestSupport
