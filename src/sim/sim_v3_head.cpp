#include "sim/sim_v3_head.h"

#include "core/byte_order.h"

TSimV3Head::TSimV3Head(TNodes node) : head(node) {}

std::vector<uint8_t> TSimV3Head::Codes() const
{
    std::vector<uint8_t> codes;
    for (const QByteArray& b : commands)
        codes.push_back(b.size() > 5 ? uint8_t(b[5]) : 0xFF);
    return codes;
}

bool TSimV3Head::TakeReply(QByteArray& record)
{
    if (out.empty())
        return false;
    record = std::move(out.front());
    out.pop_front();
    return true;
}

void TSimV3Head::reply(uint8_t type, QByteArrayView data)
{
    QByteArray r(6, '\0');
    r[2] = 1;
    r[3] = char(head.Node());
    r[4] = 1;
    r[5] = char(type);
    r.append(data);
    LE::put16(reinterpret_cast<uint8_t*>(r.data()), uint16_t(r.size()));
    out.push_back(r);
}

QByteArray TSimV3Head::ask(uint8_t msgType, uint8_t expect, uint8_t arg)
{
    TConMsg m(ConMsgHeaderSize + 1);
    InitMsgHeader(m, ConMsgHeaderSize + 1, head.Node());
    SetMsgType(m, msgType, NodeConsole);
    m.setU8(ConMsgOffset::Payload, arg);
    head.receive(m);
    TConMsg answer;
    while (head.TakeOutput(answer))
        if (answer.MsgType() == expect)
            return QByteArray(reinterpret_cast<const char*>(answer.data()) + ConMsgOffset::Payload,
                              answer.Length() - ConMsgOffset::Payload);
    return {};
}

void TSimV3Head::receive(QByteArrayView block)
{
    commands.emplace_back(block.toByteArray());
    if (block.size() < 6)
        return;
    if (silentNext) {
        silentNext = false;
        return;
    }
    if (busyNext) {
        busyNext = false;
        reply(Busy);
        return;
    }
    switch (uint8_t(block[5])) {
    case 0: reply(Nak); break;
    case 2: reply(Version, ask(mtSendVersion, mtVersionData)); break;
    case 3:
        ask(mtReBoot, mtNull);
        reply(Ack);
        break;
    case 4: reply(BBUser, ask(mtSendBBUser, mtBBUserData)); break;
    case 10: reply(Data, ask(mtSendData, mtHeadData)); break;
    case 17: {
        // The aux answer carries the text the command sent, at its own place in the data.
        QByteArray data = block.sliced(std::min<qsizetype>(8, block.size())).toByteArray().left(104);
        data.append(QByteArray(104 - data.size(), '\0'));
        reply(Aux, data);
        break;
    }
    case 32:
        switched = true;
        reply(Ack);
        break;
    default: reply(Ack); break;
    }
}
