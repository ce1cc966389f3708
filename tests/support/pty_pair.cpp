#include "support/pty_pair.h"

#include "links/com_port_table.h"
#include "platform/serial_termios2.h"
#include "support/pump.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace TestSupport {

PtyPair::PtyPair(int comPort) : com(comPort)
{
    if (open())
        TComPortTable::Instance().SetDevicePath(com, linkPath());
}

PtyPair::PtyPair(const QString& linkPath) : link(linkPath)
{
    open();
}

PtyPair::~PtyPair()
{
    close();
    if (com)
        TComPortTable::Instance().SetDevicePath(com, QString());
    else
        QFile::remove(link);
}

QString PtyPair::linkPath() const
{
    return com ? dir.filePath(QStringLiteral("COM%1").arg(com)) : link;
}

bool PtyPair::open()
{
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return false;
    }
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    notifier = new QSocketNotifier(master, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { readable(); });
    notifier->setEnabled(reading);

    // Point the link at the new terminal in one step.
    const QString tmp = linkPath() + QStringLiteral(".next");
    QFile::remove(tmp);
    if (!QFile::link(QString::fromLocal8Bit(name), tmp) || ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(linkPath()).constData()) != 0) {
        close();
        return false;
    }
    return true;
}

void PtyPair::close()
{
    delete notifier;
    notifier = nullptr;
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
}

void PtyPair::readable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        received.append(buf, n);
        if (onReceive)
            onReceive(QByteArrayView(buf, n));
    }
}

bool PtyPair::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    // The terminal's input buffer is small; the port drains it from the event loop.
    pumpUntil([&] {
        while (master >= 0 && !abandoned && done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.data() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return n < 0 && errno != EAGAIN && errno != EINTR;
            done += n;
        }
        return true;
    });
    return done == bytes.size();
}

void PtyPair::setReading(bool on)
{
    reading = on;
    if (notifier)
        notifier->setEnabled(on);
}

bool PtyPair::waitForReceived(qsizetype n, int timeoutMs)
{
    return pumpUntil([&] { return received.size() >= n; }, timeoutMs);
}

uint32_t PtyPair::lineRate() const
{
    return master >= 0 ? Serial::LineRate(master) : 0;
}

void PtyPair::unplug()
{
    close();
    QFile::remove(linkPath());
}

void PtyPair::replug()
{
    close();
    open();
}

} // namespace TestSupport
