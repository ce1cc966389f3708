#include "links/v4_com_port.h"

#include "links/links_log.h"

TV4ComPort::TV4ComPort(QObject* owner, TV4FrameCutter::TickSource ticks)
    : QObject(owner), port(new TDcComPort(this)), frames(0, std::move(ticks))
{
    port->SetReadBufSize(32768);
    port->SetWriteBufSize(32768);
    port->FlowControl.ControlDtr = dtrEnable;
    port->FlowControl.ControlRts = rtsEnable;
    port->SetEvTimeout(SilenceMs);
    port->RaiseErrors = false;
    port->SetBaudRate(br115200);
    port->OnRxChar = [this](QObject*, uint32_t n) { receive(n); };
    port->OnRxFlag = [this](QObject*, uint32_t n) { receive(n); };
    port->OnError = [](QObject*, uint32_t mask) { qCDebug(lcLinks, "V4SerialComms : Error %x", mask); };
    port->OnTmo = [this](QObject*) {
        setStatus(serTMO);
        frames.Silence();
        lines.Clear();
        if (OnTmo)
            OnTmo(this);
    };
    port->OnClose = [this](QObject*) {
        if (port->Waiting()) {   // the device went away
            frames.Silence();
            lines.Clear();
            setStatus(serTMO);
        }
    };
    frames.OnStatus = [this](TV4SerError e) { setStatus(e); };
    frames.OnActivity = [this] {
        if (OnV4Activity)
            OnV4Activity(this);
    };
}

void TV4ComPort::SetEventChar(uint8_t Value)
{
    lines.EventChar = char(Value);
    port->SetEventChar(Value);
}

void TV4ComPort::Open()
{
    port->SetEvents(TComEvents(evError) | evRx80Full | (frames.UseEventChar ? evRxFlag : evRxChar));
    port->Open();
    if (!port->Connected())
        setStatus(serTMO);   // waiting for its device: not a good line until traffic comes
}

void TV4ComPort::ClearBuffer()
{
    frames.Clear();
    lines.Clear();
}

void TV4ComPort::setStatus(TV4SerError err)
{
    status = err;
    if (OnV4Error)
        OnV4Error(this, err);
}

template <class Cutter>
bool TV4ComPort::deliver(Cutter& cutter, const QByteArray& bytes)
{
    QPointer<TV4ComPort> self(this);
    cutter.Append(bytes);
    QByteArrayView rec;
    while (cutter.Next(rec)) {
        if (OnRx)
            OnRx(this, rec);
        if (!self)
            return false;
    }
    cutter.Compact();
    return true;
}

void TV4ComPort::receive(uint32_t n)
{
    if (n == 0)
        return;
    QByteArray bytes;
    if (port->ReadStr(bytes, int(n)) <= 0)
        return;
    if (!(V4Mode ? deliver(frames, bytes) : deliver(lines, bytes)))
        return;   // a handler freed the port
    if (status != serOK)
        setStatus(serOK);
}
