#pragma once

// TV4ComPort: a serial port that cuts what it receives into frame records (V4Mode, sync
// V4SyncChar) or into lines ending in EventChar, and reports the frame status of the line.
//
// Status: each status the cutter finds (1 bad sync, 2 bad header, 3 stalled frame) fires
// OnV4Error; a receive event after a bad status reports 0 again. 1500 ms of silence reports 3,
// empties the buffer and fires OnTmo. A device that goes away, or is missing when the port
// opens, reports 3 once, so that the line shows as failed until traffic returns.
//
// Main thread only. The port never raises exceptions (RaiseErrors off).

#include "links/dc_com_port.h"
#include "links/line_cutter.h"
#include "links/v4_frame.h"

#include <QByteArrayView>
#include <QObject>

#include <functional>

using TV4CommsRxEvent = std::function<void(QObject* Sender, QByteArrayView Msg)>;
using TV4CommsV4ErrorEvent = std::function<void(QObject* Sender, TV4SerError err)>;
using TV4CommsActivityEvent = std::function<void(QObject* Sender)>;

class TV4ComPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 Port READ Port WRITE SetPort)
    Q_PROPERTY(ComDefs::TBaudRate BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(quint8 DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(ComDefs::TParity Parity READ Parity WRITE SetParity)
    Q_PROPERTY(ComDefs::TStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(quint8 EventChar READ EventChar WRITE SetEventChar)
    Q_PROPERTY(quint32 RxSleepTime READ RxSleepTime WRITE SetRxSleepTime)
    Q_PROPERTY(bool V4Mode MEMBER V4Mode)
    Q_PROPERTY(char V4SyncChar READ V4SyncChar WRITE SetV4SyncChar)
    Q_PROPERTY(bool UseEventChar READ UseEventChar WRITE SetUseEventChar)

public:
    static constexpr uint32_t SilenceMs = 1500;

    // ticks: the millisecond clock of the frame cutter (tests drive their own).
    explicit TV4ComPort(QObject* owner = nullptr, TV4FrameCutter::TickSource ticks = {});

    uint32_t Port() const { return port->Port(); }
    void SetPort(uint32_t Value) { port->SetPort(std::clamp<uint32_t>(Value, 1, 99)); }
    TBaudRate BaudRate() const { return port->BaudRate(); }
    void SetBaudRate(TBaudRate Value) { port->SetBaudRate(Value); }
    void SetBaudRateUser(uint32_t Value) { port->SetBaudRateUser(Value); }
    uint8_t DataBits() const { return port->DataBits(); }
    void SetDataBits(uint8_t Value) { port->SetDataBits(Value); }
    TParity Parity() const { return port->Parity(); }
    void SetParity(TParity Value) { port->SetParity(Value); }
    TStopBits StopBits() const { return port->StopBits(); }
    void SetStopBits(TStopBits Value) { port->SetStopBits(Value); }
    uint8_t EventChar() const { return port->EventChar(); }
    void SetEventChar(uint8_t Value);
    uint32_t RxSleepTime() const { return port->RxSleepTime; }
    void SetRxSleepTime(uint32_t Value) { port->RxSleepTime = Value; }
    char V4SyncChar() const { return frames.SyncChar; }
    void SetV4SyncChar(char Value) { frames.SyncChar = Value; }
    bool UseEventChar() const { return frames.UseEventChar; }
    void SetUseEventChar(bool Value) { frames.UseEventChar = Value; }
    bool V4Mode = false;

    void Open();
    void Close() { port->Close(); }
    bool Active() const { return port->Active(); }
    bool Connected() const { return port->Connected(); }
    int WriteStr(const QByteArray& S) { return port->WriteStr(S); }
    void ClearBuffer();

    TDcComPort* ComPort() const { return port; }
    TV4SerError Status() const { return status; }

    // Bad input seen since creation.
    int BadSyncCount() const { return frames.BadSyncCount; }
    int BadHdrCount() const { return frames.BadHdrCount; }
    int TmoCount() const { return frames.TmoCount; }
    int OverLongLines() const { return lines.OverLongCount; }
    int SplicedCount() const { return frames.SplicedCount; }   // records dropped as spliced

    // The frame record last handed to OnRx came while sync was in doubt; the handler checks its
    // message and refuses it (counted as spliced, status 2) or reports it dropped.
    bool RecordInDoubt() const { return frames.RecordInDoubt(); }
    void RefuseRecord() { frames.RefuseRecord(); }
    void RecordDropped() { frames.RecordDropped(); }

    TV4CommsRxEvent OnRx;                 // one record, or one line
    TV4CommsV4ErrorEvent OnV4Error;       // each status set
    TV4CommsActivityEvent OnV4Activity;   // a frame is arriving
    TComNotifyEvent OnTmo;                // the line went silent

private:
    void receive(uint32_t n);
    // Hands every complete record to OnRx; false when a handler freed this port.
    template <class Cutter>
    bool deliver(Cutter& cutter, const QByteArray& bytes);
    void setStatus(TV4SerError err);

    TDcComPort* port;
    TV4FrameCutter frames;
    TLineCutter lines;
    TV4SerError status = serOK;
};
