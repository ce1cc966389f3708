#include "shell/data_mod.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/app_comms_server.h"
#include "links/card_status_text.h"
#include "links/con_qelm_com.h"
#include "links/con_qelm_group.h"
#include "log/con_sonar_sound.h"
#include "log/logger.h"
#include "sensors/aux_processor.h"
#include "sensors/barometer_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/con_attitude.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "sensors/pipetracker_processor.h"
#include "shell/console_core.h"
#include "shell/registry_ctrl_v4.h"
#include "widgets/img_panel.h"
#include "widgets/panel_images.h"

#include <QCoreApplication>

TDataMod* DataMod = nullptr;

namespace {

QString latin1(const uint8_t* Data, uint16_t Len)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(Data), Len);
}

} // namespace

TDataMod::TDataMod(QObject* owner, Registry::RegHive* Hive) : QObject(owner)
{
    DataMod = this;
    Core = new TConsoleCore(this, Hive, QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    AppReg = Core->AppReg;
    TimerList = Core->TimerList;
    Logger = Core->Logger;
    TimeNow = Core->TimeNow;
    MainConnection = Core->MainConnection;
    QelmGroup = Core->QelmGroup;
    AppCommsServer = Core->AppCommsServer;
    ConGlobals1 = Core->ConGlobals1;
    ConGenericGPS = Core->ConGenericGPS;
    ToolImages = new TImageList(19, 19, this);
    SpinImages = new TImageList(62, 19, this);
    BoolImages = new TImageList(44, 19, this);

    SonarSound = new TConSonarSound(this);
    SonarSound->SetConnection(MainConnection);
    SonarSound->TimeNow = TimeNow;
    SonarSound->TimerList = TimerList;
    SonarSound->RegCtrl = AppReg;
    SonarSound->Key = QStringLiteral("Sound");
    SpinImages2 = new TImageList(62, 19, this);
    BoolImages2 = new TImageList(44, 19, this);
    for (TImageList* l : {SpinImages, SpinImages2})
        AddSpinPanelImages(*l);
    for (TImageList* l : {BoolImages, BoolImages2})
        AddBoolPanelImages(*l);

    ConGenericCompass = Core->AddGeneric(NodeCompass, 0);
    ConGenericPTrk = Core->AddGeneric(NodePipeTracker, 0);
    ConAttitude1 = new TConAttitude(this);
    ConAttitude1->SetConnection(MainConnection);
    ConAttitude1->TimeNow = TimeNow;
    ConAttitude1->TimerList = TimerList;
    ConAttitude1->RegCtrl = AppReg;
    ConAttitude1->Key = QStringLiteral("Heads\\Att 60");
    ConAttitude1->AutoGetData = true;
    ConAttitude1->StopLoadSettings = false;
    ConGenericAuxDevice = Core->AddGeneric(NodeAux, 0);
    ConGenericBarometer = Core->AddGeneric(NodeBarometer, 0);
}

TDataMod::~TDataMod()
{
    SonarSound->SetActive(false);
    for (TNotifyList* l : {&ConGlobals1->VOSNotify, &ConGlobals1->LatitudeNotify, &ConGlobals1->DensityNotify,
                           &ConGlobals1->ManualBarometerNotify, &ConGlobals1->BarometerHeightNotify,
                           &ConGlobals1->BarometerOffsetNotify, &ConGlobals1->AuxTextNotify,
                           &ConGlobals1->AltitudeNotify, &ConGlobals1->BarometerNotify,
                           &ConGlobals1->AttitudeNotify, &ConGlobals1->ShipCompassNotify})
        l->Remove(this);
    for (TConNode* n : std::initializer_list<TConNode*>{ConGenericCompass, ConGenericPTrk, ConGenericAuxDevice,
                                                     ConGenericBarometer})
        n->SetActive(false);
    // The core's nodes, exchange and command server go with it.
    delete Core;
    FBarometer.reset();
    FAux.reset();
    FCompass.reset();
    FPipeTracker.reset();
    if (DataMod == this)
        DataMod = nullptr;
}

void TDataMod::Loaded()
{
    Core->SharingPort = SharingPort;
    Core->Loaded();
    // DataModuleCreate
    FPipeTracker = std::make_unique<TPipetrackerProcessor>();
    FCompass = std::make_unique<TCompassProcessor>();
    FAux = std::make_unique<TAuxProcessor>();
    FBarometer = std::make_unique<TBarometerProcessor>();
    subscribeForwarders();
    connectLogger();
    connectInstruments();
    connectCardGroup();
    connectCommandServer();
    AppReg->OnChangeApp = [this](QObject*) { AppCommsServer->NotifyApp(AppReg->CurrentApp()); };
    SetVersionTexts(QCoreApplication::applicationVersion(), QString());
}

TConsoleParts TDataMod::Parts() const
{
    return Core->Parts();
}

void TDataMod::SetVersionTexts(const QString& FileVersion, const QString& Comments)
{
    if (FileVersion.isEmpty()) {
        aboutVersion = QStringLiteral("No version information found");
        aboutBuild.clear();
        aboutDescription.clear();
        return;
    }
    const QStringList parts = FileVersion.split(u'.');
    aboutVersion = QStringLiteral("Version %1.%2").arg(parts.value(0), parts.value(1));
    aboutBuild = parts.size() > 3 ? QStringLiteral("(Build %1)").arg(parts[3]) : QString();
    aboutDescription = Comments;
}

// ---- TAppParts -----------------------------------------------------------------------------------

void TDataMod::SetPartActive(TAppPart Part, bool Active)
{
    switch (Part) {
    case apMainConnection: MainConnection->SetActive(Active); break;
    case apConGlobals1: ConGlobals1->SetActive(Active); break;
    case apQelmGroup: QelmGroup->SetActive(Active); break;
    case apConAttitude1: ConAttitude1->SetActive(Active); break;
    case apConGenericGPS: ConGenericGPS->SetActive(Active); break;
    case apConGenericCompass: ConGenericCompass->SetActive(Active); break;
    case apConGenericPTrk: ConGenericPTrk->SetActive(Active); break;
    case apConGenericAuxDevice: ConGenericAuxDevice->SetActive(Active); break;
    case apConGenericBarometer: ConGenericBarometer->SetActive(Active); break;
    case apSonarSound: SonarSound->SetActive(Active); break;
    }
}

void TDataMod::SetAllowRemoteConnects(bool Allow)
{
    MainConnection->AllowRemoteConnects = Allow;
}

bool TDataMod::IsReplaying() const
{
    return Logger->IsReplaying();
}

void TDataMod::LogOff()
{
    Logger->LogOff();
}

// ---- change forwarders ---------------------------------------------------------------------------

void TDataMod::subscribeForwarders()
{
    TConGlobals* g = ConGlobals1;
    TAppCommsServerSocket* s = AppCommsServer;
    g->VOSNotify.Add(this, [g, s](QObject*) { s->NotifyVOS(g->VOS()); });
    g->LatitudeNotify.Add(this, [g, s](QObject*) { s->NotifyLatitude(g->Latitude()); });
    g->DensityNotify.Add(this, [g, s](QObject*) { s->NotifyDensity(g->Density()); });
    g->ManualBarometerNotify.Add(this, [g, s](QObject*) { s->NotifyManualBarometer(g->ManualBarometer()); });
    g->BarometerHeightNotify.Add(this, [g, s](QObject*) { s->NotifyBarometerHeight(g->BarometerHeight()); });
    g->BarometerOffsetNotify.Add(this, [g, s](QObject*) { s->NotifyBarometerOffset(g->BarometerOffset()); });
    g->AuxTextNotify.Add(this, [g, s](QObject*) {
        if (!g->AuxText().isEmpty())
            s->NotifyAuxString({NodeGlobals, g->AuxText().left(TAppCmdAuxString::MaxChars)});
    });
    g->AltitudeNotify.Add(this, [g, s](QObject*) { s->NotifyAltitude(g->Altitude()); });
    g->BarometerNotify.Add(this, [g, s](QObject*) { s->NotifyBarometer(g->Barometer()); });
    g->AttitudeNotify.Add(this, [g, s](QObject*) { s->NotifyAttitude(g->Attitude()); });
    g->ShipCompassNotify.Add(this, [g, s](QObject*) { s->NotifyCompass(g->ShipCompass()); });
}

// ---- logger events -------------------------------------------------------------------------------

void TDataMod::connectLogger()
{
    TAppCommsServerSocket* s = AppCommsServer;
    Logger->OnLogOn = [this, s](TLogger*, const QString& FileName) {
        emit LogStarted();
        s->NotifyLogOn(FileName);
    };
    Logger->OnLogOff = [this, s](TLogger*, const QString&, int64_t) {
        emit LogStopped();
        s->NotifyLogOff();
    };
    Logger->OnLog = [this](TLogger*, TDateTime) {
        emit LogStatusText(QStringLiteral("Logging %1 Kb").arg(Logger->GetLogSize() / 1000));
    };
    Logger->OnReplay = [this](TLogger*, TDateTime) {
        emit LogStatusText(QStringLiteral("Replay %1").arg(Logger->CurrentRecord()));
    };
    Logger->OnReplayOpen = [this](TLogger*) { emit ReplayOpened(); };
    Logger->OnReplayStart = [this, s](TLogger*) {
        emit ReplayStarted();
        s->NotifyReplayFile(Logger->ReplayFileName());
    };
    Logger->OnReplayClose = [this, s](TLogger*) {
        s->NotifyReplayOff();
        emit ReplayClosed();
    };
    Logger->OnReplayFinish = [this](TLogger*) { emit ReplayFinished(); };
    Logger->OnCont = [s](TLogger* l) { s->NotifyReplayCont(l->Cont()); };
    Logger->OnPause = [s](TLogger* l) { s->NotifyReplayPause(l->Pause()); };
    Logger->OnLogInfoChanged = [s](TLogger* l) { s->NotifyLogInfo(l->GetLogInfo()); };
    Logger->OnStatus = [this](TLogger*, const QString& Text) { emit AppMessage(Text); };
}

// ---- serial instruments ----------------------------------------------------------------------------

void TDataMod::connectInstruments()
{
    TConGlobals* g = ConGlobals1;
    const auto compass = [this, g](const QString& text) {
        if (!FCompass)
            return;
        FCompass->ProcessSentence(text, TimeNow->Now());
        if (FCompass->HasData())
            g->SetShipCompass(FCompass->Rec);
    };
    ConGenericCompass->OnGenericWrite = [compass](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t type) {
        if (type == 6)
            compass(latin1(d, n));
    };
    ConGenericCompass->OnAux = [compass](TConGeneric*, const QString& s) { compass(s); };

    const auto pipe = [this, g](const QString& text) {
        if (!FPipeTracker)
            return;
        FPipeTracker->ProcessSentence(text);
        if (FPipeTracker->HasData())
            g->SetPipeTracker(FPipeTracker->Rec);
    };
    ConGenericPTrk->OnGenericWrite = [pipe](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t) { pipe(latin1(d, n)); };
    ConGenericPTrk->OnAux = [pipe](TConGeneric*, const QString& s) { pipe(s); };

    const auto baro = [this, g](const QString& text) {
        if (!FBarometer)
            return;
        FBarometer->ProcessSentence(text);
        if (FBarometer->Valid)
            g->SetBarometer(FBarometer->Pressure);
    };
    ConGenericBarometer->OnGenericWrite = [baro](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t) { baro(latin1(d, n)); };
    ConGenericBarometer->OnAux = [baro](TConGeneric*, const QString& s) { baro(s); };

    // An aux line reaches the command clients even when it does not parse.
    const auto aux = [this, g](const QString& text) {
        if (!FAux)
            return;
        if (FAux->ParseSentence(text) && FAux->HasData())
            g->SetAuxData(FAux->Rec);
        if (!text.isEmpty())
            AppCommsServer->NotifyAuxString({NodeAux, text.left(TAppCmdAuxString::MaxChars)});
    };
    ConGenericAuxDevice->OnGenericWrite = [aux](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t type) {
        if (type == 8)
            aux(latin1(d, n));
    };
    ConGenericAuxDevice->OnAux = [aux](TConGeneric*, const QString& s) { aux(s); };

    ConAttitude1->OnAttitudeData = [g](TConAttitude*, const TAttData& a) { g->SetAttitude(a); };
}

// ---- card group ------------------------------------------------------------------------------------

void TDataMod::connectCardGroup()
{
    QelmGroup->OnVuskStatus = [this](TConQelmGroup* group) {
        if (const std::optional<QString> label = CardStatusText::VuskLabel(group->VuskStatus()))
            emit CardStatus(cpVusk, *label);
    };
    QelmGroup->OnNetStatus = [this](TConQelmGroup* group) {
        const CardStatusText::TNetLabels l =
            CardStatusText::NetLabels(group->LanStatus(), group->CardActive(), group->LanErrorCount());
        if (l.Qelm)
            emit CardStatus(cpQelm, *l.Qelm);
        emit CardStatus(cpLan, l.Lan);
    };
    QelmGroup->OnComError = [this](TConQelmCom* link, TV4SerError err) {
        if (!link)
            return;
        const uint32_t port = link->ComPort()->Port();
        emit CardStatus(cpCom, CardStatusText::ComLabel(int(err), port));
        if (int(err) != 0)
            emit AppMessage(CardStatusText::ComMessage(int(err), port));
    };
    QelmGroup->OnAdc = [this](TConQelmGroup*, uint32_t Report) { ConGlobals1->SetBarometerAdc(Report >> 16); };
}

// ---- application commands --------------------------------------------------------------------------

void TDataMod::connectCommandServer()
{
    TAppCommsServerSocket* s = AppCommsServer;
    TConGlobals* g = ConGlobals1;
    s->OnGetApps = [this](TAppCommsServerSocket*) {
        QStringList apps;
        AppReg->GetApps(&apps);
        return JoinCommaText(apps);
    };
    s->OnGetClasses = [this](TAppCommsServerSocket*) { return MainConnection->GetClassesText(); };
    s->OnSetCaption = [this, s](TAppCommsServerSocket*, const QString& Caption) {
        emit CaptionSet(Caption);
        s->NotifyCaption(Caption);
    };
    s->OnGetIcon = [this](TAppCommsServerSocket*) { return AppReg->IconFile(); };
    s->OnSetIcon = [this, s](TAppCommsServerSocket*, const QString& File) {
        AppReg->SetIconFile(File);
        if (AppReg->IconFile().isEmpty())
            return;
        emit IconSet(AppReg->IconFile());
        s->NotifyIcon(AppReg->IconFile());
    };
    s->OnGetLog = [this](TAppCommsServerSocket*) { return Logger->FileName(); };
    s->StartLog = [this](TAppCommsServerSocket*, const QString& File) {
        if (!Logger->IsLogging() || Logger->IsReplaying())
            Logger->LogOnFile(File);
    };
    s->StopLog = [this](TAppCommsServerSocket*) { Logger->LogOff(); };
    s->OnGetLogInfo = [this](TAppCommsServerSocket*) { return Logger->GetLogInfo(); };
    s->OnSetLogInfo = [this, s](TAppCommsServerSocket*, const QString& Info) {
        Logger->SetLogInfo(Info);
        s->NotifyLogInfo(Logger->GetLogInfo());
    };
    s->ReplayFile = [this](TAppCommsServerSocket*, const QString& File) { Logger->ReplayFromFile(File); };
    s->ReplayOff = [this](TAppCommsServerSocket*) { Logger->CloseReplay(); };
    s->OnGetReplay = [this](TAppCommsServerSocket*) { return Logger->ReplayFileName(); };
    s->OnReplayCont = [this](TAppCommsServerSocket*, bool On) { Logger->SetCont(On); };
    s->OnGetReplayCont = [this](TAppCommsServerSocket*) { return Logger->Cont(); };
    s->OnReplayPause = [this](TAppCommsServerSocket*, bool On) { Logger->SetPause(On); };
    s->OnGetReplayPause = [this](TAppCommsServerSocket*) { return Logger->Pause(); };

    s->OnGetVOS = [g](TAppCommsServerSocket*) { return g->VOS(); };
    s->OnSetVOS = [g](TAppCommsServerSocket*, double v) { g->SetVOS(v); };
    s->OnGetLattitude = [g](TAppCommsServerSocket*) { return g->Latitude(); };
    s->OnSetLattitude = [g](TAppCommsServerSocket*, double v) { g->SetLatitude(v); };
    s->OnGetDensity = [g](TAppCommsServerSocket*) { return g->Density(); };
    s->OnSetDensity = [g](TAppCommsServerSocket*, double v) { g->SetDensity(v); };
    s->OnGetManualBarometer = [g](TAppCommsServerSocket*) { return g->ManualBarometer(); };
    s->OnSetManualBarometer = [g](TAppCommsServerSocket*, double v) { g->SetManualBarometer(v); };
    s->OnGetBarometerHeight = [g](TAppCommsServerSocket*) { return g->BarometerHeight(); };
    s->OnSetBarometerHeight = [g](TAppCommsServerSocket*, double v) { g->SetBarometerHeight(v); };
    s->OnGetBarometerOffset = [g](TAppCommsServerSocket*) { return g->BarometerOffset(); };
    s->OnSetBarometerOffset = [g](TAppCommsServerSocket*, double v) { g->SetBarometerOffset(v); };
    s->OnGetAltitude = [g](TAppCommsServerSocket*) { return g->Altitude(); };
    s->OnSetAltitude = [g](TAppCommsServerSocket*, double v) { g->SetAltitude(v); };
    s->OnGetBarometer = [g](TAppCommsServerSocket*) { return g->Barometer(); };
    s->OnSetBarometer = [g](TAppCommsServerSocket*, double v) { g->SetBarometer(v); };
    s->OnGetAttitude = [g](TAppCommsServerSocket*) { return g->Attitude(); };
    s->OnSetAttitude = [g](TAppCommsServerSocket*, const TAttData& a) { g->SetAttitude(a); };
    s->OnGetCompass = [g](TAppCommsServerSocket*) { return g->ShipCompass(); };
    s->OnSetCompass = [g](TAppCommsServerSocket*, const TCompassRec& r) { g->SetShipCompass(r); };
    s->OnGetTextBox = [g](TAppCommsServerSocket*, int Index) { return QString::number(Index) + g->GetTextBox(Index); };
    s->OnSetTextBox = [g](TAppCommsServerSocket*, int Index, const QString& Text) { g->SetTextBox(Index, Text); };
    s->OnSetEventStr = [g](TAppCommsServerSocket*, const QString& Text) { g->SetEventStr(Text); };
}
