#pragma once

// A serial line on a file descriptor: open for exclusive use, raw settings, modem lines, line
// counters, bounded writes. Failures come back as errno values; nothing here throws or logs.
//
// Threads: read, configure, modem lines and close belong to the owner's thread; write touches
// only the descriptor, so one other thread may write while the owner keeps the device open
// (the owner serialises write against close).

#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace Serial {

enum class Parity : uint8_t { None, Odd, Even, Mark, Space };

struct LineSettings
{
    uint32_t rate = 9600;
    int dataBits = 8;            // 5..8
    Parity parity = Parity::None;
    bool twoStopBits = false;
    bool rtsCts = false;         // hardware flow control both ways
    bool xonXoffOut = false;     // obey XON/XOFF from the far end
    bool xonXoffIn = false;      // send XON/XOFF when our input fills
};

// Changes of the line since the device was opened (the kernel's interrupt counters).
struct LineCounters
{
    uint32_t cts = 0, dsr = 0, rng = 0, dcd = 0;
    uint32_t frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};

enum ModemLine { LineDtr, LineRts };

class SerialDevice
{
public:
    SerialDevice() = default;
    ~SerialDevice() { close(); }
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens path non-blocking, without becoming its controlling terminal, exclusively (TIOCEXCL
    // and a non-blocking flock: a device held elsewhere gives EBUSY). 0 or errno; ENOTTY for a
    // file that is no terminal.
    int open(const QString& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Raw bytes, receiver on, modem status ignored, reads return what is there (EAGAIN when
    // nothing is). 0 or errno.
    int configure(const LineSettings& s);
    int setModemLine(ModemLine line, bool on);   // 0 or errno (ENOTTY: a device without lines)
    bool counters(LineCounters& out) const;      // false when the device keeps none

    // Bytes read (> 0); 0 when the line hung up; -1 with errno (EAGAIN: nothing waiting).
    ssize_t read(void* buf, size_t n);
    // Writes all of buf, waiting for room at most budgetMs in all (< 0: no limit; 0: only what
    // the device takes now). Bytes written (fewer when the budget ran out), or -1 with *err set.
    int write(const void* buf, int count, int budgetMs, int* err) const;
    int flush(bool input, bool output);   // 0 or errno

    static QString errorText(int err);

private:
    int fd_ = -1;
};

} // namespace Serial
