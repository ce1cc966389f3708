#pragma once

// Which hosts may connect to a listener: this machine's loopback always, and the addresses and
// subnets of a comma text ("10.0.0.7, 192.168.1.0/24, fd00::/8"). An IPv4 address carried in
// IPv6 form (::ffff:a.b.c.d) counts as the IPv4 address, on either side.

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TPeerFilter
{
public:
    // Replaces the list; entries that are no address or subnet are skipped and returned.
    QStringList SetAllowed(const QString& CommaText);
    bool Allows(const QHostAddress& Peer) const;

    static QHostAddress Normalized(const QHostAddress& Address);

private:
    QList<QPair<QHostAddress, int>> subnets;
};
