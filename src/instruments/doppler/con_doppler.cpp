/*
 * Runs a Doppler log over TConHead. The constructor and each activation build one parameters
 * message from the held record, and SetParams keeps that message's payload in step with it, so
 * SendParams and ConNodeListChanged send it as it stands. Incoming messages pass through Write:
 * long enough data messages are decoded into lastData and handed to OnDopData before the base sees
 * them. A QPointer stops the work once a callback has deleted the controller.
 */
#include "instruments/doppler/con_doppler.h"

#include "core/con_exchange.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "instruments/common/instruments_log.h"

#include <QPointer>

TConDoppler::TConDoppler(QObject* owner) : TConHead(owner)
{
    ConClass = atDoppler;
    RemoteConnectType = 1;
    Priority = TPriority(DefaultPriority);
    SetNode(TNodes(DefaultNode));
    buildMessages();
}

TConDoppler::~TConDoppler()
{
    SetActive(false);
}

void TConDoppler::buildMessages()
{
    // The header is sized for the whole parameters message and the record's bytes are copied in at
    // PayloadAt, so later SetParams calls only rewrite that payload.
    InitMsgHeader(paramsMsg, uint16_t(DopplerMsg::ParamsMsgSize));
    SetMsgType(paramsMsg, mtDopplerParams);
    paramsMsg.setBytes(DopplerMsg::PayloadAt, params.Bytes.data(), params.Bytes.size());
}

void TConDoppler::SetParams(const TDopplerParams& P)
{
    params = P;
    paramsMsg.setBytes(DopplerMsg::PayloadAt, params.Bytes.data(), params.Bytes.size());
}

// --- settings ----------------------------------------------------------------------------------

bool TConDoppler::LoadSettings()
{
    if (StopLoadSettings)
        return true;
    if (!RegCtrl || !IsUsableKey(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    const QString name = QStringLiteral("Params");
    if (reg.ValueExists(Key, name)) {
        // A shorter stored record leaves zeros behind it.
        TDopplerParams p;
        reg.ReadBinary(Key, name, p.Bytes.data(), int(p.Bytes.size()));
        SetParams(p);
    } else {
        // With no stored record, the defaults are taken into the message as well.
        SetParams(TDopplerParams::Default());
    }
    ReadNodeKey(reg, {QString(), DefaultNode, DefaultPriority, atDoppler, 1});
    return true;
}

void TConDoppler::SaveSettings()
{
    if (!RegCtrl || !IsUsableKey(Key))
        return;
    RegCtrl->WriteBinary(Key, QStringLiteral("Params"), params.Bytes.data(), int(params.Bytes.size()));
}

// --- activation and sending --------------------------------------------------------------------

void TConDoppler::SetActive(bool Value)
{
    StartUp(Value, [this] { return LoadSettings(); }, [this] { buildMessages(); }, [this] { SendParams(); });
}

void TConDoppler::SendParams()
{
    // All three conditions must hold; the same bytes then go to the head and to the peers.
    if (Active() && CanSend() && AutoSend()) {
        qCDebug(lcInstruments, "Send Params");
        SendToHead(paramsMsg.view());
        SendToPeers(paramsMsg.view());
    }
    // The owner takes the record from here, also when nothing could be sent (a replay).
    TConHead::SendParams();
}

void TConDoppler::ConNodeListChanged(TNodes nd)
{
    // Peers get the record only while HasUserCfg is set; the base handles the list either way.
    if (HasUserCfg && CanSend()) {
        qCDebug(lcInstruments, "Send Params to Peers");
        SendToPeers(paramsMsg.view());
    }
    TConHead::ConNodeListChanged(nd);
}

// --- messages ----------------------------------------------------------------------------------

void TConDoppler::Write(const TConMsgView& Msg)
{
    // Data messages are decoded first; every message, including an invalid one, still reaches the
    // base.
    if (Msg.valid() && Msg.MsgType() == mtDopplerData)
        HeadDataReady(Msg);
    TConHead::Write(Msg);
}

void TConDoppler::HandleBBUser(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // A configuration from any image type other than the Doppler one is dropped before it is
    // decoded.
    if (ImageTypeOf(VersionInfo().Version) != DopplerMsg::ImageTypeDoppler)
        return;
    const TUserCfg cfg = TUserCfg::decode(Msg);
    const uint8_t subtype = cfg.Bytes[DopplerMsg::UserCfgParamsAt];
    if (subtype != DopplerMsg::SubtypeDoppler7 && subtype != DopplerMsg::SubtypeDoppler8)
        return;
    // The record starts at the subtype byte itself, and its length is whatever follows that offset
    // in the configuration.
    SetParams(TDopplerParams::fromBytes(cfg.Bytes.data() + DopplerMsg::UserCfgParamsAt,
                                        int(cfg.Bytes.size()) - DopplerMsg::UserCfgParamsAt));
    TConHead::HandleBBUser(Msg);
}

void TConDoppler::HeadDataReady(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    if (Msg.Length() < DopplerMsg::DataMsgSize) {
        // Kept in the log as it came, but nothing is read from it; the head is still polled.
        qCDebug(lcInstruments, "Doppler data from %d not decoded: length %d", int(Msg.Tx()), int(Msg.Length()));
        if (TBasicConExchange* ex = Connection())
            ex->LogMsg(Msg);
        if (AutoGetData)
            RequestData();
        return;
    }
    lastData = TDopplerData::fromBytes(Msg.data() + DopplerMsg::PayloadAt, TDopplerData::Size);
    // OnDopData may delete this controller. The QPointer is then null, and the base handler and
    // the next request are skipped, both after the callback and after the base handler.
    QPointer<TConDoppler> self(this);
    if (OnDopData)
        OnDopData(this, lastData);
    if (!self)
        return;
    TConHead::HeadDataReady(Msg);
    if (!self)
        return;
    if (AutoGetData)
        RequestData();
}
