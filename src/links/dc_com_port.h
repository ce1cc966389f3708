#pragma once

// TDcComPort: the one serial port component under every serial link. A port is named by its
// COM number (TComPortTable says which device serves it).
//
// Receiving runs on the main thread: a socket notifier drains the device into an input queue
// of ReadBufSize bytes (a full queue stops reading until the owner reads; nothing is
// discarded), then the port's events fire in a fixed order, and the notifier rests RxSleepTime
// ms (0: no rest, the notifier stays on). EvTimeout (when not 0) runs DoOnTmo after that many
// ms without an event.
//
// A port that cannot open shows "Unable to open COM%d:, %s " once and waits: it retries its
// device every second and opens silently when the device comes. A device that goes away while
// open (hang-up, EIO) closes the port, fires OnClose and the port waits for it the same way.
//
// What termios cannot express is logged once per open and left out: 1.5 stop bits are sent as
// 2; DTR handshake and RTS toggle hold the line on; DSR output flow is ignored; CTS output flow
// and RTS handshake are both hardware flow control. Devices without modem lines or line
// counters (a pseudo-terminal) report no line or modem events. evTxEmpty has no event.
//
// Sending never waits for the device: a write gives the kernel what it takes now and queues
// the rest in the port, which a write notifier drains in order. A write never leaves part of
// itself behind: one that would take the queue past its bound (WriteBufSize, at least
// MinOutQueue) is refused whole and returns 0, as a write time-out did; a device that stops
// reading holds at most that much here. Closing gives the kernel what it takes of the queue
// and drops the rest, as PurgeOut does.
//
// Errors: with RaiseErrors, failures of direct calls throw EComPort descendants; event
// handlers never let one escape (they go to the message hook). WriteBuf may be called from one
// other thread while the main thread owns the port; the queue is drained on the main thread.

#include "platform/serial_device.h"
#include "links/line_cutter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>

class QSocketNotifier;

namespace ComDefs {
Q_NAMESPACE

enum TBaudRate : uint8_t {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000,
    br57600, br115200, brUser
};
Q_ENUM_NS(TBaudRate)
enum TParity : uint8_t { prNone, prOdd, prEven, prMark, prSpace };
Q_ENUM_NS(TParity)
enum TStopBits : uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
Q_ENUM_NS(TStopBits)
enum TDtrFlowControl : uint8_t { dtrDisable, dtrEnable, dtrHandshake };
Q_ENUM_NS(TDtrFlowControl)
enum TRtsFlowControl : uint8_t { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
Q_ENUM_NS(TRtsFlowControl)
// A set of events; bit n is the event of ordinal n.
enum TComEvent : uint16_t {
    evRxChar = 0x1, evTxEmpty = 0x2, evRxFlag = 0x4, evRing = 0x8, evBreak = 0x10, evCTS = 0x20,
    evDSR = 0x40, evError = 0x80, evRLSD = 0x100, evRx80Full = 0x200
};
Q_DECLARE_FLAGS(TComEvents, TComEvent)
Q_FLAG_NS(TComEvents)

} // namespace ComDefs
Q_DECLARE_OPERATORS_FOR_FLAGS(ComDefs::TComEvents)

using ComDefs::TBaudRate;
using ComDefs::TComEvent;
using ComDefs::TComEvents;
using ComDefs::TDtrFlowControl;
using ComDefs::TParity;
using ComDefs::TRtsFlowControl;
using ComDefs::TStopBits;
using enum ComDefs::TBaudRate;
using enum ComDefs::TComEvent;
using enum ComDefs::TDtrFlowControl;
using enum ComDefs::TParity;
using enum ComDefs::TRtsFlowControl;
using enum ComDefs::TStopBits;

constexpr TComEvents AllComEvents = TComEvents(0x3FF);

// Line error bits as OnError reports them.
constexpr uint32_t CE_RXOVER = 0x01, CE_OVERRUN = 0x02, CE_RXPARITY = 0x04, CE_FRAME = 0x08, CE_BREAK = 0x10;

uint32_t BaudRateValue(TBaudRate Rate, uint32_t User);   // the rate in bits per second
const char* BaudRateName(TBaudRate Rate);                 // "110" ... "115200", "USER"

struct TDcFlowControl
{
    bool OutCtsFlow = false;
    bool OutDsrFlow = false;
    TDtrFlowControl ControlDtr = dtrDisable;
    TRtsFlowControl ControlRts = rtsDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
};

// Reads and writes never wait for the device (see TDcComPort), so these are kept only to be
// edited and copied.
struct TDcComTimeouts
{
    int32_t RdIntervalTO = -1;
    int32_t RdTotalTOMultiplier = 0;
    int32_t RdTotalTOConstant = 0;
    int32_t WrTotalTOMultiplier = 100;
    int32_t WrTotalTOConstant = 1000;
};

// Failures of a direct call when RaiseErrors is set; the text ends in the errno in decimal.
class EComPort : public std::runtime_error
{
public:
    explicit EComPort(const QString& Msg) : std::runtime_error(Msg.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};
class EComIO : public EComPort { using EComPort::EComPort; };
class EComPurge : public EComPort { using EComPort::EComPort; };

using TRxCharEvent = std::function<void(QObject* Sender, uint32_t InQue)>;
using TRxErrEvent = std::function<void(QObject* Sender, uint32_t Error)>;
using TRxMsgEvent = std::function<void(QObject* Sender, const QByteArray& Msg)>;
using TComNotifyEvent = std::function<void(QObject* Sender)>;

class TDcComPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 BaudRateUser READ BaudRateUser WRITE SetBaudRateUser)
    Q_PROPERTY(ComDefs::TBaudRate BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(quint32 Port READ Port WRITE SetPort)
    Q_PROPERTY(ComDefs::TParity Parity READ Parity WRITE SetParity)
    Q_PROPERTY(ComDefs::TStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(quint8 DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(ComDefs::TComEvents Events READ Events WRITE SetEvents)
    Q_PROPERTY(quint8 EventChar READ EventChar WRITE SetEventChar)
    Q_PROPERTY(quint32 WriteBufSize READ WriteBufSize WRITE SetWriteBufSize)
    Q_PROPERTY(quint32 ReadBufSize READ ReadBufSize WRITE SetReadBufSize)
    Q_PROPERTY(quint32 EvTimeout READ EvTimeout WRITE SetEvTimeout)
    Q_PROPERTY(quint32 RxSleepTime MEMBER RxSleepTime)
    Q_PROPERTY(bool RaiseErrors MEMBER RaiseErrors)
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    static constexpr uint32_t MinOutQueue = 64 * 1024;   // least bound of the output queue

    explicit TDcComPort(QObject* owner = nullptr);
    ~TDcComPort() override;

    // --- settings (each setter but DataBits and EvTimeout reopens an open port)
    uint32_t BaudRateUser() const { return baudUser; }
    void SetBaudRateUser(uint32_t Value);   // also BaudRate := brUser
    TBaudRate BaudRate() const { return baud; }
    void SetBaudRate(TBaudRate Value);
    uint32_t Port() const { return port; }
    void SetPort(uint32_t Value);
    TParity Parity() const { return parity; }
    void SetParity(TParity Value);
    TStopBits StopBits() const { return stopBits; }
    void SetStopBits(TStopBits Value);
    uint8_t DataBits() const { return dataBits; }
    void SetDataBits(uint8_t Value);        // clamped to 5..8; takes effect at the next open
    TComEvents Events() const { return events; }
    void SetEvents(TComEvents Value);
    uint8_t EventChar() const { return eventChar; }
    void SetEventChar(uint8_t Value);
    uint32_t WriteBufSize() const { return writeBufSize; }
    void SetWriteBufSize(uint32_t Value);   // bound of the output queue (at least MinOutQueue)
    uint32_t ReadBufSize() const { return readBufSize; }
    void SetReadBufSize(uint32_t Value);    // bound of the input queue (at least 1)
    uint32_t EvTimeout() const { return evTimeout; }
    void SetEvTimeout(uint32_t Value);      // 0: no time-out

    TDcFlowControl FlowControl;   // takes effect at the next open
    TDcComTimeouts Timeouts;      // likewise
    uint32_t RxSleepTime = 1;
    bool RaiseErrors = true;
    int Tag = 0;

    // --- state
    void Open();
    void Close();                 // also ends a wait for the device
    bool Connected() const { return dev.isOpen(); }
    bool Active() const { return Connected() || waiting; }   // open, or waiting for its device
    bool Waiting() const { return waiting; }

    // --- I/O
    // Count once the bytes are written or queued; 0 when not connected, when the output queue
    // has no room for them all, or on failure (EComIO with RaiseErrors). Callable from one
    // thread besides the main thread.
    int WriteBuf(const void* Buffer, int Count);
    int WriteStr(const QByteArray& S) { return WriteBuf(S.constData(), int(S.size())); }
    // Up to Count bytes from the input queue into S; the count read (0 when not connected).
    int ReadStr(QByteArray& S, int Count);
    uint32_t InQueCount() const { return Connected() ? uint32_t(inQueue.size()) : 0; }
    uint32_t OutQueCount() const;   // bytes written but not yet taken by the device
    void ReadStatus();            // line errors since the last look go to OnError
    void PurgeIn();
    void PurgeOut();

    bool ShowSetupDialog();       // through the shell's hook; false without one

    // --- events (main thread)
    TComNotifyEvent OnTmo, OnBreak, OnRing, OnCTS, OnDSR, OnRLSD, OnOpen, OnClose, OnRx80Full;
    TRxCharEvent OnRxChar, OnRxFlag;
    TRxMsgEvent OnRxMsg;
    TRxErrEvent OnError;
    // The open line monitor, if any, sees every line OnRxMsg delivers.
    std::function<void(const QByteArray& Line)> MonitorLine;
    // What the line monitor shows under the lines: the owner's word on lines it dropped.
    std::function<QString()> MonitorStatus;

    int OverLongLines() const { return lines.OverLongCount; }

private:
    int tryOpen();                // 0 or errno; the device set up and watched
    void applyModemLines();
    void reopen();                // after a setting that reaches the device changed
    template <class T>
    void setReopening(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        reopen();
    }
    void closeDevice();
    void deviceGone();
    void retryOpen();
    void onReadable();
    void onWritable();            // the device takes more of the output queue
    void armWriter();             // watch for room while the output queue holds bytes
    // Whether the device is read now: not while the port rests or its handlers run (a nested
    // event loop), when the notifier goes off until resume().
    bool startRead();
    bool drain();                 // false when the device went away
    // What the reads queued from before on: its events fire, then the port rests.
    void handOn(qsizetype before);
    void resume();                // the rest is over: watch the device while the queue has room
    uint32_t lineEvents(TComEvents& found);   // error mask; modem events into found
    void dispatch(TComEvents found, uint32_t errors);
    void DoOnTmo();
    void DoOnRxFlag();
    void restartEvTimer();
    // Runs an event handler; an exception from it goes to the message hook.
    template <class F>
    void guarded(F&& f);

    uint32_t baudUser = 0;
    TBaudRate baud = br9600;
    uint32_t port = 1;
    TParity parity = prNone;
    TStopBits stopBits = sbOneStopBit;
    uint8_t dataBits = 8;
    TComEvents events = AllComEvents;
    uint8_t eventChar = 10;
    uint32_t writeBufSize = 1024;
    uint32_t readBufSize = 1024;
    uint32_t evTimeout = 0;

    Serial::SerialDevice dev;
    mutable std::mutex writeLock;   // a write from another thread against close; guards the output queue
    QSocketNotifier* writer = nullptr;
    QByteArray outQueue;
    qsizetype outBound = MinOutQueue;
    bool outFullLogged = false;     // one log line per time the queue fills
    QSocketNotifier* notifier = nullptr;
    QTimer restTimer;
    QTimer evTimer;
    QTimer retryTimer;
    QByteArray inQueue;
    TLineCutter lines;
    Serial::LineCounters lastCounts;
    bool countsOk = false;
    bool resting = false;
    bool dispatching = false;       // handlers of one event are running
    bool waiting = false;
    unsigned generation = 0;        // bumped by every open and close: a handler may do either

    // The main road's benchmark stands in for read(2): it queues bytes as drain() does and
    // calls handOn, so everything after the kernel runs as in the program.
    friend struct TDcComPortReadSeam;
};

// "COM%d:%s,%d,%s,%s": number, baud name, data bits, parity letter, stop bits ("1", "1.5", "2").
QString ComPortSettingsStr(const TDcComPort* Port);
// 1-based position of the first Ch among the first Len bytes of Buffer; 0 when absent.
int ScanChar(char Ch, int Len, const void* Buffer);
// The line monitor of a port, through the shell's hook.
void ShowComDiagnostic(TDcComPort* Port);
