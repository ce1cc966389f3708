/*
 * Works out from a sysfs tree under sysRoot what kind of device stands behind each COM port path,
 * and lowers an adapter's latency timer. Both public paths start in DeviceFolder, which turns a
 * device node into its resolved sysfs folder. List then climbs with upTo to the USB interface and
 * device folders and reads their attribute files through readLine. FixLatency reads and rewrites
 * the latency_timer file in that folder.
 */
#include "shell/setup/com_device_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// USB vendor of the adapters the hub and the surface unit carry.
const QString HubAdapterVendor = QStringLiteral("0403");

// Returns the first line of an attribute file with its newline trimmed; an empty string when the
// file can't be opened, which callers take as the attribute being absent.
QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine(256)).trimmed();
}

// The nearest folder at or above dir that holds file; empty when none below the sysfs root.
QString upTo(QString dir, const QString& file, const QString& root)
{
    // Climbs one folder at a time and stops before reaching root itself or leaving it, so root and
    // anything outside it are never searched.
    while (!dir.isEmpty() && dir.startsWith(root) && dir != root) {
        if (QFileInfo::exists(dir + u'/' + file))
            return dir;
        const qsizetype slash = dir.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        dir.truncate(slash);
    }
    return QString();
}

} // namespace

QString TComDeviceIO::DeviceFolder(const QString& DevicePath) const
{
    // The tty's name is that of the node the path leads to (by-id links included).
    const QFileInfo node(DevicePath);
    // A by-id link resolves to its node, so a link to ttyUSB0 gives the name ttyUSB0; a path that
    // doesn't exist is used as written.
    const QString target = node.exists() ? node.canonicalFilePath() : DevicePath;
    const QString name = QFileInfo(target).fileName();
    if (name.isEmpty())
        return QString();
    const QFileInfo link(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device"));
    return link.exists() ? link.canonicalFilePath() : QString();
}

std::vector<TComDeviceInfo> TComDeviceIO::List(const std::vector<TComPortPath>& Ports) const
{
    // Canonical, because DeviceFolder returns canonical paths and upTo compares against this by
    // prefix.
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    std::vector<TComDeviceInfo> out;
    for (const auto& [com, path] : Ports) {
        const QString dev = DeviceFolder(path);
        if (dev.isEmpty())
            continue;
        TComDeviceInfo info;
        info.ComNumber = com;
        // First climb to the interface folder, then on up to the USB device folder holding
        // idVendor; a port with neither above it is reported as a plain communications port.
        const QString iface = upTo(dev, QStringLiteral("bInterfaceNumber"), root);
        const QString usb = iface.isEmpty() ? QString() : upTo(iface, QStringLiteral("idVendor"), root);
        if (usb.isEmpty()) {
            info.Description = CommunicationsPortText;
        } else if (readLine(usb + QStringLiteral("/idVendor")).compare(HubAdapterVendor, Qt::CaseInsensitive) == 0) {
            info.Description = UsbSerialPortText;
            // Interface 00 is "a", 01 "b" ...
            bool ok = false;
            // The interface number is hex text: serial "X1" on interface "01" gives "X1b#", and
            // "0a" gives the letter 'k'; unreadable or out-of-range numbers give '?'.
            const int n = readLine(iface + QStringLiteral("/bInterfaceNumber")).toInt(&ok, 16);
            const QChar letter = ok && n >= 0 && n < 26 ? QChar(u'a' + n) : QChar(u'?');
            info.DevicePath = readLine(usb + QStringLiteral("/serial")) + letter + u'#';
        } else {
            const QString product = readLine(usb + QStringLiteral("/product"));
            info.Description = QStringLiteral("USB Serial Device") + (product.isEmpty() ? QString() : QStringLiteral(" (") + product + u')');
        }
        out.push_back(info);
    }
    return out;
}

bool TComDeviceIO::FixLatency(const QString& DevicePath, QString* Why) const
{
    const QString dev = DeviceFolder(DevicePath);
    const QString file = dev + QStringLiteral("/latency_timer");
    if (dev.isEmpty() || !QFileInfo::exists(file)) {
        if (Why)
            *Why = QStringLiteral("no latency timer");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (Why)
            *Why = f.errorString();
        return false;
    }
    const QByteArray now = f.readAll().trimmed();
    f.close();
    // Only a value of exactly 16 is rewritten; any other value returns true without writing.
    if (now != "16")
        return true;
    // The file is reopened for writing after the close; a write that doesn't return exactly one
    // byte counts as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write("6") != 1) {
        if (Why)
            *Why = f.errorString();
        return false;
    }
    return true;
}
