#include "links/con_quor_nav_scope_hs4.h"

#include "core/head_records.h"
#include "core/registry_ctrl.h"
#include "links/links_log.h"

#include <cmath>

namespace {

constexpr int CfgBlockAt = 46;            // the array configuration inside the user configuration
constexpr uint16_t CfgBlockLength = 64;
constexpr uint8_t ScopeSubtype = 9;

// Four hydrophones: one at the origin and three on 30 mm baselines from it.
constexpr float Hydrophones[4][3] = {
    {0.0f, 0.0f, 0.0f}, {-0.01225f, -0.02121f, 0.01732f}, {0.0245f, 0.0f, 0.01732f}, {-0.01225f, 0.02121f, 0.01732f}};

TScopeFixHook& fixHook()
{
    static TScopeFixHook hook;
    return hook;
}

} // namespace

TConQuorNavScopeHS4::TConQuorNavScopeHS4(QObject* owner) : TConNode(owner)
{
    scope.OnScopeDone = [this](THS4_Scope*) { OnScopeDone(); };
    scope.OnScopeTmo = [this](THS4_Scope*) { OnScopeTmo(); };
    scope.Open();
    if (scope.Opened()) {
        scope.SetRecordLength(1000);
        scope.SetSampleFreq(78125);
        scope.SetSensitivity(4.0);
    }
}

TConQuorNavScopeHS4::~TConQuorNavScopeHS4()
{
    SetActive(false);
}

void TConQuorNavScopeHS4::SetFixHook(TScopeFixHook Hook)
{
    fixHook() = std::move(Hook);
}

bool TConQuorNavScopeHS4::LoadSettings()
{
    if (!RegCtrl || Key.isEmpty())
        return false;
    RegCtrl->ReadBinary(Key, QStringLiteral("BBUser"), userCfg.data(), int(userCfg.size()));
    if (LE::get16(userCfg.data() + TUserCfg::CfgLengthAt) != CfgBlockLength) {
        LE::put16(userCfg.data() + TUserCfg::CfgLengthAt, CfgBlockLength);
        std::fill(userCfg.begin() + CfgBlockAt, userCfg.begin() + CfgBlockAt + CfgBlockLength, 0);
        for (int h = 0; h < 4; ++h)
            for (int k = 0; k < 3; ++k)
                LE::putF32(userCfg.data() + CfgBlockAt + 16 + 12 * h + 4 * k, Hydrophones[h][k]);
        userCfg[CfgBlockAt] = ScopeSubtype;
    }
    scope.ForceTrig = RegCtrl->ReadBool(Key, QStringLiteral("ForceTrig"), false);
    SetNode(TNodes(RegCtrl->ReadInteger(Key, QStringLiteral("Node"), 0)));
    // A stand-in for the hub must answer, which only a master can: without a stored priority
    // it takes the one the hub link has.
    Priority = TPriority(std::clamp(RegCtrl->ReadInteger(Key, QStringLiteral("Priority"), 128), 0, 255));
    ConClass = TAppClasses(RegCtrl->ReadByte(Key, QStringLiteral("AppClass"), atQuorNav));
    RemoteConnectType = RegCtrl->ReadByte(Key, QStringLiteral("RemoteConnectType"), 1);
    return true;
}

void TConQuorNavScopeHS4::BuildReplies()
{
    auto reply = [this](TConMsg& m, uint16_t len, uint8_t type) {
        m = TConMsg(len);
        m.setTx(Node());
        m.setRx(NodeConsole);
        SetMsgType(m, type);
    };
    reply(aliveMsg, ConMsgHeaderSize + HeadRec::AliveSize, mtAlive);
    reply(versionMsg, ConMsgHeaderSize + HeadRec::VersionSize, mtVersionData);
    TVersionInfo{0x0F00u | 0x1000u, 0, 0, Node()}.encode(versionMsg.data() + ConMsgOffset::Payload);
    reply(userCfgMsg, ConMsgHeaderSize + HeadRec::UserCfgSize, mtBBUserData);
    userCfgMsg.setBytes(ConMsgOffset::Payload, userCfg.data(), userCfg.size());
    reply(navMsg, NavMsgSize, mtQuorNavData);
}

void TConQuorNavScopeHS4::SetActive(bool Value)
{
    if (Value && !Active()) {
        Ready = LoadSettings();
        if (Ready)
            BuildReplies();
    }
    TConNode::SetActive(Value);
    if (Value)
        aliveFlags = ParamsMissingFlag;
}

void TConQuorNavScopeHS4::sendReply(TConMsg& Msg)
{
    if (!CanSend())
        return;
    Msg.setTime(GetNow());
    quietTicks = 0;
    Connection()->Send(this, Node(), false, Msg);
}

void TConQuorNavScopeHS4::TimerTick(QObject* Sender)
{
    TConNode::TimerTick(Sender);
    if (++quietTicks > 2) {
        aliveMsg.setU8(ConMsgOffset::Payload + 7, uint8_t(aliveFlags | (scope.Opened() ? ScopeOpenFlag : 0)));
        sendReply(aliveMsg);
    }
}

void TConQuorNavScopeHS4::Write(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtReBoot:
        aliveFlags = ParamsMissingFlag;
        break;
    case mtSendVersion:
        DebugOut("TConQuorNavScopeHS4.Send Version [%d]", Node());
        sendReply(versionMsg);
        break;
    case mtSendBBUser:
        DebugOut("TConQuorNavScopeHS4.Send BBUser [%d]", Node());
        sendReply(userCfgMsg);
        aliveFlags |= CfgSentFlag;
        break;
    case mtSendData:
        // A fresh record: no fix, and the third position value a hub leaves in an empty one.
        navRec = TUSBLNavRec{};
        navRec.PosArray[2] = 0.04;
        scope.Start();
        break;
    case mtQuorNavParams:
        ProcessParams(Msg);
        break;
    default:
        break;
    }
    TConNode::Write(Msg);
}

void TConQuorNavScopeHS4::ProcessParams(const TConMsgView& Msg)
{
    DebugOut("TConQuorNavScopeHS4.ProcessParams [%d]", Node());
    Msg.copyOut(ConMsgOffset::Payload, params.data(), params.size());
    if (scope.Opened() && scope.RecordLength() > 0 && scope.SampleFreq() > 0) {
        const double range = LE::getF32(params.data() + 4);
        const double r = std::round(range * 2.0 / 3.0);
        const double m = params[12] ? 2.0 : 1.0;
        const double wanted = std::round(scope.SampleFreq() * (r * m + 250) * 0.001);
        scope.SetRecordLength(uint32_t(std::clamp(wanted, 0.0, double(scope.MaxRecordLength()))));
        scope.SetTimeout(int(std::round(scope.RecordLength() * 1000.0 / scope.SampleFreq())) + 500);
    }
    aliveFlags &= uint8_t(~ParamsMissingFlag);
}

void TConQuorNavScopeHS4::OnScopeDone()
{
    const TScopeFixHook& hook = fixHook();
    if (!hook) {
        OnScopeTmo();
        return;
    }
    const int n = int(scope.RecordLength());
    TChanReals samples(static_cast<size_t>(n));
    for (int c = 0; c < THS4_Scope::Channels; ++c) {
        const std::vector<uint16_t>& d = scope.Data(c);
        for (int i = 0; i < n; ++i)
            samples[size_t(i)][size_t(c)] = (double(d[size_t(i)]) - 32768.0) / 32768.0;
    }
    const TScopeFix fix = hook(samples, n, int(scope.SampleFreq()));
    if (fix.Valid)
        navRec.FixType = TUSBLNavRec::FixTypeUsbl;
    navRec.PosArray = fix.Pos;
    DebugOut("TConQuorNavScopeHS4.Send NavData [%d]", Node());
    sendNavRecord();
}

void TConQuorNavScopeHS4::OnScopeTmo()
{
    if (navRec.FixType != TUSBLNavRec::FixTypeUsbl)
        sendNavRecord();
}

void TConQuorNavScopeHS4::sendNavRecord()
{
    navRec.serialize(navMsg.data() + ConMsgOffset::Payload);
    sendReply(navMsg);
}
