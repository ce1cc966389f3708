#include "support/pty_rov_peer.h"

#include <QTimer>

namespace TestSupport {

PtyRovPeer::PtyRovPeer(PtyPair& Pair, int DelayMs) : delayMs(DelayMs), pair(Pair)
{
    pair.onReceive = [this](QByteArrayView chunk) {
        const int due = rov.Receive(chunk);
        if (!autoAnswer)
            return;
        for (int i = 0; i < due; ++i)
            QTimer::singleShot(delayMs, Qt::PreciseTimer, &pending, [this] { sendAnswer(); });
    };
}

PtyRovPeer::~PtyRovPeer()
{
    pair.onReceive = nullptr;
}

void PtyRovPeer::sendAnswer()
{
    for (const QByteArray& chunk : rov.NextAnswer())
        pair.write(chunk);
}

} // namespace TestSupport
