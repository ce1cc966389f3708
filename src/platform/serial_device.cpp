#include "platform/serial_device.h"

#include "platform/serial_termios2.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Serial {

namespace {

int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

int SerialDevice::open(const QString& path)
{
    close();
    const QByteArray p = path.toLocal8Bit();
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (!isatty(fd))
        err = ENOTTY;
    else if (ioctl(fd, TIOCEXCL) != 0)
        err = errno;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        err = errno == EWOULDBLOCK ? EBUSY : errno;
    if (err) {
        ::close(fd);
        return err;
    }
    fd_ = fd;
    return 0;
}

void SerialDevice::close()
{
    if (fd_ >= 0) {
        // The exclusive mode stays with the terminal while anyone holds it open; clear it so
        // the device can be opened again. Closing drops the lock.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

int SerialDevice::configure(const LineSettings& s)
{
    return ConfigureLine(fd_, s);
}

int SerialDevice::setModemLine(ModemLine line, bool on)
{
    const int bit = line == LineDtr ? TIOCM_DTR : TIOCM_RTS;
    return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 0 : errno;
}

bool SerialDevice::counters(LineCounters& out) const
{
    serial_icounter_struct c{};
    if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &c) != 0)
        return false;
    out.cts = uint32_t(c.cts);
    out.dsr = uint32_t(c.dsr);
    out.rng = uint32_t(c.rng);
    out.dcd = uint32_t(c.dcd);
    out.frame = uint32_t(c.frame);
    out.overrun = uint32_t(c.overrun);
    out.parity = uint32_t(c.parity);
    out.brk = uint32_t(c.brk);
    out.bufOverrun = uint32_t(c.buf_overrun);
    return true;
}

ssize_t SerialDevice::read(void* buf, size_t n)
{
    ssize_t got;
    do
        got = ::read(fd_, buf, n);
    while (got < 0 && errno == EINTR);
    return got;
}

int SerialDevice::write(const void* buf, int count, int budgetMs, int* err) const
{
    const auto* p = static_cast<const char*>(buf);
    const int64_t deadline = budgetMs < 0 ? 0 : monotonicMs() + budgetMs;
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            *err = errno;
            return -1;
        }
        int wait = -1;
        if (budgetMs >= 0) {
            const int64_t left = deadline - monotonicMs();
            if (left <= 0)
                break;
            wait = int(left);
        }
        pollfd pfd{fd_, POLLOUT, 0};
        const int r = poll(&pfd, 1, wait);
        if (r < 0 && errno != EINTR) {
            *err = errno;
            return -1;
        }
        if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            *err = EIO;
            return -1;
        }
    }
    return done;
}

int SerialDevice::flush(bool input, bool output)
{
    if (!input && !output)
        return 0;
    return tcflush(fd_, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0 ? 0 : errno;
}

QString SerialDevice::errorText(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

} // namespace Serial
