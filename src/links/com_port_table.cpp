#include "links/com_port_table.h"

#include "core/registry_ctrl.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString CommsKey = QStringLiteral("Comms");

// The port number of a table value name ("COM7" gives 7); 0 for any other name.
int portOfValueName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    if (!m.hasMatch())
        return 0;
    const int n = m.captured(1).toInt();
    return n <= TComPortTable::MaxPort ? n : 0;
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

} // namespace

TComPortTable::TComPortTable(TRegistryCtrl* reg) : reg(reg) {}

TRegistryCtrl* TComPortTable::Registry() const
{
    return reg.data();
}

void TComPortTable::SetRegistry(TRegistryCtrl* r)
{
    reg = r;
}

TComPortTable& TComPortTable::Instance()
{
    static TComPortTable table;
    return table;
}

QString TComPortTable::DevicePath(int port) const
{
    if (port < 1 || port > MaxPort)
        return {};
    if (reg) {
        const QString stored = reg->ReadString(CommsKey, QStringLiteral("COM%1").arg(port), QString());
        if (!stored.isEmpty())
            return stored;
    }
    return DevDir + QStringLiteral("/ttyS%1").arg(port - 1);
}

bool TComPortTable::SetDevicePath(int port, const QString& path)
{
    if (!reg || port < 1 || port > MaxPort)
        return false;
    const QString name = QStringLiteral("COM%1").arg(port);
    if (path.isEmpty()) {
        reg->DeleteValue(CommsKey, name);
        return true;
    }
    return reg->WriteString(CommsKey, name, path);
}

QList<int> TComPortTable::EnumPorts()
{
    QMap<int, QString> stored;
    if (reg) {
        QStringList names;
        reg->GetValueNames(CommsKey, names);
        for (const QString& name : names)
            if (const int n = portOfValueName(name)) {
                const QString path = reg->ReadString(CommsKey, name, QString());
                if (!path.isEmpty())
                    stored.insert(n, path);
            }
    }

    QSet<int> present;
    QSet<QString> known;   // canonical paths of devices that have a number
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (QFileInfo::exists(it.value())) {
            present.insert(it.key());
            known.insert(canonical(it.value()));
        }

    // Ttys with a driver: ttyS<k> is COM k+1 unless an entry gave that number to another
    // device; the others need a number of their own.
    static const QRegularExpression ttyS(QStringLiteral("^ttyS([0-9]{1,3})$"));
    QStringList unnumbered;
    const QStringList ttys =
        QDir(SysTtyDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : ttys) {
        if (!QFileInfo::exists(SysTtyDir + QLatin1Char('/') + name + QStringLiteral("/device/driver")))
            continue;
        const QString dev = DevDir + QLatin1Char('/') + name;
        const auto m = ttyS.match(name);
        const int n = m.hasMatch() ? m.captured(1).toInt() + 1 : 0;
        if (n >= 1 && n <= MaxPort) {
            if (!stored.contains(n)) {
                present.insert(n);
                known.insert(canonical(dev));
            }
        } else {
            unnumbered.append(dev);
        }
    }

    // By-id links first: their names stay the same when the kernel renames the tty.
    QStringList candidates;
    const QStringList links = QDir(ByIdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : links)
        candidates.append(ByIdDir + QLatin1Char('/') + name);
    candidates.append(unnumbered);

    for (const QString& path : std::as_const(candidates)) {
        if (!reg || !QFileInfo::exists(path))
            continue;
        const QString c = canonical(path);
        if (known.contains(c))
            continue;
        int n = 1;
        while (n <= MaxPort && (stored.contains(n) || present.contains(n)))
            ++n;
        if (n > MaxPort || !SetDevicePath(n, path))
            break;
        stored.insert(n, path);
        present.insert(n);
        known.insert(c);
    }

    QList<int> out(present.cbegin(), present.cend());
    std::sort(out.begin(), out.end());
    return out;
}

void EnumComPorts(QStringList& List, bool NumbersOnly)
{
    List.clear();
    for (int n : TComPortTable::Instance().EnumPorts())
        List.append(NumbersOnly ? QString::number(n) : QStringLiteral("COM%1").arg(n));
}
