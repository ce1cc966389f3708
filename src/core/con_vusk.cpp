#include "core/con_vusk.h"

#include "core/con_exchange.h"

namespace {

constexpr int FirstRequestAt = 6;   // 1 in the first request after creation, then 0
constexpr uint8_t AliveAskBit = 0x40;   // in alive payload byte 7: the card wants a request

} // namespace

TConVusk::TConVusk(QObject* owner) : TConNode(owner)
{
    SetNode(VuskNode);
    Priority = DefaultPriority;
    ConClass = atVusk;
    // The controller's fixed request fields, sent as they are.
    request = {0x00, 0x03, 15, 0xFF, 0x0F, 1, 1};
    static constexpr uint16_t Words[7] = {4, 4, 4, 4, 4, 1, 1};
    for (int i = 0; i < 7; ++i)
        LE::put16(request.data() + 7 + 2 * i, Words[i]);
}

TConVusk::~TConVusk()
{
    SetActive(false);
}

void TConVusk::SetActive(bool Value)
{
    if (Value)
        Ready = true;
    TConNode::SetActive(Value);
}

void TConVusk::Write(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtAlive:
        if (Msg.u8(ConMsgOffset::Payload + 7) & AliveAskBit)
            SendRequest();
        break;
    case mtVuskData:
        HandleData(Msg);
        break;
    case mtTimeout:
        if (OnTimeout)
            OnTimeout(this);
        SendRequest();
        break;
    default:
        break;
    }
    TConNode::Write(Msg);
}

void TConVusk::TakeControl()
{
    if (TBasicConExchange* ex = Connection())
        ex->MoveToFront(this, Node());
}

void TConVusk::SendRequest()
{
    TBasicConExchange* ex = Connection();
    if (!Active() || !ex)
        return;
    SetVuskChecksum(request);
    TConMsg m(RequestSize);
    InitMsgHeader(m, RequestSize);
    SetMsgType(m, mtVuskReq);
    m.setBytes(ConMsgHeaderSize, request.data(), request.size());
    ex->Send(this, NodeConsole, false, m);
    request[FirstRequestAt] = 0;
}

void TConVusk::HandleData(const TConMsgView& Msg)
{
    constexpr int P = ConMsgOffset::Payload;
    // Words the message does not hold read as 0.
    const TButCodeSet keyStat = TButCodeSet::fromWord(Msg.u16(P + 2));
    const TButCodeSet keyDn = TButCodeSet::fromWord(Msg.u16(P + 4));
    const TButCodeSet keyUp = TButCodeSet::fromWord(Msg.u16(P + 6));
    std::array<int16_t, PotCodeCount> counts{};
    for (int k = 0; k < PotCodeCount; ++k)
        counts[size_t(k)] = Msg.i16(size_t(P + 8 + 2 * k));

    bool counted = false;
    if (Msg.PayloadSize() < DataSize) {
        DebugOut("TConVusk:Short Vusk Data %d bytes", Msg.PayloadSize());
    } else if (Msg.u16(P) != DataSync) {
        DebugOut("TConHead:Bad Vusk Sync");
    } else {
        counted = !keyDn.empty() || !keyUp.empty();
        for (int16_t c : counts)
            counted = counted || c != 0;
    }

    if (counted) {
        if (OnVuskKnob)
            for (int k = 0; k < PotCodeCount; ++k) {
                const int change = int16_t(counts[size_t(k)] * KnobScale[size_t(k)]);
                if (change != 0)
                    OnVuskKnob(this, TPotCodes(k), change);
            }
        if (OnVuskKey)
            for (int k = 0; k < ButCodeCount; ++k)
                if (keyDn.contains(TButCodes(k)))
                    OnVuskKey(this, TButCodes(k));
        if (OnVuskKeyUp)
            for (int k = 0; k < ButCodeCount; ++k)
                if (keyUp.contains(TButCodes(k)))
                    OnVuskKeyUp(this, TButCodes(k));
    }
    if (OnVuskKeyState)
        OnVuskKeyState(this, keyStat, keyDn, keyUp);
}
