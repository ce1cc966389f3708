#pragma once

// The device end of a serial port: a pseudo-terminal whose other end the process-wide port
// table maps to COM<port> through a symlink in a temporary folder (the table needs a settings
// store: see PortTableScope). The terminal side is made raw before anything is written, so
// bytes pass unchanged (no echo, no CR mapping).
//
// unplug() takes the device away as a USB adapter's removal does: the master closes (the port
// sees a hang-up and read errors), the terminal node and the symlink vanish. replug() makes a
// new pair and points the symlink at it. A pty has no modem lines and no real speed; the rate a
// port sets can still be read back.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QSocketNotifier;

namespace TestSupport {

class PtyPair
{
public:
    explicit PtyPair(int comPort = 7);
    // The terminal published at linkPath instead, no COM number mapped: the device end of a
    // console in another process, whose settings map a COM number to that path.
    explicit PtyPair(const QString& linkPath);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master >= 0; }
    int port() const { return com; }
    QString linkPath() const;

    // As the device: writes all of bytes, letting the event loop run while the port catches up.
    bool write(QByteArrayView bytes);
    // Set while the device shuts down: a write waiting for a port that stopped reading gives up.
    bool abandoned = false;
    // Everything the port wrote to the device, oldest first (read as it arrives).
    QByteArray received;
    std::function<void(QByteArrayView chunk)> onReceive;
    // Runs the event loop until received holds at least n bytes.
    bool waitForReceived(qsizetype n, int timeoutMs = 5000);
    // Off: the device stops reading, so what the port writes piles up in the terminal.
    void setReading(bool on);

    uint32_t lineRate() const;

    void unplug();
    void replug();

private:
    bool open();
    void close();
    void readable();

    QTemporaryDir dir;
    int com = 0;
    QString link;   // set: the published path
    int master = -1;
    int slave = -1;   // held open so the terminal keeps its settings between opens of the port
    QSocketNotifier* notifier = nullptr;
    bool reading = true;
};

} // namespace TestSupport
