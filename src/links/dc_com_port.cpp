#include "links/dc_com_port.h"

#include "links/com_port_table.h"
#include "links/link_hooks.h"
#include "links/links_log.h"

#include <QSocketNotifier>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t BaudValues[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
const char* const BaudNames[] = {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                 "38400", "56000", "57600", "115200", "USER"};
constexpr int RetryMs = 1000;

QString errText(const char* what, int err)
{
    return QString::fromLatin1(what) + QString::number(err);
}

} // namespace

uint32_t BaudRateValue(TBaudRate Rate, uint32_t User)
{
    return Rate < brUser ? BaudValues[Rate] : User;
}

const char* BaudRateName(TBaudRate Rate)
{
    return Rate <= brUser ? BaudNames[Rate] : "";
}

TDcComPort::TDcComPort(QObject* owner) : QObject(owner)
{
    restTimer.setSingleShot(true);
    evTimer.setSingleShot(true);
    retryTimer.setInterval(RetryMs);
    connect(&restTimer, &QTimer::timeout, this, [this] { resume(); });
    connect(&evTimer, &QTimer::timeout, this, [this] { DoOnTmo(); });
    connect(&retryTimer, &QTimer::timeout, this, [this] { retryOpen(); });
}

TDcComPort::~TDcComPort()
{
    // Quietly: the owner's handlers may already be gone.
    waiting = false;
    retryTimer.stop();
    closeDevice();
}

// --- settings --------------------------------------------------------------------------------

void TDcComPort::reopen()
{
    if (Connected()) {
        Close();
        Open();
    }
}

void TDcComPort::SetBaudRateUser(uint32_t Value)
{
    if (baudUser == Value && baud == brUser)
        return;
    baudUser = Value;
    baud = brUser;
    reopen();
}

void TDcComPort::SetBaudRate(TBaudRate Value) { setReopening(baud, Value); }
void TDcComPort::SetPort(uint32_t Value) { setReopening(port, Value); }
void TDcComPort::SetParity(TParity Value) { setReopening(parity, Value); }
void TDcComPort::SetStopBits(TStopBits Value) { setReopening(stopBits, Value); }
void TDcComPort::SetEvents(TComEvents Value) { setReopening(events, Value); }
void TDcComPort::SetEventChar(uint8_t Value) { setReopening(eventChar, Value); }
void TDcComPort::SetWriteBufSize(uint32_t Value) { setReopening(writeBufSize, Value); }
void TDcComPort::SetReadBufSize(uint32_t Value) { setReopening(readBufSize, std::max<uint32_t>(Value, 1)); }

void TDcComPort::SetDataBits(uint8_t Value)
{
    dataBits = std::clamp<uint8_t>(Value, 5, 8);
}

void TDcComPort::SetEvTimeout(uint32_t Value)
{
    evTimeout = Value;
    restartEvTimer();
}

void TDcComPort::restartEvTimer()
{
    if (evTimeout > 0 && Connected())
        evTimer.start(int(std::min<uint32_t>(evTimeout, INT_MAX)));
    else
        evTimer.stop();
}

// --- open and close --------------------------------------------------------------------------

void TDcComPort::Open()
{
    Close();
    const int err = tryOpen();
    if (err) {
        LinkMessage(QString::asprintf("Unable to open COM%u:, %s ", port, qPrintable(Serial::SerialDevice::errorText(err))));
        waiting = true;
        retryTimer.start();
        return;
    }
    guarded([this] {
        if (OnOpen)
            OnOpen(this);
    });
}

int TDcComPort::tryOpen()
{
    const QString path = TComPortTable::Instance().DevicePath(int(std::min<uint32_t>(port, INT_MAX)));
    if (path.isEmpty())
        return ENODEV;
    if (const int err = dev.open(path))
        return err;

    Serial::LineSettings s;
    s.rate = BaudRateValue(baud, baudUser);   // 0 is refused: it would hang the line up
    s.dataBits = dataBits;
    s.parity = Serial::Parity(parity);
    s.twoStopBits = stopBits != sbOneStopBit;
    s.rtsCts = FlowControl.OutCtsFlow || FlowControl.ControlRts == rtsHandshake;
    s.xonXoffOut = FlowControl.XonXoffOut;
    s.xonXoffIn = FlowControl.XonXoffIn;
    if (const int err = dev.configure(s)) {
        const std::lock_guard<std::mutex> g(writeLock);
        dev.close();
        return err;
    }
    QStringList skipped;
    if (stopBits == sbOne5StopBits)
        skipped << QStringLiteral("1.5 stop bits sent as 2");
    if (FlowControl.ControlDtr == dtrHandshake)
        skipped << QStringLiteral("DTR handshake holds DTR on");
    if (FlowControl.ControlRts == rtsToggle)
        skipped << QStringLiteral("RTS toggle holds RTS on");
    if (FlowControl.OutDsrFlow)
        skipped << QStringLiteral("DSR output flow ignored");
    if (FlowControl.OutCtsFlow && FlowControl.ControlRts != rtsHandshake)
        skipped << QStringLiteral("CTS output flow also drives RTS");
    if (!skipped.isEmpty())
        qCInfo(lcLinks, "COM%u: %s", port, qPrintable(skipped.join(QStringLiteral("; "))));
    applyModemLines();
    countsOk = dev.counters(lastCounts);

    inQueue.clear();
    lines.Clear();
    lines.EventChar = char(eventChar);
    resting = false;
    ++generation;
    notifier = new QSocketNotifier(dev.fd(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    writer = new QSocketNotifier(dev.fd(), QSocketNotifier::Write, this);
    writer->setEnabled(false);
    connect(writer, &QSocketNotifier::activated, this, [this] { onWritable(); });
    {
        const std::lock_guard<std::mutex> g(writeLock);
        outQueue.clear();
        outBound = qsizetype(std::max(writeBufSize, MinOutQueue));
        outFullLogged = false;
    }
    waiting = false;
    retryTimer.stop();
    restartEvTimer();
    return 0;
}

void TDcComPort::applyModemLines()
{
    int err = dev.setModemLine(Serial::LineDtr, FlowControl.ControlDtr != dtrDisable);
    if (!err && FlowControl.ControlRts != rtsHandshake)
        err = dev.setModemLine(Serial::LineRts, FlowControl.ControlRts != rtsDisable);
    if (err)
        qCDebug(lcLinks, "COM%u: no modem lines (%s)", port, qPrintable(Serial::SerialDevice::errorText(err)));
}

void TDcComPort::Close()
{
    waiting = false;
    retryTimer.stop();
    const bool was = Connected();
    closeDevice();
    if (was)
        guarded([this] {
            if (OnClose)
                OnClose(this);
        });
}

void TDcComPort::closeDevice()
{
    // Either may be the sender of the call we are in.
    for (QSocketNotifier** n : {&notifier, &writer})
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    restTimer.stop();
    evTimer.stop();
    resting = false;
    dispatching = false;
    {
        const std::lock_guard<std::mutex> g(writeLock);
        if (dev.isOpen() && !outQueue.isEmpty()) {
            int err = 0;
            const int n = dev.write(outQueue.constData(), int(std::min<qsizetype>(outQueue.size(), INT_MAX)), 0, &err);
            if (n < outQueue.size())
                qCDebug(lcLinks, "COM%u: %lld bytes unsent at close", port, qlonglong(outQueue.size() - std::max(n, 0)));
        }
        outQueue.clear();
        dev.close();
    }
    inQueue.clear();
    lines.Clear();
    ++generation;
}

void TDcComPort::deviceGone()
{
    qCDebug(lcLinks, "COM%u: device gone", port);
    waiting = true;
    closeDevice();
    retryTimer.start();
    guarded([this] {
        if (OnClose)
            OnClose(this);
    });
}

void TDcComPort::retryOpen()
{
    if (!waiting) {
        retryTimer.stop();
        return;
    }
    if (const int err = tryOpen()) {
        qCDebug(lcLinks, "COM%u: still unavailable (%s)", port, qPrintable(Serial::SerialDevice::errorText(err)));
        return;
    }
    qCDebug(lcLinks, "COM%u: device back", port);
    guarded([this] {
        if (OnOpen)
            OnOpen(this);
    });
}

// --- receiving -------------------------------------------------------------------------------

template <class F>
void TDcComPort::guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        LinkMessage(QString::fromLocal8Bit(e.what()));
    }
}

bool TDcComPort::drain()
{
    char buf[4096];
    while (uint32_t(inQueue.size()) < readBufSize) {
        const size_t room = std::min<size_t>(sizeof buf, readBufSize - uint32_t(inQueue.size()));
        const ssize_t n = dev.read(buf, room);
        if (n > 0) {
            inQueue.append(buf, n);
            if (size_t(n) < room)
                break;   // the device had no more: asking again would only say so
            continue;
        }
        if (n == 0 || errno == EIO || errno == ENXIO || errno == ENODEV)
            return false;
        if (errno != EAGAIN)
            qCDebug(lcLinks, "COM%u: read failed (%s)", port, qPrintable(Serial::SerialDevice::errorText(errno)));
        break;
    }
    return true;
}

void TDcComPort::resume()
{
    resting = false;
    if (notifier)
        notifier->setEnabled(uint32_t(inQueue.size()) < readBufSize);
}

bool TDcComPort::startRead()
{
    if (!notifier)
        return false;
    if (resting || dispatching) {
        notifier->setEnabled(false);   // a handler's nested event loop: resume() watches again
        return false;
    }
    return true;
}

uint32_t TDcComPort::lineEvents(TComEvents& found)
{
    // Which counter change is which error bit or event.
    struct Change
    {
        uint32_t Serial::LineCounters::*count;
        uint32_t error;
        TComEvent event;
    };
    static constexpr Change changes[] = {
        {&Serial::LineCounters::bufOverrun, CE_RXOVER, evError},  {&Serial::LineCounters::overrun, CE_OVERRUN, evError},
        {&Serial::LineCounters::parity, CE_RXPARITY, evError},    {&Serial::LineCounters::frame, CE_FRAME, evError},
        {&Serial::LineCounters::brk, CE_BREAK, evBreak},          {&Serial::LineCounters::rng, 0, evRing},
        {&Serial::LineCounters::cts, 0, evCTS},                   {&Serial::LineCounters::dsr, 0, evDSR},
        {&Serial::LineCounters::dcd, 0, evRLSD},
    };
    Serial::LineCounters c;
    if (!countsOk || !dev.counters(c))
        return 0;
    uint32_t mask = 0;
    for (const Change& ch : changes)
        if (c.*ch.count != lastCounts.*ch.count) {
            mask |= ch.error;
            found |= ch.event;
        }
    if (mask)
        found |= evError;
    lastCounts = c;
    return mask;
}

void TDcComPort::onReadable()
{
    if (!startRead())
        return;
    const qsizetype before = inQueue.size();
    if (!drain()) {
        deviceGone();
        return;
    }
    handOn(before);
}

void TDcComPort::handOn(qsizetype before)
{
    TComEvents found;
    if (inQueue.size() > before) {
        found |= evRxChar;
        if (std::memchr(inQueue.constData() + before, eventChar, size_t(inQueue.size() - before)))
            found |= evRxFlag;
    }
    const uint32_t errors = lineEvents(found);
    if (uint64_t(inQueue.size()) * 5 >= uint64_t(readBufSize) * 4) {
        found |= evRx80Full;
        // A filling queue without the event character still goes to the line handler, which
        // caps over-long lines; otherwise reading would stop for good.
        found |= evRxFlag;
    }
    found &= events;
    if (!found) {
        resume();
        return;
    }
    QPointer<TDcComPort> self(this);
    const unsigned gen = generation;
    dispatching = true;
    dispatch(found, errors);
    if (!self)
        return;
    dispatching = false;
    if (generation != gen)
        return;   // a handler closed or reopened the port
    restartEvTimer();
    if (RxSleepTime == 0) {
        resume();
        return;
    }
    notifier->setEnabled(false);
    resting = true;
    restTimer.start(int(std::min<uint32_t>(RxSleepTime, INT_MAX)));
}

void TDcComPort::dispatch(TComEvents found, uint32_t errors)
{
    QPointer<TDcComPort> self(this);
    const unsigned gen = generation;
    // Runs one handler when its event was found; false once the port is gone or was reopened.
    const auto step = [&](TComEvent ev, const auto& fire) {
        if (found.testFlag(ev))
            guarded(fire);
        return self && generation == gen;
    };
    const auto notify = [this](const TComNotifyEvent& e) {
        if (e)
            e(this);
    };
    if (!step(evRxChar, [&] { if (OnRxChar) OnRxChar(this, InQueCount()); })
        || !step(evBreak, [&] { notify(OnBreak); })
        || !step(evRing, [&] { notify(OnRing); })
        || !step(evCTS, [&] { notify(OnCTS); })
        || !step(evDSR, [&] { notify(OnDSR); })
        || !step(evRxFlag, [&] { DoOnRxFlag(); })
        || !step(evRLSD, [&] { notify(OnRLSD); })
        || !step(evError, [&] { if (OnError) OnError(this, errors); }))
        return;
    step(evRx80Full, [&] { notify(OnRx80Full); });
}

void TDcComPort::DoOnRxFlag()
{
    const uint32_t n = InQueCount();
    if (n == 0)
        return;
    if (OnRxFlag) {
        OnRxFlag(this, n);
        return;
    }
    if (!OnRxMsg)
        return;
    QByteArray s;
    ReadStr(s, int(n));
    lines.Append(s);
    QPointer<TDcComPort> self(this);
    const unsigned gen = generation;
    QByteArrayView line;
    while (lines.Next(line)) {
        const QByteArray text = line.toByteArray();
        OnRxMsg(this, text);
        if (!self || generation != gen)
            return;
        if (MonitorLine)
            MonitorLine(text);
    }
    lines.Compact();
}

void TDcComPort::DoOnTmo()
{
    // A handler that runs a nested event loop (a message box) must not see its events again.
    if (!Connected() || dispatching)
        return;
    qCDebug(lcLinks, "COM%u: event time-out", port);
    QPointer<TDcComPort> self(this);
    const unsigned gen = generation;
    const auto alive = [&] { return self && generation == gen; };
    dispatching = true;
    guarded([this] { ReadStatus(); });
    if (!alive())
        return;
    if (!inQueue.isEmpty()) {
        if (events & evRxFlag)
            guarded([this] { DoOnRxFlag(); });
        else if (events & evRxChar)
            guarded([this] {
                if (OnRxChar)
                    OnRxChar(this, InQueCount());
            });
        else
            inQueue.clear();
    } else {
        guarded([this] {
            if (OnTmo)
                OnTmo(this);
        });
    }
    if (!self)
        return;
    dispatching = false;
    if (generation != gen)
        return;
    if (!resting)
        resume();
    restartEvTimer();
}

// --- I/O -------------------------------------------------------------------------------------

int TDcComPort::WriteBuf(const void* Buffer, int Count)
{
    if (Count <= 0)
        return 0;
    const auto* bytes = static_cast<const char*>(Buffer);
    int err = 0;
    {
        const std::lock_guard<std::mutex> g(writeLock);
        if (!dev.isOpen())
            return 0;
        int n = 0;
        if (outQueue.isEmpty())   // else the queue goes first: the bytes keep their order
            n = dev.write(bytes, Count, 0, &err);
        if (n >= 0) {
            if (n == Count)
                return Count;
            // Whole or not at all: a write cut short would cut a frame on the line.
            if (!outQueue.isEmpty() && outQueue.size() + (Count - n) > outBound) {
                if (!outFullLogged)
                    qCWarning(lcLinks, "COM%u: device not draining, %lld bytes waiting; writes refused",
                              port, qlonglong(outQueue.size()));
                outFullLogged = true;
                return 0;
            }
            outQueue.append(bytes + n, Count - n);
        }
    }
    if (err == 0) {
        if (QThread::currentThread() == thread())
            armWriter();
        else
            QMetaObject::invokeMethod(this, [this] { armWriter(); }, Qt::QueuedConnection);
        return Count;
    }
    qCDebug(lcLinks, "COM%u: write failed (%s)", port, qPrintable(Serial::SerialDevice::errorText(err)));
    if (RaiseErrors)
        throw EComIO(errText("Operation failed: ", err));
    return 0;
}

void TDcComPort::armWriter()
{
    if (!writer)
        return;
    const std::lock_guard<std::mutex> g(writeLock);
    writer->setEnabled(!outQueue.isEmpty());
}

void TDcComPort::onWritable()
{
    const std::lock_guard<std::mutex> g(writeLock);
    if (!writer)
        return;
    if (dev.isOpen() && !outQueue.isEmpty()) {
        int err = 0;
        const int n = dev.write(outQueue.constData(), int(std::min<qsizetype>(outQueue.size(), INT_MAX)), 0, &err);
        if (n >= 0) {
            outQueue.remove(0, n);
        } else {
            // The read side sees the hang-up and closes the port.
            qCDebug(lcLinks, "COM%u: write failed (%s), %lld bytes dropped", port,
                    qPrintable(Serial::SerialDevice::errorText(err)), qlonglong(outQueue.size()));
            outQueue.clear();
        }
    }
    if (outQueue.isEmpty()) {
        outQueue.clear();   // frees what a long stall held
        outFullLogged = false;
        writer->setEnabled(false);
    }
}

uint32_t TDcComPort::OutQueCount() const
{
    const std::lock_guard<std::mutex> g(writeLock);
    return uint32_t(std::min<qsizetype>(outQueue.size(), UINT32_MAX));
}

int TDcComPort::ReadStr(QByteArray& S, int Count)
{
    S.clear();
    if (!Connected() || Count <= 0)
        return 0;
    const qsizetype n = std::min<qsizetype>(Count, inQueue.size());
    S = inQueue.left(n);
    inQueue.remove(0, n);
    if (!resting && !dispatching)
        resume();
    return int(n);
}

void TDcComPort::ReadStatus()
{
    TComEvents modem;
    const uint32_t mask = lineEvents(modem);
    if (mask && OnError)
        OnError(this, mask);
}

void TDcComPort::PurgeIn()
{
    inQueue.clear();
    lines.Clear();
    if (!Connected())
        return;
    if (const int err = dev.flush(true, false); err && RaiseErrors)
        throw EComPurge(errText("Unable to purge com: ", err));
    if (!resting && !dispatching)
        resume();
}

void TDcComPort::PurgeOut()
{
    if (!Connected())
        return;
    {
        const std::lock_guard<std::mutex> g(writeLock);
        outQueue.clear();
        outFullLogged = false;
    }
    if (const int err = dev.flush(false, true); err && RaiseErrors)
        throw EComPurge(errText("Unable to purge com: ", err));
}

bool TDcComPort::ShowSetupDialog()
{
    return LinkHooks().ShowSetupDialog ? LinkHooks().ShowSetupDialog(this) : false;
}

// --- free routines ---------------------------------------------------------------------------

QString ComPortSettingsStr(const TDcComPort* Port)
{
    static const char parities[] = "NOEMS";
    static const char* const stops[] = {"1", "1.5", "2"};
    return QString::asprintf("COM%u:%s,%d,%c,%s", Port->Port(), BaudRateName(Port->BaudRate()), Port->DataBits(),
                             parities[std::min<int>(Port->Parity(), 4)], stops[std::min<int>(Port->StopBits(), 2)]);
}

int ScanChar(char Ch, int Len, const void* Buffer)
{
    if (Len <= 0 || !Buffer)
        return 0;
    const void* hit = std::memchr(Buffer, static_cast<unsigned char>(Ch), size_t(Len));
    return hit ? int(static_cast<const char*>(hit) - static_cast<const char*>(Buffer)) + 1 : 0;
}

void ShowComDiagnostic(TDcComPort* Port)
{
    if (Port && LinkHooks().ShowComDiagnostic)
        LinkHooks().ShowComDiagnostic(Port);
}
