/*
 * Builds the Sidescan pane's widgets and hands all behaviour to a TSidescanPane. The constructor
 * first makes the plot widget, both colour bars, the tool bar, the menus and the hand-controller
 * panel. It then wires the bars' level edits to the pane and the plot's per-channel peaks to the
 * bars. Only after that does it create and start the pane and bind the panels to the pane's head
 * client. bindControls needs that order because it reads pane->SidescanClient(). The destructor
 * clears every callback that captures this before the pane and the colours go.
 */
#include "instruments/sidescan/sidescan_form.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "instruments/sidescan/side_plot_popups.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/sidescan_form_app_setup.h"
#include "instruments/sidescan/sidescan_printer_popups.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "sonar/sonar_head_popups.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Compare these captions with TSidescanPane::VuskKey. There, key 0 sets scan direction 90, key 2
// sets 270, and keys 1 and 3 set 0.
constexpr TVuskKeyDefs SidescanVuskKeys =
    HeadVuskKeys("Look Left", "Centre Display", "Look Right", "Centre Display", {"panVuskF6", ""});

} // namespace

// Maps atSidescan to this form class and registers the popups that the waterfall, the recorder
// output and the head open.
void RegisterSidescanApp()
{
    SetPaneFormClass<TbaSidescanForm>(atSidescan);
    RegisterSidePlotPopups();
    RegisterSidescanPrinterPopups();
    RegisterSonarHeadPopups();
}

TbaSidescanForm::TbaSidescanForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : THeadPaneForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaSidescanForm"));
    setWindowTitle(QStringLiteral("Basic Sidescan"));
    setAttribute(Qt::WA_OpaquePaintEvent);   // the waterfall and the bars cover the whole pane

    sidescanColours = std::make_unique<TSonCols>();
    // Without console globals the plot keeps its own. The pane falls back to
    // TConGlobals::Current() on its own.
    if (parts.Globals)
        plot.SetGlobals(parts.Globals);
    sidescanPlotter = new TSidePlotWidget(&plot, this);
    sidescanPlotter->setObjectName(QStringLiteral("SidescanPlotter"));
    // The filter lets a right press on the waterfall open the pane's popup menu; see eventFilter.
    sidescanPlotter->installEventFilter(this);
    colBarL = new THeadColBar(this);
    colBarL->setObjectName(QStringLiteral("ColBarL"));
    // The left bar edits channel 0's AD low and span, and the right bar edits channel 1's. These
    // match the c = 0 and c = 1 that ApplyChannelLevels copies into the splitter.
    colBarL->AdLowProp.IntParam = QStringLiteral("AdLow0");
    colBarL->AdSpanProp.IntParam = QStringLiteral("AdSpan0");
    colBarL->SetMeterOnLeft(false);
    colBarR = new THeadColBar(this);
    colBarR->setObjectName(QStringLiteral("ColBarR"));
    colBarR->AdLowProp.IntParam = QStringLiteral("AdLow1");
    colBarR->AdSpanProp.IntParam = QStringLiteral("AdSpan1");
    colBarR->SetMeterOnLeft(true);
    for (THeadColBar* b : {colBarL, colBarR}) {
        b->setToolTip(QStringLiteral("Move(Left Button), Stretch(Right Button)"));
        b->Colours = sidescanColours.get();
        b->TimerList = parts.Timers;
        b->setFixedWidth(TSidescanPane::DefaultColBarWidth);
        // The pane does not exist yet while the constructor runs, so a level edit before SetPane
        // is ignored.
        b->OnBaseChange = [this](TColBar*, int) {
            if (pane)
                pane->ApplyChannelLevels();
        };
        // Base and span edits share one handler: either one re-reads both channels' levels.
        b->OnSpanChange = b->OnBaseChange;
    }
    // Plot channel 0 drives the left bar's meter and channel 1 drives the right bar's.
    plot.ColBarPeak[0] = [this](int Peak, int Avg) { colBarL->SetPeak(Peak, Avg); };
    plot.ColBarPeak[1] = [this](int Peak, int Avg) { colBarR->SetPeak(Peak, Avg); };

    buildToolBar();
    buildMenus();
    AddVuskPanel({}, SidescanVuskKeys);
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbMain);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(colBarL);
    row->addWidget(sidescanPlotter, 1);
    row->addWidget(colBarR);
    layout->addLayout(row, 1);

    // The bar that merges, the colours with the stored scheme, then the pane's creation steps.
    SetPane(std::make_unique<TSidescanPane>(plot, *sidescanColours, *this, parts), sidescanPlotter, *sidescanColours);
    // The plot gets the colours only after SetPane has merged the stored scheme. sidescanColours
    // is declared after plot, so it is destroyed first; that is why the destructor clears this
    // pointer again.
    plot.SetColours(sidescanColours.get());
    // Start loads settings and activates the head client. bindControls must come after it so that
    // each panel's Loaded sees the loaded values.
    pane->Start();
    bindControls();

    StartTicker();
}

TbaSidescanForm::~TbaSidescanForm()
{
    // Ticks and popups stop first, so no tick reaches a pane that is being released.
    StopTicksAndPopups();
    // The peak callbacks and bar handlers capture this. Clearing them keeps the plot and the bars
    // from calling into a half-destroyed form.
    for (auto& f : plot.ColBarPeak)
        f = nullptr;
    for (THeadColBar* b : {colBarL, colBarR})
        b->OnBaseChange = b->OnSpanChange = nullptr;
    pane.reset();
    plot.SetColours(nullptr);
}

// --- widgets -----------------------------------------------------------------------------------

void TbaSidescanForm::buildToolBar()
{
    // A click on the master LED toggles the head client's pause through the pane.
    AddToolBar(QStringLiteral("Sidescan"), "tbMain", "sbSetup", [this] { pane->TogglePause(); });
    sbSetup->setToolTip(QStringLiteral("Change Settings"));
    ledMaster->setToolTip(QStringLiteral("Pause"));
    ledMaster->setFixedSize(16, 16);

    // Suffix 0 properties are the left channel and suffix 1 the right. Each panel gets its head
    // client only later, in bindControls.
    spGain0 = NewHeadSpinPanel(tbMain, "spGain0", QStringLiteral("Left Gain"), "Gain0", QStringLiteral("%d%%"), 1);
    tbMain->addWidget(spGain0)->setText(QStringLiteral("Left Gain"));
    spDynRange0 = NewHeadSpinPanel(tbMain, "spDynRange0", QStringLiteral("Left Dyn Range"), "DynRange0",
                                   QStringLiteral("%ddB"));
    tbMain->addWidget(spDynRange0)->setText(QStringLiteral("Left Dyn Range"));
    spGain1 = NewHeadSpinPanel(tbMain, "spGain1", QStringLiteral("Right Gain"), "Gain1", QStringLiteral("%d%%"), 1);
    tbMain->addWidget(spGain1)->setText(QStringLiteral("Right Gain"));
    spDynRange1 = NewHeadSpinPanel(tbMain, "spDynRange1", QStringLiteral("Right Dyn Range"), "DynRange1",
                                   QStringLiteral("%ddB"));
    tbMain->addWidget(spDynRange1)->setText(QStringLiteral("Right Dyn Range"));
    // "%dM" is only the initial format. The pane's unitChanged asks the view for a format built
    // from the head's unit.
    spRange = NewHeadSpinPanel(tbMain, "spRange", QStringLiteral("Range"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    tbMain->addWidget(spRange)->setText(QStringLiteral("Range"));
    spResolution = NewHeadSpinPanel(tbMain, "spResolution", QStringLiteral("Resolution"), "Resolution", QString());
    spResolution->DispProp.DispString = true;
    tbMain->addWidget(spResolution)->setText(QStringLiteral("Resolution"));

    bpFrequency = PaneForm::AddFrequencyPanel(tbMain);
    // Frequency is only a read-out. bindControls disables it again after loading it.
    bpFrequency->setEnabled(false);

    AddAuxPanel();
}

void TbaSidescanForm::buildMenus()
{
    mnuSidescan = AddPaneMenu(QStringLiteral("Sidescan"), *sidescanColours);
    AddPopupMenu();
}

void TbaSidescanForm::bindControls()
{
    TConSidescan& s = pane->SidescanClient();
    // Every panel and both bars bind to the same head client and load its current values.
    // SidescanClientMaster then enables or disables them according to whether the client can send.
    for (THeadSpinPanel* p : {spGain0, spDynRange0, spGain1, spDynRange1, spRange, spResolution}) {
        p->DispProp.SetControl(&s);
        p->Loaded();
    }
    bpFrequency->DispProp.SetControl(&s);
    bpFrequency->Loaded();
    bpFrequency->setEnabled(false);
    for (THeadColBar* b : {colBarL, colBarR}) {
        b->AdLowProp.SetControl(&s);
        b->AdSpanProp.SetControl(&s);
        b->Loaded();
    }
    pane->SidescanClientMaster();
}

// --- TSidescanPaneView -------------------------------------------------------------------------

void TbaSidescanForm::EnableHeadControls(bool Value)
{
    // bpFrequency is left out here, so master changes never enable it.
    for (QWidget* w : std::initializer_list<QWidget*>{spRange, spGain0, spGain1, spDynRange0, spDynRange1, spResolution})
        w->setEnabled(Value);
}

int TbaSidescanForm::ColBarWidth() const
{
    // Both bars always get the same width from SetColBarWidth, so the right bar answers for both.
    return colBarR->width();
}

void TbaSidescanForm::SetColBarWidth(int Width)
{
    // A negative stored width becomes 0, which hides both bars rather than failing.
    const int w = std::max(Width, 0);
    colBarL->setFixedWidth(w);
    colBarR->setFixedWidth(w);
}

// --- operations --------------------------------------------------------------------------------

void TbaSidescanForm::HighlightHeadControls(bool On)
{
    for (TImgPanel* p : std::initializer_list<TImgPanel*>{spRange, spGain0, spGain1, spDynRange0, spDynRange1,
                                                          spResolution, bpFrequency})
        p->SetHighlight(On);
}

bool TbaSidescanForm::MouseOverHeadControls() const
{
    return PaneForm::CursorOnAny({spGain0, spDynRange0, spGain1, spDynRange1, spRange, spResolution, bpFrequency});
}

void TbaSidescanForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    // The pane is null until SetPane runs in the constructor. The pane halves this width per side:
    // 800 pixels gives 400 bins.
    if (pane)
        pane->Resized(width());
}

bool TbaSidescanForm::eventFilter(QObject* watched, QEvent* e)
{
    // The press is not consumed: the menu opens and the plot still places its cursor.
    if (watched == sidescanPlotter && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        PopupAtCursor();   // the plot still takes the press for its cursor
    return THeadPaneForm::eventFilter(watched, e);
}
