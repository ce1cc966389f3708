#include "links/con_setup.h"

#include "core/con_exchange.h"

namespace {

// A plain head object that may register: Ready is set by concrete node objects only.
class TDiscoveredHead : public TConHead
{
public:
    using TConHead::TConHead;
    ~TDiscoveredHead() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
};

} // namespace

TConSetup::TConSetup(QObject* owner) : TConHead(owner)
{
    RemoteConnectType = SetupConnectType;
}

TConSetup::~TConSetup()
{
    SetActive(false);
}

bool TConSetup::IsExcluded(TNodes nd)
{
    switch (nd) {
    case NodeBarometer:
    case 241:
    case NodeGlobals:
    case NodeGps:
    case NodeCompass:
    case NodePipeTracker:
    case NodeAux:
    case 251:
    case NodeQelm:
        return true;
    default:
        return false;
    }
}

void TConSetup::SetActive(bool Value)
{
    TBasicConExchange* ex = Connection();
    if (!ex) {
        TConHead::SetActive(Value);
        return;
    }
    if (Value) {
        if (Active())
            return;
        SetNode(NodeConsole);
        Ready = true;
        Priority = 0;
        AlwaysSend = true;
    } else if (Active()) {
        ex->Remove(this);
        freeDiscovered();
    }
    TConHead::SetActive(Value);
}

void TConSetup::freeDiscovered()
{
    // Every object, node 255's too. One may be inside a programming step further up the
    // stack: it is freed from the event loop, and the step finds it gone.
    for (QPointer<TConHead>& h : heads) {
        if (!h)
            continue;
        TConHead* head = h;
        h = nullptr;
        head->SetActive(false);
        head->deleteLater();
    }
}

void TConSetup::Write(const TConMsgView& Msg)
{
    if (Msg.MsgType() == mtAlive)
        discover(Msg.Tx());
    ResetTimeout();
}

void TConSetup::discover(TNodes nd)
{
    if (IsExcluded(nd) || heads[nd])
        return;
    auto* h = new TDiscoveredHead(this);
    h->SetNode(nd);
    h->Priority = 1;
    h->AutoGetData = false;
    h->AlwaysSend = true;
    h->NoReboot = true;
    h->StopLoadSettings = true;
    h->SetConnection(Connection());
    h->TimeNow = TimeNow;
    h->TimerList = TimerList;
    h->RegCtrl = RegCtrl;

    h->OnAlive = [this](TConHead*, TNodes n, const TAliveRec& Alive) {
        if (OnAlive)
            OnAlive(this, n, Alive);
        if (TConHead* h255 = heads[NodeConsole]; n == NodeConsole && h255 && !h255->HasUserCfg)
            h255->GetVersion();
    };
    h->OnVersion = [this](TConHead*, TNodes n, const TVersionInfo& Ver) {
        if (OnVersion)
            OnVersion(this, n, Ver);
        if (TConHead* h255 = heads[NodeConsole]; n == NodeConsole && h255 && !h255->HasUserCfg)
            h255->GetBBUser();
    };
    h->OnBBUser = [this](TConHead* Sender, TNodes n, const TUserCfg& BBu) {
        if (OnBBUser)
            OnBBUser(this, n, BBu);
        Sender->NoReboot = false;
    };
    h->OnFpgaVersion = [this](TConHead*, TNodes n, const TFpgaVersionInfo& Ver) {
        if (OnFpgaVersion)
            OnFpgaVersion(this, n, Ver);
    };
    h->OnPrgInfo = [this](TConHead*, TNodes n, const QString& s, uint16_t pmin, uint16_t pmax) {
        if (OnPrgInfo)
            OnPrgInfo(this, n, s, pmin, pmax);
    };
    h->OnPrgProgress = [this](TConHead*, TNodes n, uint16_t curr) {
        if (OnPrgProgress)
            OnPrgProgress(this, n, curr);
    };
    heads[nd] = h;
    h->SetActive(true);
    // Only now: the forgetting done when it registers is no timeout.
    h->OnTimeout = [this](TConHead* Sender, TNodes n) {
        Sender->NoReboot = true;
        Sender->Invalidate(n);
        if (OnTimeout)
            OnTimeout(this, n);
    };
}

void TConSetup::RebuildNodeList()
{
    TBasicConExchange* ex = Connection();
    if (!ex || !CanSend())
        return;
    ex->InvalidateOthers(nullptr);
    SendCommandTo(mtReBoot, NodeConsole);
}

// --- queries ---------------------------------------------------------------------------------

TVersionInfo TConSetup::GetVersionInfo(TNodes nd)
{
    return heads[nd] ? heads[nd]->VersionInfo() : TVersionInfo{};
}

TFpgaVersionInfo TConSetup::GetFpgaVersionInfo(TNodes nd)
{
    return heads[nd] ? heads[nd]->FpgaVersion() : TFpgaVersionInfo{};
}

uint32_t TConSetup::GetCpuId(TNodes nd)
{
    return GetVersionInfo(nd).Version;
}

uint32_t TConSetup::GetProgramLength(TNodes nd)
{
    return GetVersionInfo(nd).Second;
}

uint16_t TConSetup::GetChecksum(TNodes nd)
{
    return GetVersionInfo(nd).Checksum;
}

int TConSetup::GetBoardType(TNodes nd)
{
    return GetVersionInfo(nd).HeadType();
}

QString TConSetup::GetTypeName(TNodes nd)
{
    return heads[nd] ? heads[nd]->GetTypeName() : QString();
}

bool TConSetup::HasUserCfg(TNodes nd)
{
    return heads[nd] && heads[nd]->HasUserCfg;
}

bool TConSetup::FirmwareUpToDate(TNodes nd)
{
    return heads[nd] && heads[nd]->BinFileOk;
}

bool TConSetup::HasFpgaVersion(TNodes nd)
{
    return HasUserCfg(nd) && heads[nd]->HasFpgaVersion;
}

bool TConSetup::FpgaUpToDate(TNodes nd)
{
    return HasUserCfg(nd) && heads[nd]->FpgaFileOk;
}

bool TConSetup::HasDaughterFpgaVersion(TNodes nd)
{
    return HasUserCfg(nd) && heads[nd]->HasDaughterFpga;
}

bool TConSetup::DaughterFpgaUpToDate(TNodes nd)
{
    return HasUserCfg(nd) && heads[nd]->DaughterFpgaOk;
}

bool TConSetup::BinFileExists(TNodes nd)
{
    return heads[nd] && heads[nd]->BinFileExists();
}

bool TConSetup::FpgaFileExists(TNodes nd)
{
    return heads[nd] && heads[nd]->FpgaFileExists();
}

bool TConSetup::DaughterFpgaFileExists(TNodes nd)
{
    return heads[nd] && heads[nd]->DaughterFpgaFileExists();
}

// --- actions ---------------------------------------------------------------------------------

bool TConSetup::EditConfig(TNodes nd)
{
    return heads[nd] && heads[nd]->EditConfig();
}

bool TConSetup::ProgramHead(TNodes nd)
{
    return heads[nd] && heads[nd]->ProgramHead(true);
}

bool TConSetup::ChangeNode(TNodes nd, TNodes NewNode)
{
    return heads[nd] && heads[nd]->ChangeNode(NewNode);
}

bool TConSetup::ChangeBoardType(TNodes nd, int NewType)
{
    return heads[nd] && heads[nd]->ChangeBoardType(NewType);
}

bool TConSetup::ProgramBoot(TNodes nd, const QString& FileName)
{
    return heads[nd] && heads[nd]->ProgramBoot(FileName);
}

bool TConSetup::ProgramMainFpga(TNodes nd)
{
    return heads[nd] && heads[nd]->ProgramMainFpga(true);
}

bool TConSetup::ProgramDaughterFpga(TNodes nd)
{
    return heads[nd] && heads[nd]->ProgramDaughterFpga();
}
