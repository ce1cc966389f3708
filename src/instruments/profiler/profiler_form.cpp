/*
 * Builds the Profiler pane: a TPrfPlotWidget with its own picture, coloured by a form-owned
 * TPrfCols, below a tool bar. The tool bar holds head spin panels, four scan-sector pies, and
 * frequency, tilt and pair controls. The constructor creates the widgets first, then the
 * TProfilerPane. It then loads the picture, binds each pie to the primary or secondary controller,
 * and starts the pane and the ticker. Afterwards the pane calls the view methods, which enable,
 * show, mark and rebind these controls. Teardown stops ticks and popups and drops the mouse
 * callback and the pane before clearing the picture's colour pointer.
 */
#include "instruments/profiler/profiler_form.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "instruments/profiler/prf_cols.h"
#include "instruments/profiler/prf_plot_widget.h"
#include "instruments/profiler/profiler_form_app_setup.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TVuskKeyDefs ProfilerVuskKeys =
    HeadVuskKeys("Display Left", "Display Down", "Display Right", "Display Up", {"panVuskF6_Rev", ""});

struct ProfilerFormScanDef
{
    const char* name;
    const char* caption;
    const char* dir;   // the direction parameter the pie shows
};
// Read by head index h in buildToolBar; each entry names a pie, its tool tip and the direction
// parameter it binds.
constexpr std::array<ProfilerFormScanDef, PlotHeadCount> ProfilerFormScans = {{
    {"wdScan", "Pri Master Width", "ScanDir"},
    {"wdScanSlave", "Pri Slave Width", "SlaveScanDir"},
    {"wdScan2", "Sec Master Width", "ScanDir"},
    {"wdScan2Slave", "Sec Slave Width", "SlaveScanDir"},
}};

} // namespace

void TbaProfilerForm::Register()
{
    SetPaneFormClass<TbaProfilerForm>(atProfiler);
}

TbaProfilerForm::TbaProfilerForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : THeadPaneForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaProfilerForm"));
    setWindowTitle(QStringLiteral("Basic Profiler"));
    setAttribute(Qt::WA_OpaquePaintEvent);   // the picture covers the whole pane

    profilerColours = std::make_unique<TPrfCols>();
    // Passing no picture makes the widget own one; Plot() reaches it through prfPlotter.
    prfPlotter = new TPrfPlotWidget(nullptr, this);
    prfPlotter->setObjectName(QStringLiteral("PrfPlotter"));
    // The picture holds only a pointer to the form's TPrfCols; the destructor clears it before
    // profilerColours is destroyed.
    Plot().Colours = profilerColours.get();
    // Only the right button does anything here: it opens the popup menu at the cursor.
    Plot().OnMouseDown = [this](TPrfPlot*, Qt::MouseButton Button, QPoint) {
        if (Button == Qt::RightButton)
            PopupAtCursor();
    };
    if (parts.Globals)
        Plot().SetGlobals(parts.Globals);

    buildToolBar();
    buildMenus();
    // Direction and width are not tool bar items; they go to the vusk panel with the keys above.
    spDir = NewHeadSpinPanel(this, "spDir", QStringLiteral("Direction"), "ScanDir", QStringLiteral("%d\u00B0"));
    spWidth = NewHeadSpinPanel(this, "spWidth", QStringLiteral("Width"), "ScanWidth", QStringLiteral("%d\u00B0"));
    AddVuskPanel({spDir, spWidth}, ProfilerVuskKeys);
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbMain);
    layout->addWidget(prfPlotter, 1);

    // The bar that merges, the colours with the stored scheme, then the pane's creation steps.
    SetPane(std::make_unique<TProfilerPane>(Plot(), *profilerColours, *this, parts), prfPlotter, *profilerColours);
    // The order matters: bindScanPanels reads pane->Primary() and Secondary(), so it needs the
    // pane created just above, and the pane starts only after the pies are bound.
    Plot().Loaded();
    bindScanPanels();
    pane->Start();
    // Tilt is bound once to the primary controller; ShowActivePair never rebinds it.
    for (THeadSpinPanel* p : {spTilt}) {
        p->DispProp.SetControl(&pane->Primary());
        p->Loaded();
    }

    StartTicker();
}

TbaProfilerForm::~TbaProfilerForm()
{
    // Ticks and popups stop first, then the callback that captures this, then the pane, before the
    // colour pointer is cleared.
    StopTicksAndPopups();
    Plot().OnMouseDown = nullptr;
    pane.reset();
    Plot().Colours = nullptr;
}

TPrfPlot& TbaProfilerForm::Plot()
{
    return *prfPlotter->Plot();
}

// --- widgets -----------------------------------------------------------------------------------

void TbaProfilerForm::buildToolBar()
{
    AddToolBar(QStringLiteral("Profiler"), "tbProfiler", "bbSetup", [this] { pane->TogglePause(); });
    ledMaster->setToolTip(QStringLiteral("Pause"));
    ledMaster->setFixedSize(16, 16);   // a tool bar sizes its widgets by their hints, which it has none of

    spGain = NewHeadSpinPanel(tbMain, "spGain", QStringLiteral("Gain"), "Gain", QStringLiteral("%d%%"), 1);
    spGain->SetIncrement(1);
    spGain->SetAccelIncrement(5);
    tbMain->addWidget(spGain)->setText(QStringLiteral("Gain"));
    spRange = NewHeadSpinPanel(tbMain, "spRange", QStringLiteral("Range"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    tbMain->addWidget(spRange)->setText(QStringLiteral("Range"));
    spResolution = NewHeadSpinPanel(tbMain, "spResolution", QStringLiteral("Resolution"), "Resolution", QString());
    spResolution->DispProp.DispString = true;
    tbMain->addWidget(spResolution)->setText(QStringLiteral("Resolution"));

    for (int h = 0; h < PlotHeadCount; ++h) {
        const ProfilerFormScanDef& d = ProfilerFormScans[size_t(h)];
        auto* w = new THeadPanelWidDir(tbMain);
        w->setObjectName(QLatin1String(d.name));
        w->setToolTip(QLatin1String(d.caption));
        w->WidProp.IntParam = QStringLiteral("ScanWidth");
        w->DirProp.IntParam = QLatin1String(d.dir);
        w->SetBearOn(true);
        w->setFixedSize(25, 25);
        wdScans[size_t(h)] = w;
        ciScans[size_t(h)] = tbMain->addWidget(w);
        ciScans[size_t(h)]->setText(QLatin1String(d.caption));
    }
    // Saves the primary master pie's fill before any head is marked, so ShowHeadEnabled can
    // restore it.
    scanFill = wdScans[phPriMaster]->Look().Color;
    // The secondary pies start hidden; ShowSecondaryPair(true) shows them with the pair button.
    ciScans[phSecMaster]->setVisible(false);
    ciScans[phSecSlave]->setVisible(false);

    bpFrequency = PaneForm::AddFrequencyPanel(tbMain);

    spTilt = NewHeadSpinPanel(tbMain, "spTilt", QString(), "TiltAngle", QStringLiteral("%d\u00B0"), 1);
    spTilt->SetIncrement(1);
    spTilt->SetAccelIncrement(5);
    ciTilt = tbMain->addWidget(spTilt);
    ciTilt->setText(QStringLiteral("Tilt"));
    // Hidden until ShowTilt(true).
    ciTilt->setVisible(false);

    bbMainPair = new QToolButton(tbMain);
    bbMainPair->setObjectName(QStringLiteral("bbMainPair"));
    bbMainPair->setText(QStringLiteral("Pri"));
    bbMainPair->setToolTip(QStringLiteral("Toggle Active Profiler Pair"));
    connect(bbMainPair, &QToolButton::clicked, this, [this] { pane->SwitchPair(); });
    ciMainPair = tbMain->addWidget(bbMainPair);
    ciMainPair->setText(QStringLiteral("Pair"));
    ciMainPair->setVisible(false);
}

void TbaProfilerForm::buildMenus()
{
    mnuProfiler = AddPaneMenu(QStringLiteral("Profiler"), *profilerColours);
    AddPopupMenu();
}

// The width panels each show their own head, whichever pair is active.
void TbaProfilerForm::bindScanPanels()
{
    for (int h = 0; h < PlotHeadCount; ++h) {
        // Heads below phSecMaster take the primary controller and the rest the secondary, so each
        // pie keeps showing its own head whichever pair is active.
        TConProfiler& c = h < phSecMaster ? pane->Primary() : pane->Secondary();
        THeadPanelWidDir* w = wdScans[size_t(h)];
        w->WidProp.SetControl(&c);
        w->DirProp.SetControl(&c);
        w->Loaded();
    }
}

// --- TProfilerPaneView -------------------------------------------------------------------------

void TbaProfilerForm::EnableHeadControls(bool Value, bool Frequency)
{
    // Tilt is included here, although the pair switch never rebinds it.
    for (QWidget* w : std::initializer_list<QWidget*>{spRange, spGain, spResolution, spDir, spWidth, spTilt})
        w->setEnabled(Value);
    bpFrequency->setEnabled(Frequency);
}

void TbaProfilerForm::ShowTilt(bool Show)
{
    ciTilt->setVisible(Show);
}

void TbaProfilerForm::ShowSecondaryPair(bool Show)
{
    ciScans[phSecMaster]->setVisible(Show);
    ciScans[phSecSlave]->setVisible(Show);
    ciMainPair->setVisible(Show);
}

void TbaProfilerForm::ShowActivePair(bool Primary, TConProfiler& Active)
{
    // Repaints are held off while five panels and the frequency panel rebind, so the bar never
    // paints a half-switched pair.
    tbMain->setUpdatesEnabled(false);
    bbMainPair->setText(Primary ? QStringLiteral("Pri") : QStringLiteral("Sec"));
    // spTilt is left out: it stays on the primary controller.
    for (THeadSpinPanel* p : {spRange, spGain, spResolution, spDir, spWidth}) {
        p->DispProp.SetControl(&Active);
        p->LinkProp();
    }
    bpFrequency->DispProp.SetControl(&Active);
    bpFrequency->Loaded();
    tbMain->setUpdatesEnabled(true);
}

void TbaProfilerForm::SetBearMark(TPlotHeads Head, int Degrees)
{
    wdScans[Head]->SetBearMark(Degrees);
}

void TbaProfilerForm::ShowHeadEnabled(TPlotHeads Head, bool Enabled)
{
    // Red marks an enabled head; otherwise the fill saved in buildToolBar comes back.
    wdScans[Head]->SetPieFillColor(Enabled ? QColor(Qt::red) : scanFill);
}

bool TbaProfilerForm::FrequencyEnabled() const
{
    return bpFrequency->isEnabled();
}

// --- operations --------------------------------------------------------------------------------

void TbaProfilerForm::HighlightHeadControls(bool On)
{
    // Frequency and tilt are highlighted along with the spin panels.
    for (TImgPanel* p : std::initializer_list<TImgPanel*>{spRange, spGain, spResolution, spDir, spWidth, bpFrequency,
                                                          spTilt})
        p->SetHighlight(On);
}

bool TbaProfilerForm::MouseOverHeadControls() const
{
    // Direction and width are not among the controls checked here.
    return PaneForm::CursorOnAny({spGain, spRange, spResolution, bpFrequency, spTilt});
}

