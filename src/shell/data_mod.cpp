#include "shell/data_mod.h"

#include "core/aux_processor.h"
#include "core/barometer_processor.h"
#include "core/compass_processor.h"
#include "core/con_attitude.h"
#include "core/con_exchange.h"
#include "core/con_generic.h"
#include "core/con_globals.h"
#include "core/con_sonar_sound.h"
#include "core/gps_processor.h"
#include "core/logger.h"
#include "core/pipetracker_processor.h"
#include "core/registry_ctrl_v4.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "shell/img_panel.h"
#include "shell/shell_logger_ui.h"
#include "shell/velkor_main_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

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
    AppReg = new TRegistryCtrlV4(this, Hive);
    AppReg->SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    AppReg->SetRegRoot(rpCurrentUser);
    TimerList = new TTimerList(this);
    Logger = new TLogger(this);
    TimeNow = new TTimeNow(this);
    MainConnection = new TConExchange(this);
    MainConnection->TimeNow = TimeNow;
    MainConnection->TimerList = TimerList;
    MainConnection->AllowRemoteConnects = true;
    ToolImages = new TImageList(19, 19, this);
    SpinImages = new TImageList(62, 19, this);
    BoolImages = new TImageList(44, 19, this);

    ConGlobals1 = new TConGlobals(this);
    SonarSound = new TConSonarSound(this);
    for (TConNode* n : std::initializer_list<TConNode*>{ConGlobals1, SonarSound}) {
        n->SetConnection(MainConnection);
        n->TimeNow = TimeNow;
        n->TimerList = TimerList;
        n->RegCtrl = AppReg;
    }
    ConGlobals1->Key = QStringLiteral("System");
    SonarSound->Key = QStringLiteral("Sound");
    SpinImages2 = new TImageList(62, 19, this);
    BoolImages2 = new TImageList(44, 19, this);

    const auto generic = [this](TNodes node) {
        auto* g = new TConGeneric(this);
        g->SetConnection(MainConnection);
        g->SetNode(node);
        g->Priority = 0;
        g->ForceRemote = false;
        g->ConClass = atGeneric;
        return g;
    };
    ConGenericGPS = generic(NodeGps);
    ConGenericCompass = generic(NodeCompass);
    ConGenericPTrk = generic(NodePipeTracker);
    ConAttitude1 = new TConAttitude(this);
    ConAttitude1->SetConnection(MainConnection);
    ConAttitude1->TimeNow = TimeNow;
    ConAttitude1->TimerList = TimerList;
    ConAttitude1->RegCtrl = AppReg;
    ConAttitude1->Key = QStringLiteral("Heads\\Att 60");
    ConAttitude1->AutoGetData = true;
    ConAttitude1->StopLoadSettings = false;
    ConGenericAuxDevice = generic(NodeAux);
    ConGenericBarometer = generic(NodeBarometer);

    loggerUi = std::make_unique<TShellLoggerUi>();
    Logger->Ui = loggerUi.get();
    Logger->UseRegistry = true;
    Logger->SetRegCtrl(AppReg);
    Logger->SetConnection(MainConnection);
    Logger->SetTimerList(TimerList);
}

TDataMod::~TDataMod()
{
    Logger->Ui = nullptr;
    SonarSound->SetActive(false);
    for (TConNode* n : std::initializer_list<TConNode*>{ConGlobals1, ConGenericGPS, ConGenericCompass, ConGenericPTrk,
                                                     ConGenericAuxDevice, ConGenericBarometer})
        n->SetActive(false);
    MainConnection->SetActive(false);
    FBarometer.reset();
    FAux.reset();
    FCompass.reset();
    FPipeTracker.reset();
    FGPS.reset();
    if (DataMod == this)
        DataMod = nullptr;
}

void TDataMod::Loaded()
{
    AppReg->Loaded();
    Logger->Loaded();
    // DataModuleCreate
    FPipeTracker = std::make_unique<TPipetrackerProcessor>();
    FCompass = std::make_unique<TCompassProcessor>();
    FAux = std::make_unique<TAuxProcessor>();
    FBarometer = std::make_unique<TBarometerProcessor>();
    FGPS = std::make_unique<TGPSProcessor>();
    connectLogger();
    connectInstruments();
    SetVersionTexts(QCoreApplication::applicationVersion(), QString());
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
    case apQelmGroup: break;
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

// ---- logger events -------------------------------------------------------------------------------

void TDataMod::connectLogger()
{
    const auto form = [] { return VelkorMainForm.data(); };
    Logger->OnLogOn = [form](TLogger*, const QString&) {
        TVelkorMainForm* f = form();
        if (!f)
            return;
        f->AppList.SaveAll();
        f->RecordAction->setChecked(true);
        f->PlayAction->setEnabled(false);
        f->StopAction->setEnabled(true);
    };
    Logger->OnLogOff = [form](TLogger*, const QString&, int64_t) {
        TVelkorMainForm* f = form();
        if (!f)
            return;
        f->RecordAction->setChecked(false);
        f->PlayAction->setEnabled(true);
        f->StopAction->setEnabled(false);
        f->SetLogStatusText(QString());
    };
    Logger->OnLog = [this, form](TLogger*, TDateTime) {
        if (TVelkorMainForm* f = form())
            f->SetLogStatusText(QStringLiteral("Logging %1 Kb").arg(Logger->GetLogSize() / 1000));
    };
    Logger->OnReplay = [this, form](TLogger*, TDateTime) {
        if (TVelkorMainForm* f = form())
            f->SetLogStatusText(QStringLiteral("Replay %1").arg(Logger->CurrentRecord()));
    };
    Logger->OnReplayOpen = [form](TLogger*) {
        TVelkorMainForm* f = form();
        if (!f)
            return;
        for (QAction* a : {f->RecordAction, f->PlayAction, f->ApplicationsMenu->menuAction()})
            a->setEnabled(false);
        f->PlayAction->setChecked(true);
        f->CloseApplication();
    };
    Logger->OnReplayStart = [this, form](TLogger*) {
        TVelkorMainForm* f = form();
        if (!f)
            return;
        f->OpenApplication(AppReg->CurrentApp());
        // Play is down while replaying, and with it the Stop items work.
        f->StopAction->setEnabled(f->PlayAction->isChecked());
    };
    Logger->OnReplayClose = [form](TLogger*) {
        if (TVelkorMainForm* f = form()) {
            f->CloseApplication();
            f->SetLogStatusText(QString());
        }
    };
    Logger->OnReplayFinish = [this, form](TLogger*) {
        TVelkorMainForm* f = form();
        if (!f || f->Closing)
            return;
        f->OpenApplication(AppReg->CurrentApp());
        for (QAction* a : {f->RecordAction, f->PlayAction, f->ApplicationsMenu->menuAction()})
            a->setEnabled(true);
        f->PlayAction->setChecked(false);
        f->StopAction->setEnabled(false);
    };
    Logger->OnStatus = [form](TLogger*, const QString& Text) {
        if (TVelkorMainForm* f = form())
            f->ShowAppMessage(f, Text);
    };
}

// ---- serial instruments ----------------------------------------------------------------------------

void TDataMod::connectInstruments()
{
    TConGlobals* g = ConGlobals1;
    const auto gps = [this, g](const QString& text) {
        if (!FGPS)
            return;
        FGPS->Rec = {};
        FGPS->ProcessSentence(text);
        g->ApplyGPSRecord(text, FGPS->Rec);
    };
    ConGenericGPS->OnGenericWrite = [gps](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t type) {
        if (type == 5)
            gps(latin1(d, n));
    };
    ConGenericGPS->OnAux = [gps](TConGeneric*, const QString& s) { gps(s); };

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

    const auto aux = [this, g](const QString& text) {
        if (!FAux)
            return;
        if (FAux->ParseSentence(text) && FAux->HasData())
            g->SetAuxData(FAux->Rec);
    };
    ConGenericAuxDevice->OnGenericWrite = [aux](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t type) {
        if (type == 8)
            aux(latin1(d, n));
    };
    ConGenericAuxDevice->OnAux = [aux](TConGeneric*, const QString& s) { aux(s); };

    ConAttitude1->OnAttitudeData = [g](TConAttitude*, const TAttData& a) { g->SetAttitude(a); };
}
