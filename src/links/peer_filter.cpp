#include "links/peer_filter.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

QStringList TPeerFilter::SetAllowed(const QString& CommaText)
{
    subnets.clear();
    QStringList bad;
    const QStringList entries = SplitCommaText(CommaText);
    for (const QString& raw : entries) {
        const QString e = raw.trimmed();
        if (e.isEmpty())
            continue;
        QPair<QHostAddress, int> net;
        if (e.contains(u'/')) {
            net = QHostAddress::parseSubnet(e);
        } else {
            const QHostAddress a(e);
            net = {a, a.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (net.first.isNull() || net.second < 0) {
            bad << e;
            continue;
        }
        const QHostAddress v4 = Normalized(net.first);
        if (v4.protocol() == QAbstractSocket::IPv4Protocol && net.first.protocol() == QAbstractSocket::IPv6Protocol) {
            if (net.second < 96) {
                bad << e;
                continue;
            }
            net = {v4, net.second - 96};
        }
        subnets.append(net);
    }
    return bad;
}

bool TPeerFilter::Allows(const QHostAddress& Peer) const
{
    const QHostAddress p = Normalized(Peer);
    if (p.isNull())
        return false;
    if (p.isLoopback())
        return true;
    for (const auto& net : subnets)
        if (p.isInSubnet(net))
            return true;
    return false;
}

QHostAddress TPeerFilter::Normalized(const QHostAddress& Address)
{
    if (Address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool ok = false;
        const quint32 v4 = Address.toIPv4Address(&ok);
        if (ok)
            return QHostAddress(v4);
    }
    return Address;
}
