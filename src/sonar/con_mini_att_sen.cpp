/*
 * Keeps the mini attitude sensor's parameter block (a mode byte followed by calibration) and
 * rebuilds a ready-to-send command message from it whenever the block or the node changes. Setters
 * change the block, rebuild the message and send it. SetActive hands LoadSettings, buildParamsMsg
 * and the base SendParams to StartUp, and the destructor saves the block before deactivating.
 * Incoming user configurations are checked by head type and subtype before their leading bytes are
 * kept as calibration. Each data reply is recorded and handed to OnMiniAttData, then the next
 * request follows when AutoGetData is on.
 */
#include "sonar/con_mini_att_sen.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "sonar/con_basic_sonar.h"

#include <algorithm>

namespace {

// Byte offset of the first of the twelve little-endian scale floats: 12 floats of 4 bytes run from
// offset 49 to 96, inside the 117-byte block.
constexpr int ScalesAt = 49;
constexpr int ScaleCount = 12;

} // namespace

// params is set in the initializer list before SetNode runs, because SetNode rebuilds paramsMsg
// from the block.
TConMiniAttSen::TConMiniAttSen(QObject* owner) : TConHead(owner), params(DefaultParams())
{
    SetNode(DefaultNode);
    Priority = DefaultPriority;
    ConClass = atMiniAttSen;
    RemoteConnectType = 1;
}

TConMiniAttSen::~TConMiniAttSen()
{
    // The block is saved first, so the next LoadSettings reads the block as it was last changed.
    SaveParams();
    SetActive(false);
}

TConMiniAttSen::TParams TConMiniAttSen::DefaultParams()
{
    TParams p{};
    // Offsets 1..48 stay zero from the value-initialised array.
    p[0] = 1;
    for (int i = 0; i < ScaleCount; ++i)
        LE::putF32(p.data() + ScalesAt + 4 * i, 1.0f);
    return p;
}

void TConMiniAttSen::buildParamsMsg()
{
    // The message is rebuilt whole, not patched: a fresh buffer gets the header, the type and the
    // full block after ConMsgHeaderSize. Any change to params must be followed by this call before
    // a send.
    paramsMsg = TConMsg(ParamsMsgSize);
    InitMsgHeader(paramsMsg, ParamsMsgSize);
    SetMsgType(paramsMsg, mtMiniAtt_Cmd);
    paramsMsg.setBytes(ConMsgHeaderSize, params.data(), params.size());
}

void TConMiniAttSen::SetNode(TNodes Value)
{
    // The message is rebuilt after the base has taken the new node.
    TConHead::SetNode(Value);
    buildParamsMsg();
}

void TConMiniAttSen::SetMode(uint8_t Mode)
{
    params[0] = Mode;
    buildParamsMsg();
    SendParams();
}

void TConMiniAttSen::SetCalibration(std::span<const uint8_t, CalibrationSize> Cal)
{
    // The 116 calibration bytes go to offsets 1..116, right after the mode byte. The span's fixed
    // extent makes the size exact.
    std::copy(Cal.begin(), Cal.end(), params.begin() + 1);
    buildParamsMsg();
    SendParams();
}

bool TConMiniAttSen::LoadSettings()
{
    // With StopLoadSettings set, the load counts as done and neither the block nor the node is
    // touched.
    if (StopLoadSettings)
        return true;
    TRegistryCtrl* reg = RegCtrl.data();
    if (!reg || Key.isEmpty())
        return false;
    // A missing block leaves the default one: zeros would send the sensor a calibration of
    // zero scales.
    TParams stored{};
    // Any positive byte count from the store replaces the whole block.
    if (reg->ReadBinary(Key, QStringLiteral("Params"), stored.data(), ParamsSize) > 0)
        params = stored;
    // The defaults match those the constructor sets: node, priority, class and connect type.
    ReadNodeKey(*reg, {QString(), DefaultNode, DefaultPriority, atMiniAttSen, 1});
    return true;
}

void TConMiniAttSen::SaveParams()
{
    if (TRegistryCtrl* reg = RegCtrl.data(); reg && !Key.isEmpty())
        reg->WriteBinary(Key, QStringLiteral("Params"), params.data(), ParamsSize);
}

void TConMiniAttSen::SetActive(bool Value)
{
    // The sensor restarts on every switch-on, also one while it runs.
    StartUp(Value, [this] { return LoadSettings(); }, [this] { buildParamsMsg(); }, [this] { TConHead::SendParams(); },
            true);
}

void TConMiniAttSen::SendParams()
{
    // Only an active node that may send and has AutoSend on sends the block. The base SendParams
    // runs in every case.
    if (Active() && CanSend() && AutoSend()) {
        qCDebug(lcConSonar) << "Send Params";
        SendToHead(paramsMsg);
        SendToPeers(paramsMsg);
    }
    TConHead::SendParams();
}

void TConMiniAttSen::ConNodeListChanged(TNodes nd)
{
    // Once the head's user configuration has arrived, the peers get the block again whenever the
    // node list changes.
    if (HasUserCfg && CanSend()) {
        qCDebug(lcConSonar) << "Send Params to Peers";
        SendToPeers(paramsMsg);
    }
    TConHead::ConNodeListChanged(nd);
}

void TConMiniAttSen::Write(const TConMsgView& Msg)
{
    // A peer's block (type mtMiniAtt_Cmd) is accepted and left alone.
    if (Msg.MsgType() == mtMiniAtt_Data)
        HeadDataReady(Msg);
    TConHead::Write(Msg);
}

void TConMiniAttSen::HandleBBUser(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    const TUserCfg cfg = TUserCfg::decode(Msg);
    // Unless this head's type is BoardType and the configuration's generic subtype is an attitude
    // sensor's, the message is logged and dropped, and the base handler is skipped too.
    if (GetHeadType() != BoardType || !IsAttSenSubtype(cfg.GenericSubtype())) {
        qCDebug(lcConSonar, "BBUser from %d is no attitude sensor's", int(Msg.Tx()));
        return;
    }
    // The first CalRecSize (178) bytes of the configuration become the calibration copy.
    std::copy_n(cfg.Bytes.begin(), CalRecSize, calibration.begin());
    TConHead::HandleBBUser(Msg);
}

void TConMiniAttSen::HeadDataReady(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    const std::span<const uint8_t> payload(Msg.data() + ConMsgHeaderSize, size_t(Msg.PayloadSize()));
    if (payload.size() < size_t(DataRecSize)) {
        // Too short to be a reading: not kept, not handed on; the log and the next request go on.
        qCDebug(lcConSonar, "AttSen Data short: %d bytes", Msg.PayloadSize());
    } else {
        // Only the first 29 bytes are kept in lastData. The handler gets the whole payload, longer
        // ones included.
        std::copy_n(payload.begin(), DataRecSize, lastData.begin());
        qCDebug(lcConSonar) << "AttSen Data";
        if (OnMiniAttData)
            OnMiniAttData(this, payload);
    }
    // The base runs for short payloads as well as full ones.
    TConHead::HeadDataReady(Msg);
    if (AutoGetData)
        RequestData();
}
