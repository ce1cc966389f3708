#include "links/con_ghost_client_socket.h"

#include "core/con_exchange.h"
#include "core/device_defs.h"
#include "core/head_records.h"
#include "core/sys_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int AliveFlagsAt = ConMsgHeaderSize + 7;
constexpr uint16_t LineControlAtStart = 0x2007;   // 8-bit samples, continuous, scan right, reply ASL

// Metres of a range word: tenths of its unit in bits 0-13, the unit in 14-15.
double rangeMetres(uint16_t Word)
{
    return (Word & HeadData::RangeValueMask) / TBasicSonarProcessor::RangeUnitFactor(Word >> HeadData::RangeUnitShift) /
           10.0;
}

} // namespace

TConSonarGhostClientSocket::TConSonarGhostClientSocket(QObject* Owner, TConSocketProcessor* Processor,
                                                       TConExchange* Exchange, const QByteArray& AttachPacket)
    : TServerGhostClient(Owner, Processor, Exchange, AttachPacket), lineMsg(uint16_t(MaxBins + LineOverhead)),
      aliveMsg(uint16_t(ConMsgHeaderSize + HeadRec::AliveSize))
{
    lineMsg.setTx(Node());
    lineMsg.setRx(NodeConsole);
    SetMsgType(lineMsg, mtHeadData);
    lineMsg.setU16(HeadData::N, uint16_t(MaxBins + HeadData::SonarOverhead));
    lineMsg.setU8(HeadData::HeadType, 2);
    lineMsg.setU8(HeadData::Flags, 16);
    lineMsg.setU16(HeadData::Control, LineControlAtStart);

    aliveMsg.setTx(NodeConsole);
    aliveMsg.setRx(Node());
    SetMsgType(aliveMsg, mtAlive);
    aliveMsg.setU8(AliveFlagsAt, NeedsParamsFlags);

    connect(&pacing, &QTimer::timeout, this, &TConSonarGhostClientSocket::pacingTick);
}

TConSonarGhostClientSocket::~TConSonarGhostClientSocket()
{
    TConSonarGhostClientSocket::SetActive(false);
}

void TConSonarGhostClientSocket::SetActive(bool Value)
{
    if (!Value)
        pacing.stop();
    TServerGhostClient::SetActive(Value);
}

void TConSonarGhostClientSocket::Write(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtVersionData:
        versionMsg = TConMsg::copyOf(Msg);
        break;
    case mtHeadData:
        addLine(Msg);
        break;
    case mtBBUserData:
        bbUserMsg = TConMsg::copyOf(Msg);
        bbUserKnown = true;
        break;
    case mtHeadCommand:
        if (Msg.u8(HeadCommand::SubCommandOffset) == HeadCommand::Params) {
            if (ReadParamsCommand(Msg, headParams))
                updateFromParams();
            else
                DebugOut("Ghost: head parameters of %d bytes, need %d", Msg.Length(), HeadCommand::ParamsLength);
        } else if (Msg.u8(HeadCommand::SubCommandOffset) == HeadCommand::Gains) {
            if (!ReadGainsCommand(Msg, headParams))
                DebugOut("Ghost: head gains of %d bytes, need %d", Msg.Length(), HeadCommand::GainsLength);
        }
        break;
    default:
        break;
    }
    TConNode::Write(Msg);
}

void TConSonarGhostClientSocket::ProcessMessage(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtReBoot:
        aliveMsg.setU8(AliveFlagsAt, NeedsParamsFlags);
        pending = 0;
        queue.clear();
        break;
    case mtHeadCommand:
        if (Msg.u8(HeadCommand::SubCommandOffset) == HeadCommand::Params) {
            if (ReadParamsCommand(Msg, clientParams)) {
                aliveMsg.setU8(AliveFlagsAt, StateFlags() & ~NeedsParamsFlags);
                updateFromParams();
            } else {
                DebugOut("Ghost: client parameters of %d bytes, need %d", Msg.Length(), HeadCommand::ParamsLength);
            }
        } else if (Msg.u8(HeadCommand::SubCommandOffset) == HeadCommand::Gains) {
            if (!ReadGainsCommand(Msg, clientParams))
                DebugOut("Ghost: client gains of %d bytes, need %d", Msg.Length(), HeadCommand::GainsLength);
        }
        break;
    case mtSendVersion:
        if (bbUserKnown)
            SendToClient(versionMsg);
        break;
    case mtSendBBUser:
        if (bbUserKnown) {
            SendToClient(bbUserMsg);
            aliveMsg.setU8(AliveFlagsAt, SentCfgFlags);
        }
        break;
    case mtSendData:
        requestData();
        break;
    default:
        break;
    }
}

void TConSonarGhostClientSocket::TimerTick(QObject*)
{
    if (!lineSent)
        sendAlive();
    lineSent = false;
}

void TConSonarGhostClientSocket::addLine(const TConMsgView& Msg)
{
    if (!lan.AddPart(Msg))
        return;
    const TConMsgView joined = lan.GetMsg();
    const uint16_t len = joined.Length();
    if (len == 0)
        return;
    parsed.setLength(len);
    std::memcpy(parsed.data(), joined.data(), len);
    // Only scan lines whose samples lie within the message are taken.
    if (!parser.Process(parsed))
        return;
    TConMsg slot;
    while (queue.size() >= size_t(MaxQueued)) {
        slot = std::move(queue.front());
        queue.pop_front();
    }
    slot.setLength(len);
    std::memcpy(slot.data(), parsed.data(), len);
    queue.push_back(std::move(slot));
}

void TConSonarGhostClientSocket::updateFromParams()
{
    TCtrlSet ctl(lineMsg.u16(HeadData::Control));
    ctl.set(cont, headParams.HeadControlBit(cont));
    lineMsg.setU16(HeadData::Control, ctl.word());
    effectiveStep = std::max(clientParams.Step(), headParams.Step());
}

void TConSonarGhostClientSocket::requestData()
{
    if (!bbUserKnown)
        return;
    if (pending < 2)
        ++pending;
    if (!pacing.isActive())
        pacing.start(std::max(MinPacingMs, (clientParams.RangeWord() & HeadData::RangeValueMask) / 10));
}

void TConSonarGhostClientSocket::pacingTick()
{
    if (!buildLine())
        return;
    if (pending <= 1)
        pacing.stop();
    pending = std::max(0, pending - 1);
    lineSent = true;
    SendToClient(lineMsg);
}

int TConSonarGhostClientSocket::clientBins() const
{
    return std::min<int>(clientParams.Bins(), MaxBins);
}

bool TConSonarGhostClientSocket::clientChan2() const
{
    return clientParams.HeadControlBit(chan2);
}

bool TConSonarGhostClientSocket::buildLine()
{
    const int n = clientBins();
    if (n == 0)
        return false;
    std::memset(lineMsg.data() + HeadData::Samples, 0, size_t(n));
    bool produced = false;
    uint16_t limit1 = 0, limit2 = 0;
    const auto take = [&](const TConMsg& line) {
        lastBearing = line.u16(HeadData::Bearing);
        limit1 = line.u16(HeadData::LeftLimit);
        limit2 = line.u16(HeadData::RightLimit);
        resample(line);
        produced = true;
    };
    if (clientParams.HeadControlBit(hasmot)) {
        int sum = 0;
        while (!queue.empty()) {
            const TConMsg line = std::move(queue.front());
            queue.pop_front();
            if (!InSector(headParams.LeftLimit(), headParams.RightLimit(), line.u16(HeadData::Bearing)))
                continue;
            sum += line.u8(HeadData::Step);
            take(line);
            if (sum >= effectiveStep)
                break;
        }
    } else if (!queue.empty()) {
        const TConMsg line = std::move(queue.front());
        queue.pop_front();
        lineMsg.setU16(HeadData::Control, line.u16(HeadData::Control));
        take(line);
    }
    if (!produced)
        return false;
    const int ch = clientChan2() ? 1 : 0;
    lineMsg.setU16(ConMsgOffset::Length, uint16_t(n + LineOverhead));
    lineMsg.setU16(HeadData::N, uint16_t(n + HeadData::SonarOverhead));
    lineMsg.setU16(HeadData::Range, clientParams.RangeWord());
    lineMsg.setU32(24, clientParams.TxDds(ch));
    lineMsg.setU8(28, clientParams.ChanGain(ch));
    lineMsg.setU16(29, clientParams.ChanSlope(ch));
    lineMsg.setU8(HeadData::AdSpan, clientParams.ChanAdSpan(ch));
    lineMsg.setU8(HeadData::AdLow, clientParams.ChanAdLow(ch));
    lineMsg.setU16(HeadData::ZeroSamples, 0);
    lineMsg.setU16(35, clientParams.AdInterval());
    lineMsg.setU16(HeadData::LeftLimit, limit1);
    lineMsg.setU16(HeadData::RightLimit, limit2);
    lineMsg.setU8(HeadData::Step, uint8_t(effectiveStep));
    lineMsg.setU16(HeadData::Bearing, lastBearing);
    lineMsg.setU16(HeadData::D, uint16_t(n));
    return true;
}

// Client bin i takes the line's sample at i times (client range x samples / line range /
// bins), the higher of what is there already.
void TConSonarGhostClientSocket::resample(const TConMsg& Line)
{
    const int n = clientBins();
    const int a = Line.u16(HeadData::D);
    const double b = rangeMetres(Line.u16(HeadData::Range));
    const double c = rangeMetres(clientParams.RangeWord());
    if (n <= 0 || b <= 0)
        return;
    const float factor = float(c * a / b / n);
    uint8_t* out = lineMsg.data() + HeadData::Samples;
    for (int i = 0; i < n; ++i) {
        const double p = std::nearbyint(double(i) * double(factor));
        const uint8_t v = p >= 0 && p < a ? Line.u8(size_t(HeadData::Samples + int(p))) : 0;
        out[i] = std::max(out[i], v);
    }
}

void TConSonarGhostClientSocket::sendAlive()
{
    aliveMsg.setU8(ConMsgHeaderSize, uint8_t(pending));
    aliveMsg.setU32(ConMsgHeaderSize + 1, GetMsOfDay());
    SendToClient(aliveMsg);
    // Only the client hears the master state again: nothing on the list changed, and a master
    // head told of a change resends its parameters, so a list notice each second would keep it
    // from ever asking for data while the ghost waits for its first line.
    ConNodeListChanged(Node());
}
