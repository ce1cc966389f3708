#include "links/con_quor_nav_ruvel_hs_comms.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "links/links_log.h"

#include <algorithm>

TConQuorNavRuvelHsComms::TConQuorNavRuvelHsComms(QObject* owner, THubFrameCutter::TMsClock ms)
    : TConNode(owner), frames(std::move(ms))
{
    port.SetReadBufSize(32768);
    port.SetWriteBufSize(32768);
    port.FlowControl.ControlDtr = dtrEnable;
    port.FlowControl.ControlRts = rtsEnable;
    port.SetEvTimeout(1500);
    port.RaiseErrors = false;
    port.OnRxChar = [this](QObject*, uint32_t count) { Receive(count); };
    NoRoute = true;
}

TConQuorNavRuvelHsComms::~TConQuorNavRuvelHsComms()
{
    SetActive(false);
}

bool TConQuorNavRuvelHsComms::LoadSettings()
{
    if (!RegCtrl || Key.isEmpty())
        return false;
    TRegistryCtrl& r = *RegCtrl;
    enabled = r.ReadBool(Key, QStringLiteral("Enabled"), false);
    hubNode = TNodes(r.ReadInteger(Key, QStringLiteral("Node"), 90));
    const int number = r.ReadInteger(Key, QStringLiteral("Port"), 0);
    if (number > 0)
        port.SetPort(uint32_t(number));
    // The user rate first: "Baud" 13 picks it, any other "Baud" wins over it.
    port.SetBaudRateUser(uint32_t(r.ReadInteger(Key, QStringLiteral("BaudRate"), 115200)));
    const uint8_t baud = r.ReadByte(Key, QStringLiteral("Baud"), br115200);
    port.SetBaudRate(baud <= brUser ? TBaudRate(baud) : br115200);
    port.RxSleepTime = uint32_t(r.ReadInteger(Key, QStringLiteral("ComRxSleepTime"), 1));
    Priority = TPriority(std::clamp(r.ReadInteger(Key, QStringLiteral("Priority"), 128), 0, 255));
    ConClass = atQelm;
    return number != 0 && enabled;
}

void TConQuorNavRuvelHsComms::SetActive(bool Value)
{
    if (Value && !Active()) {
        Ready = LoadSettings();
        if (Ready) {
            port.SetEvents(evRxChar | evError | evRx80Full);
            port.Open();
            // A device that is not there yet is waited for, as every port here is.
            Ready = port.Active();
        }
    } else if (!Value && Active()) {
        port.Close();
    }
    TConNode::SetActive(Value);
    if (Value && !Active())
        port.Close();
}

void TConQuorNavRuvelHsComms::Receive(uint32_t Count)
{
    QByteArray bytes;
    if (Count == 0 || port.ReadStr(bytes, int(Count)) <= 0)
        return;
    qCDebug(lcLinks, "TConQuorNavRuvelHsComms : Read %u", Count);
    frames.Append(bytes);
    QByteArray block;
    while (frames.Next(block))
        ForwardBlock(block);
}

void TConQuorNavRuvelHsComms::ForwardBlock(const QByteArray& Block)
{
    TBasicConExchange* ex = Connection();
    if (!ex || Block.isEmpty())
        return;
    qCDebug(lcLinks, "SendHsMessageToNode : Bl =%u", LE::get32(reinterpret_cast<const uint8_t*>(Block.leftJustified(4, '\0').constData())));
    ++blocks;
    const TDateTime now = DateTimeToDouble(LocalNow());
    const qsizetype total = Block.size();
    for (qsizetype off = 0, part = 0; off < total; off += MaxPart, ++part) {
        const int n = int(std::min<qsizetype>(MaxPart, total - off));
        const bool last = off + n >= total;
        TConMsg m(uint16_t(ConMsgHeaderSize + n));
        m.setTime(now);
        m.setTx(hubNode);
        m.setRx(NodeConsole);
        m.setMsgType(mtQuorNavRuvelHsData);
        m.setSeq(uint8_t((part & 0x7F) | (last ? SeqLastBit : 0)));
        m.setNode(hubNode);
        m.setBytes(ConMsgHeaderSize, Block.constData() + off, size_t(n));
        ex->Send(this, hubNode, false, m);
        if (Connection() != ex)
            return;   // a receiver took the link off its exchange
    }
}
