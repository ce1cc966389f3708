#pragma once

// A ghost: a remote program watching a scanning sonar this console drives, with its own range,
// bin count and step, without control of the head. To that program the ghost looks like a head
// of its own (alives, version and board-user answers, one scan line per data request); nothing
// it sends reaches the real head. Its lines are built from the real head's lines passing
// through the exchange, resampled to the client's range and bins and, for a mechanically
// scanned head, max-merged until the client's step is covered.

#include "core/lan_processor.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "links/con_client_sockets.h"

#include <QTimer>

#include <deque>

class TConSonarGhostClientSocket : public TServerGhostClient
{
    Q_OBJECT
public:
    static constexpr int MaxBins = 1501;
    static constexpr int LineOverhead = HeadData::Samples;   // 46
    static constexpr int MaxQueued = 101;
    static constexpr int MinPacingMs = 10;
    static constexpr uint8_t NeedsParamsFlags = 0x40, SentCfgFlags = 0xC0;

    TConSonarGhostClientSocket(QObject* Owner, TConSocketProcessor* Processor, TConExchange* Exchange,
                               const QByteArray& AttachPacket);
    ~TConSonarGhostClientSocket() override;

    void SetActive(bool Value) override;
    // What the exchange delivers on the node: kept or turned into lines; never sent on as is.
    void Write(const TConMsgView& Msg) override;
    // What the ghost's client sends.
    void ProcessMessage(const TConMsgView& Msg) override;
    // No line since the last tick: an alive.
    void TimerTick(QObject* Sender) override;

    int Pending() const { return pending; }
    int Queued() const { return int(queue.size()); }
    uint8_t StateFlags() const { return aliveMsg.u8(ConMsgHeaderSize + 7); }
    int PacingInterval() const { return pacing.interval(); }
    const TSonarParamsRec& HeadParams() const { return headParams; }
    const TSonarParamsRec& ClientParams() const { return clientParams; }

private:
    void addLine(const TConMsgView& Msg);
    void updateFromParams();
    void requestData();
    void pacingTick();
    bool buildLine();
    void resample(const TConMsg& Line);
    void sendAlive();
    int clientBins() const;
    bool clientChan2() const;

    TLanProcessor lan;
    TSonarProcessor parser;
    TConMsg parsed;          // the joined line, as the parser works on it
    TSonarParamsRec headParams;
    TSonarParamsRec clientParams;
    TConMsg lineMsg;         // the line built for the client, header prebuilt
    TConMsg aliveMsg;
    TConMsg versionMsg;
    TConMsg bbUserMsg;
    bool bbUserKnown = false;
    int pending = 0;
    bool lineSent = false;
    int effectiveStep = 0;
    uint16_t lastBearing = 0;
    QTimer pacing;
    std::deque<TConMsg> queue;
};

// Behaves exactly as the sonar ghost; the client asked for it by its own kind.
class TConSidescanGhostClientSocket : public TConSonarGhostClientSocket
{
    Q_OBJECT
public:
    using TConSonarGhostClientSocket::TConSonarGhostClientSocket;
};
