#include "links/card_status_text.h"

#include "links/v4_frame.h"

namespace CardStatusText {

QString ComLabel(int err, uint32_t port)
{
    return err == serOK ? QStringLiteral("Com OK") : QStringLiteral("COM%1: Err").arg(port);
}

QString ComMessage(int err, uint32_t port)
{
    if (err == serOK)
        return {};
    return QStringLiteral("ComQelm Error %1 COM%2:").arg(QLatin1String(V4SerErrorName(err))).arg(port);
}

} // namespace CardStatusText
