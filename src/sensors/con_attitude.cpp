/*
 * Implements the attitude sensor's controller and its passive listener. TConAttitude starts
 * through StartUp with a settings loader, a builder for its parameter message and a parameter
 * send; it fills that message's 4 parameter bytes from the registry, pushes it to peers when the
 * node list changes, and for each long enough mtAttitudeData record decodes a TAttData, raises
 * OnAttitudeData and passes the message on. TConAttitudeClient only decodes such records and
 * raises its own event.
 */
#include "sensors/con_attitude.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

// --- TConAttitude ----------------------------------------------------------------------------

TConAttitude::TConAttitude(QObject* owner) : TConHead(owner)
{
    SetNode(DefaultNode);
    Priority = DefaultPriority;
    ConClass = atAttitude;
    RemoteConnectType = 1;
}

TConAttitude::~TConAttitude()
{
    SetActive(false);
}

void TConAttitude::SetActive(bool Value)
{
    // StartUp gets the settings loader, the step that sizes paramsMsg and sets its type, and the
    // base parameter send.
    StartUp(
        Value, [this] { return LoadSettings(); },
        [this] {
            InitMsgHeader(paramsMsg, AttitudeMsg::ParamsSize);
            SetMsgType(paramsMsg, mtAttitudeParams);
        },
        [this] { TConHead::SendParams(); });
}

bool TConAttitude::LoadSettings()
{
    // With StopLoadSettings set, success is reported without reading the registry, so the current
    // parameters stay.
    if (StopLoadSettings)
        return true;
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    std::array<uint8_t, AttitudeMsg::ParamBytes> params{};
    // The array starts zeroed, so any bytes ReadBinary does not write go out as zero.
    reg.ReadBinary(Key, QStringLiteral("Params"), params.data(), int(params.size()));
    paramsMsg.setBytes(AttitudeMsg::ParamsAt, params.data(), params.size());
    ReadNodeKey(reg, {QStringLiteral("LOCAL"), DefaultNode, DefaultPriority, atAttitude, 1});
    return true;
}

void TConAttitude::ConNodeListChanged(TNodes nd)
{
    if (HasUserCfg && CanSend()) {
        DebugOut("Send Params to Peers");
        SendToPeers(paramsMsg);
    }
    TConHead::ConNodeListChanged(nd);
}

void TConAttitude::Write(const TConMsgView& Msg)
{
    // Every other message type takes the head's full path.
    if (Msg.MsgType() != mtAttitudeData) {
        TConHead::Write(Msg);
        return;
    }
    // The record is logged once, by HeadDataReady; the head's own attitude handling (which
    // would log it again) is left out.
    if (Msg.Length() >= AttitudeMsg::MinDataLength)
        HeadDataReady(Msg);
    else
        DebugOut("Attitude record of %d bytes from %d ignored", int(Msg.Length()), int(Msg.Tx()));
    // Even a record too short to decode reaches the node-level write and resets the timeout.
    TConNode::Write(Msg);
    ResetTimeout();
}

void TConAttitude::HeadDataReady(const TConMsgView& Msg)
{
    // attData is replaced before the event, so AttData() inside a handler already returns the new
    // record.
    attData = TAttData::decode(Msg);
    if (OnAttitudeData)
        OnAttitudeData(this, attData);
    TConHead::HeadDataReady(Msg);
    // With AutoGetData set, each record received triggers RequestData.
    if (AutoGetData)
        RequestData();
}

void TConAttitude::SendParams()
{
    if (Active() && CanSend() && AutoSend()) {
        DebugOut("Send Params");
        SendToHead(paramsMsg);
        SendToPeers(paramsMsg);
    }
    TConHead::SendParams();
}

// --- TConAttitudeClient ----------------------------------------------------------------------

TConAttitudeClient::TConAttitudeClient(QObject* owner) : TConNode(owner)
{
    SetNode(DefaultNode);
    Priority = 0;
    ConClass = atAttitude;
    RemoteConnectType = 1;
    Ready = true;
}

TConAttitudeClient::~TConAttitudeClient()
{
    SetActive(false);
}

void TConAttitudeClient::Write(const TConMsgView& Msg)
{
    // A short record or a missing handler skips decoding; the message still reaches
    // TConNode::Write.
    if (Msg.MsgType() == mtAttitudeData && Msg.Length() >= AttitudeMsg::MinDataLength && OnAttitudeData)
        OnAttitudeData(this, TAttData::decode(Msg));
    TConNode::Write(Msg);
}
