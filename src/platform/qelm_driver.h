#pragma once

// The interface card's driver as the card link sees it: a device opened by its path, control
// calls with a code and an input and output buffer, and counting semaphores that the link makes
// and hands to the driver by handle in the start record; the driver releases one to announce an
// event, and the link's thread waits on all of them at once.
//
// Backends: the machine's own (there is none on this platform, so every open fails silently) and
// the simulated card, which the card group hands in.

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

// Handle of a waitable object as a driver record carries it (32 bits). 0 is no object.
using TWaitHandle = uint32_t;

// Something a thread can wait for. The handle is unique for the process's life, so a handle
// that outlives its object resolves to nothing rather than to a newcomer.
class TWaitObject
{
public:
    virtual ~TWaitObject();
    TWaitObject(const TWaitObject&) = delete;
    TWaitObject& operator=(const TWaitObject&) = delete;

    TWaitHandle Handle() const { return handle; }

protected:
    TWaitObject();

private:
    friend int WaitForAny(std::span<TWaitObject* const> Objects, int TimeoutMs);
    // Takes the object when it is signalled; called with the wait lock held.
    virtual bool tryTake() = 0;

    TWaitHandle handle;
};

// A counting semaphore (maximum 1000).
class TSemaphore : public TWaitObject
{
public:
    static constexpr int MaxCount = 1000;

    explicit TSemaphore(int InitialCount = 0);
    ~TSemaphore() override;

    // Adds Count; false, and nothing added, when that would pass MaxCount.
    bool Release(int Count = 1);
    // Takes one unit, waiting at most TimeoutMs (WaitInfinite: for ever). False on time-out.
    bool Wait(int TimeoutMs);
    int Count() const;

    // What a driver does with a handle from a start record: false when no semaphore has it
    // (any more) or it is full.
    static bool ReleaseHandle(TWaitHandle Handle, int Count = 1);

private:
    bool tryTake() override;
    int count;
};

// An auto-reset event: one waiter takes each Set.
class TEvent : public TWaitObject
{
public:
    TEvent() = default;
    void Set();
    void Reset();

private:
    bool tryTake() override;
    bool signalled = false;
};

constexpr int WaitInfinite = -1;
constexpr int WaitTimeout = -1;
constexpr int WaitFailed = -2;

// Waits until one of Objects is signalled and takes it. When several are, the one at the lowest
// position wins. Returns that position, WaitTimeout, or WaitFailed for an empty list or a null
// entry.
int WaitForAny(std::span<TWaitObject* const> Objects, int TimeoutMs);

// Control codes of the card's driver.
namespace QelmIoctl {
constexpr uint32_t Start = 0x222000;        // in: the start record
constexpr uint32_t LanRead = 0x222004;      // out: one LAN message, up to 265 bytes
constexpr uint32_t LanWrite = 0x222008;     // in: one message
constexpr uint32_t LanStatus = 0x22200C;    // out: status, extra value (status 9)
constexpr uint32_t VuskRead = 0x222010;     // out: 24 bytes of hand-controller data
constexpr uint32_t VuskWrite = 0x222014;    // in: the 26-byte hand-controller output record
constexpr uint32_t VuskStatus = 0x222018;   // out: 1 byte
constexpr uint32_t Aux1Read = 0x22201C;     // out: the waiting Aux 1 message
constexpr uint32_t Aux1Write = 0x222020;    // in: one message
constexpr uint32_t Aux1Status = 0x222024;   // out: 1 byte
constexpr uint32_t Aux1Length = 0x222028;   // out: u32 length of the waiting Aux 1 message
constexpr uint32_t AdcRead = 0x222034;      // out: 4 bytes
constexpr uint32_t SdlcRead = 0x222038;     // out: one frame, up to 1024 bytes
constexpr uint32_t Aux2Read = 0x222044;
constexpr uint32_t Aux2Write = 0x222048;
constexpr uint32_t Aux2Status = 0x22204C;
constexpr uint32_t Aux2Length = 0x222050;
constexpr uint32_t LanRevision = 0x22205C;  // out: u32
constexpr uint32_t Versions = 0x222400;     // out: u32, low 16 bits driver, high 16 bits FPGA
} // namespace QelmIoctl

inline const QString QelmPciDevicePath = QStringLiteral("\\\\.\\QelmV4PciDevice0");
inline const QString QelmIsaDevicePath = QStringLiteral("\\\\.\\QelmV4IsaDevice0");

// One opened device. Calls come from the main thread; a backend may run threads of its own.
class TQelmDriver
{
public:
    virtual ~TQelmDriver() = default;
    // Passes In, fills at most Out.size() bytes of Out and sets Returned to the bytes filled.
    // False on failure, with ErrorText saying why.
    virtual bool Ioctl(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out,
                       uint32_t& Returned) = 0;
    virtual QString ErrorText() const = 0;
};

class TQelmDriverBackend
{
public:
    virtual ~TQelmDriverBackend() = default;
    // The device at Path, or none when no such card or driver is present.
    virtual std::unique_ptr<TQelmDriver> Open(const QString& Path) = 0;
};

// The machine's own card drivers: there are none here, so every open fails.
TQelmDriverBackend& AbsentQelmBackend();
