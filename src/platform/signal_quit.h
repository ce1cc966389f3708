#pragma once

// SIGINT and SIGTERM as an orderly quit: the signal handler only writes a byte to a socket pair,
// and the event loop turns it into OnSignal (default: QCoreApplication::quit()). From that moment
// QuitSignalled() holds, so whatever would wait for an operator's answer declines at once.

#include <QObject>

#include <functional>

class QSocketNotifier;

class SignalQuit : public QObject
{
    Q_OBJECT
public:
    // One per process; the handlers are restored to the default when it goes.
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

    std::function<void(int signo)> OnSignal;

    // A quit signal came: true from just before OnSignal runs until this object goes.
    static bool QuitSignalled();

private:
    void onReadable();

    QSocketNotifier* notifier = nullptr;
};
