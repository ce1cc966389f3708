#include "sonar/sonar_form.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/data_mod.h"
#include "shell/main_window_host.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "sonar/aco_zoom_dock_form.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_form_app_setup.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TVuskKeyDefs SonarVuskKeys = {{{"panVuskLeft", "Look Left"},
                                        {"panVuskDown", "Look Down"},
                                        {"panVuskRight", "Look Right"},
                                        {"panVuskUp", "Look Up"},
                                        {"panVuskCentre", "Centre Display"},
                                        {"panVuskF6_Rev", "Reverse Scan"},
                                        {"panVuskF5_Freq", "Toggle Frequency"},
                                        {"panVuskF4_Res", "Change Resolution"},
                                        {"panVuskF3_Zoom", "Toggle Zoom"},
                                        {"panVuskF2", "Expand Application"},
                                        {"panVuskF1", "Cycle Application"},
                                        {"panVuskF7", ""}}};

} // namespace

void TbaSonarForm::Register()
{
    SetAppFormClass(atSonar, [](const TAppFormArgs& Args) -> TBasicAppForm* {
        return new TbaSonarForm(Args, DataMod ? DataMod->Parts() : TConsoleParts());
    });
}

TbaSonarForm::TbaSonarForm(const TAppFormArgs& Args, const TSonarPaneParts& Parts)
    : THeadPaneForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaSonarForm"));
    setAttribute(Qt::WA_OpaquePaintEvent);   // the picture covers the whole pane

    sonarColours = std::make_unique<TSonCols>();
    sonPlotter = new TSonPlotWidget(this);
    sonPlotter->setObjectName(QStringLiteral("SonPlotter"));
    sonPlotter->Plot().Colours = sonarColours.get();
    colBar = new THeadColBar(this);
    colBar->setObjectName(QStringLiteral("ColBar"));
    colBar->setToolTip(QStringLiteral("Move(Left Button), Stretch(Right Button)"));
    colBar->AdLowProp.IntParam = QStringLiteral("AdLow");
    colBar->AdSpanProp.IntParam = QStringLiteral("AdSpan");
    sonPlotter->ColBar = colBar;

    buildToolBar();
    buildMenus();
    buildVuskPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(sonPlotter, 1);
    row->addWidget(colBar);
    layout->addLayout(row, 1);

    // 1-3: the bar, the head key and the store, the colours with the stored scheme.
    SetPane(std::make_unique<TSonarPane>(sonPlotter->Plot(), *sonarColours, *this, parts), sonPlotter, *sonarColours);
    pane->FindZoomDock = []() -> QWidget* {
        const TMainWindowHost* host = MainWindowHost();
        const TAppList* panes = host ? host->Panes() : nullptr;
        return panes ? LastAcoZoomDock(*panes) : nullptr;
    };
    sonPlotter->Plot().Loaded();
    sonPlotter->Plot().OnRebuild = [this](QObject*) { pane->PlotRebuild(radius()); };

    // 4-14 in the pane: settings, nodes on, range and bins, the global picture, rotation.
    pane->Start();
    bindControls();
    ledMaster->setToolTip(pane->PauseHint);

    StartTicker();
}

TbaSonarForm::~TbaSonarForm()
{
    StopTicksAndPopups();
    sonPlotter->Plot().OnRebuild = nullptr;
    pane.reset();
    sonPlotter->Plot().Colours = nullptr;
}

// --- widgets -----------------------------------------------------------------------------------

void TbaSonarForm::buildToolBar()
{
    AddToolBar(QStringLiteral("Sonar"), "tbMain", "sbSetup", [this] { pane->SetPaused(!pane->SonClient().Paused); });
    sbSetup->setToolTip(QStringLiteral("Change Settings"));

    spGain = NewHeadSpinPanel(tbMain, "spGain", QStringLiteral("Gain"), "Gain", QStringLiteral("%d%%"), 1);
    tbMain->addWidget(spGain)->setText(QStringLiteral("Gain"));
    spDynRange = NewHeadSpinPanel(tbMain, "spDynRange", QStringLiteral("Dyn Range"), "DynRange", QStringLiteral("%ddB"));
    tbMain->addWidget(spDynRange)->setText(QStringLiteral("Dynamic Range"));
    spRange = NewHeadSpinPanel(tbMain, "spRange", QStringLiteral("Range"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    tbMain->addWidget(spRange)->setText(QStringLiteral("Range"));
    spResolution = NewHeadSpinPanel(tbMain, "spResolution", QStringLiteral("Resolution"), "Resolution", QString());
    spResolution->DispProp.DispString = true;
    tbMain->addWidget(spResolution)->setText(QStringLiteral("Resolution"));

    wdScan = new THeadPanelWidDir(tbMain);
    wdScan->setObjectName(QStringLiteral("wdScan"));
    wdScan->setToolTip(QStringLiteral("Toggle Scan Direction"));
    wdScan->WidProp.IntParam = QStringLiteral("ScanWidth");
    wdScan->DirProp.IntParam = QStringLiteral("ScanDir");
    wdScan->OnClick = [this](QObject*) {
        if (!Replaying())
            pane->SonClient().ReverseScan();
    };
    tbMain->addWidget(wdScan)->setText(QStringLiteral("Scan Width"));

    bpFrequency = PaneForm::AddFrequencyPanel(tbMain);

    AddAuxPanel();

    spTilt = NewHeadSpinPanel(tbMain, "spTilt", QString(), "TiltAngle", QStringLiteral("%d\u00B0"), 1, -90);
    ciTilt = tbMain->addWidget(spTilt);
    ciTilt->setText(QStringLiteral("Tilt"));
    ciTilt->setVisible(false);

    ck_Phase3D = new THeadBitCheckbox(tbMain);
    ck_Phase3D->setObjectName(QStringLiteral("ck_Phase3D"));
    ck_Phase3D->setText(QStringLiteral("3D"));
    ck_Phase3D->setToolTip(QStringLiteral("2D - 3D Control"));
    ck_Phase3D->DispProp.BitParam = QStringLiteral("HeadControls");
    ck_Phase3D->DispProp.Bit = QStringLiteral("toggleadcmux");
    ck_Phase3D->OnChanged = [this](QObject*) { pane->Phase3DChanged(ck_Phase3D->isChecked()); };
    ciPhase3D = tbMain->addWidget(ck_Phase3D);
    ciPhase3D->setText(QStringLiteral("2D"));
    ciPhase3D->setVisible(false);
}

void TbaSonarForm::buildMenus()
{
    mnuSonar = AddPaneMenu(QStringLiteral("Sonar"), *sonarColours);
    mnuSonar->addSeparator();
    mnuVBeam = mnuSonar->addAction(QStringLiteral("VBeam"));
    mnuVBeam->setCheckable(true);
    mnuVBeam->setVisible(false);
    connect(mnuVBeam, &QAction::triggered, this, [this](bool On) { pane->SetVBeam(On); });

    AddPopupMenu(false);
    for (int i = 0; i < TSonarPane::PopupItemCount; ++i) {
        const auto item = TSonarPane::TPopupItem(i);
        const QString caption = QLatin1String(TSonarPane::PopupCaptions[size_t(i)]);
        if (item == TSonarPane::pmMarkers) {
            pmMarkers = pmuMain->addMenu(caption);
            pmItems[size_t(i)] = pmMarkers->menuAction();
            static constexpr std::array<const char*, 4> Names = {"A-B", "C-D", "E-F", "G-H"};
            for (int m = 0; m < TSonarPane::MarkerMenus; ++m) {
                QAction* a = pmMarkers->addAction(QLatin1String(Names[size_t(m)]));
                a->setCheckable(true);
                connect(a, &QAction::triggered, this, [this, m] { pane->MarkerItemClick(m); });
                pmMarkerItems[size_t(m)] = a;
            }
            continue;
        }
        QAction* a = pmuMain->addAction(caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, item] { pane->ItemClick(item); });
        pmItems[size_t(i)] = a;
    }
}

void TbaSonarForm::buildVuskPanel()
{
    spWidth = NewHeadSpinPanel(this, "spWidth", QStringLiteral("Direction"), "ScanDir", QStringLiteral("%d\u00B0"));
    spDir = NewHeadSpinPanel(this, "spDir", QStringLiteral("Width"), "ScanWidth", QStringLiteral("%d\u00B0"));
    AddVuskPanel({spWidth, spDir}, SonarVuskKeys);
}

void TbaSonarForm::bindControls()
{
    TConSonar& s = pane->SonClient();
    for (THeadSpinPanel* p : {spGain, spDynRange, spRange, spResolution, spTilt, spWidth, spDir}) {
        p->DispProp.SetControl(&s);
        p->Loaded();
    }
    wdScan->WidProp.SetControl(&s);
    wdScan->DirProp.SetControl(&s);
    wdScan->Loaded();
    bpFrequency->DispProp.SetControl(&s);
    bpFrequency->Loaded();
    ck_Phase3D->DispProp.SetControl(&s);
    ck_Phase3D->Loaded();
    colBar->AdLowProp.SetControl(&s);
    colBar->AdSpanProp.SetControl(&s);
    colBar->Loaded();
    pane->SonClientMaster();
}

// --- TSonarPaneView ----------------------------------------------------------------------------

void TbaSonarForm::EnableHeadControls(bool Value, bool Frequency)
{
    for (QWidget* w : std::initializer_list<QWidget*>{spRange, spGain, spDynRange, spResolution, spDir, spWidth, wdScan,
                                                      spTilt})
        w->setEnabled(Value);
    bpFrequency->setEnabled(Frequency);
}

void TbaSonarForm::RefreshFrequency()
{
    bpFrequency->DispProp.Update();
}

void TbaSonarForm::ShowTilt(bool Show)
{
    ciTilt->setVisible(Show);
}

void TbaSonarForm::ShowPhase3D(bool Show)
{
    ciPhase3D->setVisible(Show);
    ck_Phase3D->setVisible(Show);
    ck_Phase3D->setEnabled(Show);
}

void TbaSonarForm::ShowVBeamItem()
{
    mnuVBeam->setVisible(true);
}

bool TbaSonarForm::FrequencyEnabled() const
{
    return bpFrequency->isEnabled();
}

// --- operations ------------------------------------------------------------------------------------

int TbaSonarForm::radius() const
{
    return sonPlotter->Plot().RadiusPixels();
}

void TbaSonarForm::AfterFirstPaint()
{
    TBasicAppForm::AfterFirstPaint();
    pane->AfterFirstPaint(radius());
}

void TbaSonarForm::VuskKey(QObject* Sender, uint8_t Key)
{
    TBasicAppForm::VuskKey(Sender, Key);
    pane->VuskKey(Key, radius());
}

void TbaSonarForm::Activate()
{
    THeadPaneForm::Activate();
    if (TSonarHandTool* hand = pane ? pane->Hand() : nullptr)
        hand->TakeControl();
}

void TbaSonarForm::HighlightHeadControls(bool On)
{
    for (TImgPanel* p : std::initializer_list<TImgPanel*>{spRange, spGain, spDynRange, spResolution, spDir, spWidth,
                                                          bpFrequency, spTilt})
        if (p)
            p->SetHighlight(On);
}

void TbaSonarForm::UpdatePopupMenu()
{
    THeadPaneForm::UpdatePopupMenu();
    for (int m = 0; m < TSonarPane::MarkerMenus; ++m) {
        pmMarkerItems[size_t(m)]->setVisible(pane->MarkerItemShown(m));
        pmMarkerItems[size_t(m)]->setChecked(pane->MarkerItemDown(m));
    }
}

bool TbaSonarForm::MouseOverHeadControls() const
{
    return PaneForm::CursorOnAny({spGain, spDynRange, spRange, spResolution, bpFrequency})
           || (ciTilt->isVisible() && PaneForm::CursorOn(spTilt, QCursor::pos()));
}

void TbaSonarForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    if (pane)
        pane->PlotRebuild(radius());
}

bool TbaSonarForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == sonPlotter) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            PopupAtCursor();
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            sonPlotter->Plot().Rebuild(false);
            return true;
        }
    }
    return THeadPaneForm::eventFilter(watched, e);
}
