#include "links/hub_frame.h"

#include "core/byte_order.h"
#include "links/links_log.h"

#include <QElapsedTimer>

namespace {

constexpr int HeaderSize = 9;   // "!" and eight digits

int64_t systemMs()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

} // namespace

THubFrameCutter::THubFrameCutter(TMsClock Clock) : clock(Clock ? std::move(Clock) : TMsClock(&systemMs)) {}

bool THubFrameCutter::Next(QByteArray& Block)
{
    for (;;) {
        if (rxBuf.isEmpty())
            return false;
        const qsizetype k = rxBuf.indexOf('!');
        if (k < 0) {
            rxBuf.clear();
            return false;
        }
        if (k > 0) {
            rxBuf.remove(0, k);
            ++badMatches;
            qCDebug(lcLinks, "TConQuorNavRuvelHsComms : Bad Match, Match Found at %d", int(k + 1));
        }
        if (rxBuf.size() < HeaderSize + 4)
            return false;
        const uint32_t L = LE::get32(reinterpret_cast<const uint8_t*>(rxBuf.constData()) + HeaderSize);
        if (QByteArray::number(L, 16).toUpper().rightJustified(8, '0') != rxBuf.mid(1, 8)) {
            rxBuf.remove(0, 1);
            ++headerMismatches;
            continue;
        }
        if (L < MinBlock || L > MaxBlock) {
            // One corrupt header must not hold every later block hostage.
            rxBuf.remove(0, 1);
            ++badLengths;
            qCDebug(lcLinks, "TConQuorNavRuvelHsComms : Bad Length %u", L);
            continue;
        }
        const qsizetype frame = qsizetype(L) + HeaderSize;
        if (rxBuf.size() < frame) {
            const int64_t now = clock();
            if (!incompleteTick)
                incompleteTick = now;
            const int64_t d = now - *incompleteTick;
            incompleteTick = now;
            if (d <= IncompleteMs)
                return false;
            rxBuf.remove(0, 1);
            incompleteTick.reset();
            ++timeouts;
            qCDebug(lcLinks, "TConQuorNavRuvelHsComms : TMO Error Incomplete Msg Need %lld", qlonglong(frame));
            continue;
        }
        Block = rxBuf.mid(HeaderSize, L);
        rxBuf.remove(0, frame);
        incompleteTick.reset();
        qCDebug(lcLinks, "TConQuorNavRuvelHsComms : Goot Msg BL=%u", L);
        return true;
    }
}
