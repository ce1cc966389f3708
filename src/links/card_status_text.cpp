#include "links/card_status_text.h"

#include "core/con_defs.h"
#include "links/v4_frame.h"

namespace CardStatusText {

std::optional<QString> VuskLabel(uint8_t VuskStatus)
{
    switch (VuskStatus) {
    case 0: return VuskInitial();
    case 1: return QStringLiteral("No Vusk");
    case 2: return QStringLiteral("Vusk OK");
    default: return std::nullopt;
    }
}

TNetLabels NetLabels(uint8_t LanStatus, bool CardActive, int LanErrorCount)
{
    if (LanStatus == LanOk)
        return {CardActive ? QStringLiteral("Qelm OK") : QStringLiteral("No Qelm"), QString()};
    return {std::nullopt, QString::number(LanErrorCount)};
}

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
