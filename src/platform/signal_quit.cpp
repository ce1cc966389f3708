#include "platform/signal_quit.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignal, "velkor.signal", QtWarningMsg)

namespace {

int pairFds[2] = {-1, -1};
bool quitSignalled = false;
const int QuitSignals[] = {SIGINT, SIGTERM};

// Async-signal-safe: write(2) only, errno kept for whatever the signal interrupted.
void onQuitSignal(int signo)
{
    const int saved = errno;
    const char b = char(signo);
    [[maybe_unused]] const ssize_t r = ::write(pairFds[1], &b, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent)
{
    if (pairFds[0] >= 0) {
        qCWarning(lcSignal) << "signal handling is already installed";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pairFds) != 0) {
        qCWarning(lcSignal) << "cannot create the signal socket pair:" << qt_error_string(errno);
        pairFds[0] = pairFds[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(pairFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalQuit::onReadable);

    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : QuitSignals)
        ::sigaction(s, &sa, nullptr);
}

SignalQuit::~SignalQuit()
{
    if (!notifier)
        return;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : QuitSignals)
        ::sigaction(s, &sa, nullptr);
    delete notifier;
    notifier = nullptr;
    ::close(pairFds[0]);
    ::close(pairFds[1]);
    pairFds[0] = pairFds[1] = -1;
    quitSignalled = false;
}

bool SignalQuit::QuitSignalled()
{
    return quitSignalled;
}

void SignalQuit::onReadable()
{
    char buf[16];
    const ssize_t n = ::read(pairFds[0], buf, sizeof buf);
    if (n <= 0)
        return;
    const int signo = buf[n - 1];
    qCDebug(lcSignal) << "quit on signal" << signo;
    quitSignalled = true;
    if (OnSignal)
        OnSignal(signo);
    else
        QCoreApplication::quit();
}
