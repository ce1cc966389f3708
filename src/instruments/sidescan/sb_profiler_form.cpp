/*
 * Builds the sub-bottom profiler pane as two stacked channel displays (LF and HF) under a toolbar
 * of head spin panels. Each display is a side plot flanked by a range scale, a hidden echo strip,
 * a colour bar and, for LF only, a zoom bar. The form is the view side. TSBProfilerPane holds the
 * logic: it calls the view methods (PlotLine, SetScale, ShowHFDisplay and the rest), and the
 * form's timer, menus and plot callbacks drive it. The constructor creates the widgets first, then
 * the pane, starts it, binds the head controls to its sidescan client and only then starts the
 * ticker. The destructor stops the ticker, detaches the plots' callbacks and colours, and only
 * then frees the pane.
 */
#include "instruments/sidescan/sb_profiler_form.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "instruments/sidescan/sb_profiler_app_setup.h"
#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/side_plot_popups.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/sidescan_printer.h"
#include "instruments/sidescan/sidescan_printer_popups.h"
#include "instruments/sidescan/sonar_echo_plotter.h"
#include "shell/data_mod.h"
#include "shell/pane_form_kit.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/vusk_key_panel.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"
#include "widgets/vertical_scale.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Indexed by channel, LF first as in the names table of buildDisplays. Appended to a registry key,
// it gives each plot its own subkey, for example Key + "\LF".
const QString SbFormSub[2] = {QStringLiteral("\\LF"), QStringLiteral("\\HF")};

} // namespace

// Registers the popup classes the plots and printer open, then binds this form class to the
// atSBProfiler app type.
void RegisterSBProfilerApp()
{
    RegisterSidePlotPopups();
    RegisterSidescanPrinterPopups();
    SetPaneFormClass<TbaSBProfilerForm>(atSBProfiler);
}

TbaSBProfilerForm::TbaSBProfilerForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TAppSetupPaneForm(Args), parts(Parts)
{
    setObjectName(QStringLiteral("TbaSBProfilerForm"));
    setWindowTitle(QStringLiteral("Sub-Bottom Profiler"));
    setAttribute(Qt::WA_OpaquePaintEvent);   // the displays cover the pane

    // The colours and printer must exist before buildDisplays hands the colours to each plot and
    // buildMenus fills the colour menu.
    sidescanColours = std::make_unique<TSonCols>();
    printer = std::make_unique<TSidescanPrinter>();
    // The widgets come before the pane because the pane is handed plotWidgets[sbLF] and calls back
    // into the view. buildMenus also creates bar, which the next line publishes.
    buildDisplays();
    buildToolBar();
    buildMenus();

    AppBar = bar;
    // Any plot callback that fires before this point sees a null pane, which is why those
    // callbacks test pane.
    pane = std::make_unique<TSBProfilerPane>(*this, parts);
    pane->PopupParent = plotWidgets[sbLF];
    pane->ExternalFormEnabled = [this](const QString& Flag) { return formEnabled(Flag); };
    HookAppSetup(*pane, plotWidgets[sbLF]);
    // The printer takes its lines from the LF plot and opens its popups over it.
    printer->Plot = &Plot(sbLF);
    printer->PopupParent = plotWidgets[sbLF];
    PaneForm::AttachStoredScheme(*sidescanColours, RegCtrl, HasRegistry(), RegPath());
    sidescanColours->FillSchemeMenu(mnuColours, [this](int Index) { sidescanColours->SelectScheme(Index); });
    // Each scheme change is written back to the registry, so the next start restores it.
    sidescanColours->OnChanged = [this](QObject*) {
        if (HasRegistry() && RegCtrl)
            RegCtrl->WriteInteger(RegPath(), QStringLiteral("ColourScheme"), sidescanColours->CurrentIndex());
    };

    // Only a pane among others cycles or expands.
    severalPanes = DataMod && DataMod->AppReg && DataMod->AppReg->CurrentAppPaneCount() > 1;
    ciVusk->setVisible(severalPanes);

    // Runs after Start, so that the milliseconds scale holds over anything Start applied to the
    // plots.
    pane->Start();
    for (TSBChannel c : {sbLF, sbHF})
        Plot(c).ScaleMSecsOn = true;   // whatever the plots' settings say
    // Needs the pane, since the panels bind to its sidescan client.
    bindControls();
    Layout();

    // The ticker is created last, so TimerTick, which dereferences pane, can never run before the
    // pane exists.
    timerClient = PaneForm::NewTicker(this, parts.Timers, [this] { TimerTick(); });
}

TbaSBProfilerForm::~TbaSBProfilerForm()
{
    // Stops ticking first so that no TimerTick reaches the pane during teardown.
    if (timerClient)
        timerClient->SetEnabled(false);
    CloseAppSetupForm();
    sidescanColours->OnChanged = nullptr;
    // The plots are child widgets and outlive this body. Their callbacks capture this, and
    // sidescanColours, a member, is freed before Qt deletes the children. Both links are cut so
    // the plots hold neither a dangling form nor a dangling colour set.
    for (TSBChannel c : {sbLF, sbHF}) {
        TSidePlot& p = Plot(c);
        p.OnScroll = nullptr;
        p.OnCursor = nullptr;
        p.OnDisplayAsMsecs = nullptr;
        p.SetColours(nullptr);
    }
    printer->SetEnabled(false);
    printer->Plot = nullptr;
    // The pane goes last, after everything that could still call into it is disconnected.
    pane.reset();
}

// Precondition: buildDisplays has run, because plotWidgets is empty before then.
TSidePlot& TbaSBProfilerForm::Plot(TSBChannel Chan) const
{
    return *plotWidgets[Chan]->Plot();
}

// --- widgets -----------------------------------------------------------------------------------

void TbaSBProfilerForm::buildDisplays()
{
    // Per channel, the columns are the object names of the group box, plot, echo strip and colour
    // bar, followed by the group caption.
    static const char* const names[2][5] = {
        {"gb_DisplayLF", "SidePlot_LF", "EchoPlot_LF", "ColBar_LF", " LF Data Display "},
        {"gb_DisplayHF", "SidePlot_HF", "EchoPlot_HF", "ColBar_HF", " HF Data Display "}};
    for (TSBChannel c : {sbLF, sbHF}) {
        auto* g = new QGroupBox(QLatin1String(names[c][4]), this);
        g->setObjectName(QLatin1String(names[c][0]));
        displays[c] = g;
        auto* row = new QHBoxLayout(g);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(0);

        // The form filters the plot's events, so that a right click opens the channel menu and an
        // LF resize reaches the pane.
        auto* w = new TSidePlotWidget(nullptr, g);
        w->setObjectName(QLatin1String(names[c][1]));
        w->installEventFilter(this);
        TSidePlot& p = *w->Plot();
        p.SetScrollMode(spsmScrollLeft);
        p.SetSingleChan(true);
        p.SetChannel(c);
        p.SetGridOn(true);
        p.SetNGrid(4);
        p.NDetectsToPlot = 0;
        p.ScaleMSecsOn = true;
        p.SetColours(sidescanColours.get());
        // Each scroll may hand the printer a slice of this channel's newest line.
        p.OnScroll = [this, c](TSidePlot*) { plotScrolled(c); };
        p.OnCursor = [this, c](TSidePlot*, TDateTime, double Range) {
            if (pane)
                pane->PlotCursor(c, Range);
        };
        p.OnDisplayAsMsecs = [this](TSidePlot*) {
            if (pane)
                pane->UpdateScales();
        };
        plotWidgets[c] = w;

        auto* e = new TSonarEchoPlotter(g);
        e->setObjectName(QLatin1String(names[c][2]));
        e->setFixedWidth(60);
        e->hide();
        echoPlots[c] = e;

        auto* bar = new THeadColBar(g);
        bar->setObjectName(QLatin1String(names[c][3]));
        // The LF bar reads the head's AdLow0 and AdSpan0 properties and the HF bar reads the ones
        // ending in 1, the same suffix the toolbar's Gain0 and Gain1 panels use.
        bar->AdLowProp.IntParam = c == sbLF ? QStringLiteral("AdLow0") : QStringLiteral("AdLow1");
        bar->AdSpanProp.IntParam = c == sbLF ? QStringLiteral("AdSpan0") : QStringLiteral("AdSpan1");
        colBars[c] = bar;
        // The plot reports the peak and average of its data through slot 1, and the colour bar
        // draws them.
        p.ColBarPeak[1] = [bar](int Peak, int Avg) { bar->SetPeak(Peak, Avg); };

        // Only LF gets a zoom bar. It starts hidden with range 0 to 0, and the pane later shows it
        // and sets its range through ShowZoom and SetZoomRange.
        if (c == sbLF) {
            sbZoom_LF = new QScrollBar(Qt::Vertical, g);
            sbZoom_LF->setObjectName(QStringLiteral("sbZoom_LF"));
            sbZoom_LF->setRange(0, 0);
            sbZoom_LF->hide();
            // Dragging the bar moves the first sample the LF plot draws.
            connect(sbZoom_LF, &QScrollBar::valueChanged, this, [this](int v) { Plot(sbLF).StartSample = v; });
            row->addWidget(sbZoom_LF);
        }
        auto* scale = new TVerticalScale(g);
        scale->setObjectName(c == sbLF ? QStringLiteral("vsLF") : QStringLiteral("vsHF"));
        scale->setFixedWidth(44);
        scale->SetFormat(QStringLiteral("%dm"));
        scale->SetSuffix(QStringLiteral("m"));
        scale->setToolTip(QStringLiteral("Range to Target"));
        scales[c] = scale;
        // The row runs zoom bar (LF only), scale, plot, echo strip, colour bar. The plot's stretch
        // of 1 gives it all the spare width.
        row->addWidget(scale);
        row->addWidget(w, 1);
        row->addWidget(e);
        row->addWidget(bar);
    }
}

void TbaSBProfilerForm::buildToolBar()
{
    tbMain = new QToolBar(QStringLiteral("Sub-Bottom"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    // The setup button opens the LF popup menu at the mouse.
    sbSetup = PaneForm::AddSetupButton(tbMain, "sbSetup", [this] { pmuMainLF->popup(QCursor::pos()); });
    ledMaster = PaneForm::AddMasterLed(tbMain, parts.Timers, [this] { pane->TogglePause(); });
    ledMaster->setToolTip(QStringLiteral("Pause"));

    // Each panel takes an object name, a caption, the head property it edits and a display format;
    // for example "%d%%" shows a gain of 50 as "50%".
    spGainLF = NewHeadSpinPanel(tbMain, "spGainLF", QStringLiteral("LF Gain"), "Gain0", QStringLiteral("%d%%"));
    spAdLowLF = NewHeadSpinPanel(tbMain, "spAdLowLF", QStringLiteral("LF Sensitivity"), "Sensitivity0",
                                 QStringLiteral("%ddB"));
    spDynRangeLF = NewHeadSpinPanel(tbMain, "spDynRangeLF", QStringLiteral("LF Dynamic Range"), "DynRange0",
                                    QStringLiteral("%ddB"));
    spRange = NewHeadSpinPanel(tbMain, "spRange", QStringLiteral("Range"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    spGainHF = NewHeadSpinPanel(tbMain, "spGainHF", QStringLiteral("HF Gain"), "Gain1", QStringLiteral("%d%%"));
    spAdLowHF = NewHeadSpinPanel(tbMain, "spAdLowHF", QStringLiteral("HF Sensitivity"), "Sensitivity1",
                                 QStringLiteral("%ddB"));
    spDynRangeHF = NewHeadSpinPanel(tbMain, "spDynRangeHF", QStringLiteral("HF Dynamic Range"), "DynRange1",
                                    QStringLiteral("%ddB"));
    // addWidget returns the toolbar action, which takes the panel's caption as its text.
    for (THeadSpinPanel* p : {spGainLF, spAdLowLF, spDynRangeLF, spRange})
        tbMain->addWidget(p)->setText(p->toolTip());
    // The HF panels' actions are kept so that Layout can hide them while the HF display is off.
    int i = 0;
    for (THeadSpinPanel* p : {spGainHF, spAdLowHF, spDynRangeHF}) {
        hfBarItems[size_t(i++)] = tbMain->addWidget(p);
        hfBarItems[size_t(i - 1)]->setText(p->toolTip());
    }

    // Both the checkbox and the button toggle the HF display. ShowHFDisplay keeps their check
    // state and caption in step with the pane.
    ck_ShowHF = new QCheckBox(QStringLiteral("Show HF"), tbMain);
    ck_ShowHF->setObjectName(QStringLiteral("ck_ShowHF"));
    connect(ck_ShowHF, &QCheckBox::clicked, this, [this] { pane->ToggleShowHF(); });
    tbMain->addWidget(ck_ShowHF)->setText(QStringLiteral("Show HF"));
    bbShowHF = new QToolButton(tbMain);
    bbShowHF->setObjectName(QStringLiteral("bbShowHF"));
    bbShowHF->setText(QStringLiteral("Show HF"));
    bbShowHF->setToolTip(QStringLiteral("Toggle HF Data Display"));
    connect(bbShowHF, &QToolButton::clicked, this, [this] { pane->ToggleShowHF(); });
    tbMain->addWidget(bbShowHF)->setText(QStringLiteral("Show HF"));

    ipAltitude = new TImgPanel(tbMain);
    ipAltitude->setObjectName(QStringLiteral("ipAltitude"));
    ipAltitude->setToolTip(QStringLiteral("Altitude"));
    ipAltitude->setFixedSize(130, 22);
    tbMain->addWidget(ipAltitude)->setText(QStringLiteral("Altitude"));

    // The hand controller's two application keys.
    panVusk = new QWidget(tbMain);
    panVusk->setObjectName(QStringLiteral("panVusk"));
    auto* keys = new QHBoxLayout(panVusk);
    keys->setContentsMargins(0, 0, 0, 0);
    // F1 sends key 10 and F2 sends key 9 through VuskKey, as the hand controller's keys would.
    for (const auto& [key, caption] : {std::pair{10, "Cycle Application"}, std::pair{9, "Expand Application"}}) {
        auto* b = new QToolButton(panVusk);
        b->setObjectName(key == 10 ? QStringLiteral("panVuskF1") : QStringLiteral("panVuskF2"));
        b->setToolTip(QLatin1String(caption));
        b->setText(key == 10 ? QStringLiteral("F1") : QStringLiteral("F2"));
        connect(b, &QToolButton::clicked, this, [this, key = key] { VuskKey(this, uint8_t(key)); });
        keys->addWidget(b);
    }
    // The action, not the panel, is what the constructor and ShowVuskPanel show or hide.
    ciVusk = tbMain->addWidget(panVusk);
    ciVusk->setText(QStringLiteral("Keys"));
}

void TbaSBProfilerForm::buildMenus()
{
    bar = new QMenuBar(this);
    bar->hide();   // its actions merge into the main window's bar
    mnuSubBottom = bar->addMenu(QStringLiteral("&Sub-Bottom"));
    // The colour submenu is kept so that the constructor can fill it with the stored schemes.
    mnuColours = PaneForm::AddColourMenus(mnuSubBottom, *sidescanColours,
                                          [this](int Index) { sidescanColours->SelectScheme(Index); })
                     .Colours;

    pmuMainLF = new QMenu(this);
    pmuMainLF->setObjectName(QStringLiteral("pmuMainLF"));
    // The LF menu is built from the pane's item table. Every action is checkable, and
    // UpdatePopupMenus sets its visibility and check state just before the menu shows.
    for (int i = 0; i < TSBProfilerPane::LFItemCount; ++i) {
        const auto item = TSBProfilerPane::TLFItem(i);
        QAction* a = pmuMainLF->addAction(QLatin1String(TSBProfilerPane::LFCaptions[size_t(i)]));
        a->setCheckable(true);
        // Cursor, display, plotter and app setup are the form's own popups. Every other LF item is
        // a head popup that the pane toggles.
        connect(a, &QAction::triggered, this, [this, item] {
            switch (item) {
            case TSBProfilerPane::lfCursor: Plot(sbLF).ToggleCursorForm(); break;
            case TSBProfilerPane::lfDisplay: Plot(sbLF).ToggleDisplayForm(); break;
            case TSBProfilerPane::lfPlotter: printer->TogglePrinterForm(); break;
            case TSBProfilerPane::lfAppSetup: ToggleAppSetupForm(); break;
            default: pane->ToggleHeadPopup(item); break;
            }
        });
        lfItems[size_t(i)] = a;
    }
    pmuMainHF = new QMenu(this);
    pmuMainHF->setObjectName(QStringLiteral("pmuMainHF"));
    for (int i = 0; i < TSBProfilerPane::HFItemCount; ++i) {
        const auto item = TSBProfilerPane::THFItem(i);
        QAction* a = pmuMainHF->addAction(QLatin1String(TSBProfilerPane::HFCaptions[size_t(i)]));
        a->setCheckable(true);
        // Any HF item other than cursor or display toggles the head's lfOffsets popup, the same
        // popup as the LF menu's offsets item.
        connect(a, &QAction::triggered, this, [this, item] {
            if (item == TSBProfilerPane::hfCursor)
                Plot(sbHF).ToggleCursorForm();
            else if (item == TSBProfilerPane::hfDisplay)
                Plot(sbHF).ToggleDisplayForm();
            else
                pane->ToggleHeadPopup(TSBProfilerPane::lfOffsets);
        });
        hfItems[size_t(i)] = a;
    }
    // Both menus refresh just before they open, so the checks match the popups actually open.
    connect(pmuMainLF, &QMenu::aboutToShow, this, [this] { UpdatePopupMenus(); });
    connect(pmuMainHF, &QMenu::aboutToShow, this, [this] { UpdatePopupMenus(); });
}

// LF panels, range, then HF panels. Binding, enabling, highlighting and hover detection all walk
// this one list.
std::array<THeadSpinPanel*, 7> TbaSBProfilerForm::headPanels() const
{
    return {spGainLF, spAdLowLF, spDynRangeLF, spRange, spGainHF, spAdLowHF, spDynRangeHF};
}

void TbaSBProfilerForm::bindControls()
{
    // Precondition: the pane exists. Every head panel and colour bar is bound to the pane's
    // sidescan client and then told to load its values; SidescanClientMaster is called only after
    // all of them are bound.
    TConSidescan& s = pane->SidescanClient();
    for (THeadSpinPanel* p : headPanels()) {
        p->DispProp.SetControl(&s);
        p->Loaded();
    }
    for (THeadColBar* b : colBars) {
        b->AdLowProp.SetControl(&s);
        b->AdSpanProp.SetControl(&s);
        b->Loaded();
    }
    pane->SidescanClientMaster();
}

// Answers the pane's named flags. "PlotterFormEnable" reads the printer. Otherwise a name starting
// with "HF" selects the HF plot and any other name the LF plot. "HFCursorFormEnable" thus returns
// the HF cursor slot's Enable. A name with neither known ending returns true.
bool TbaSBProfilerForm::formEnabled(const QString& Flag) const
{
    if (Flag == QLatin1String("PlotterFormEnable"))
        return printer->PrinterFormEnable();
    const TSBChannel c = Flag.startsWith(QLatin1String("HF")) ? sbHF : sbLF;
    TSidePlot& p = Plot(c);
    if (Flag.endsWith(QLatin1String("CursorFormEnable")))
        return p.PopupSlot(TSidePlot::spCursor).Enable;
    if (Flag.endsWith(QLatin1String("DisplayFormEnable")))
        return p.PopupSlot(TSidePlot::spDisplay).Enable;
    return true;
}

// --- TSBProfilerPaneView ---------------------------------------------------------------------

void TbaSBProfilerForm::PlotLine(TSBChannel Chan, const TConMsgView& Line)
{
    // Adds a received line to the chosen channel's waterfall.
    Plot(Chan).AddLine(Line);
}

void TbaSBProfilerForm::PlotEcho(TSBChannel Chan, const TConMsgView& Line)
{
    // Draws the line in the channel's echo strip, whether or not the strip is currently shown.
    echoPlots[Chan]->PlotEcho(Line);
}

bool TbaSBProfilerForm::ZoomShown() const
{
    // isHidden reflects only the bar's own hidden flag, so the answer holds even while the whole
    // form is not on screen.
    return !sbZoom_LF->isHidden();
}

void TbaSBProfilerForm::SetZoomRange(int Max)
{
    // The minimum stays 0, so the bar spans start samples 0 to Max.
    sbZoom_LF->setRange(0, Max);
}

void TbaSBProfilerForm::ShowAltitude(const QString& Text)
{
    ipAltitude->SetCaption(Text);
}

bool TbaSBProfilerForm::PlotShowsMs(TSBChannel Chan) const
{
    return Plot(Chan).DisplayScaleAsMsecs();
}

void TbaSBProfilerForm::SetScale(TSBChannel Chan, const QString& Suffix, double Span, const QString& Hint)
{
    TVerticalScale* s = scales[Chan];
    s->SetSuffix(Suffix);
    s->SetSpanValue(Span);
    // An empty hint keeps the scale's previous tooltip.
    if (!Hint.isEmpty())
        s->setToolTip(Hint);
}

void TbaSBProfilerForm::SetScaleCursor(TSBChannel Chan, double Pos)
{
    // Turns the cursor on with every call; nothing in this form turns it off again.
    scales[Chan]->SetCursorOn(true);
    scales[Chan]->SetCursorPos(Pos);
}

void TbaSBProfilerForm::EnableHeadControls(bool Value)
{
    for (THeadSpinPanel* p : headPanels())
        p->setEnabled(Value);
}

void TbaSBProfilerForm::SetRangeFormat(const QString& Format)
{
    PaneForm::SetRangeFormat(spRange, Format);
}

void TbaSBProfilerForm::ShowVuskPanel(bool Show)
{
    // A pane among others keeps its keys; a pane alone shows them while the hold lasts.
    ciVusk->setVisible(Show || severalPanes);
}

void TbaSBProfilerForm::ShowEchoPlot(TSBChannel Chan, bool Show)
{
    echoPlots[Chan]->setVisible(Show);
}

void TbaSBProfilerForm::ShowZoom(bool Show)
{
    sbZoom_LF->setVisible(Show);
}

// Layout reads pane->ShowHF rather than Show, so the pane must already hold the new state when it
// calls this.
void TbaSBProfilerForm::ShowHFDisplay(bool Show)
{
    ck_ShowHF->setChecked(Show);
    bbShowHF->setText(Show ? QStringLiteral("Hide HF") : QStringLiteral("Show HF"));
    Layout();
}

// Each plot reads its own channel subkey, for example Key + "\HF"; the printer reads Key itself
// and its recorder settings.
void TbaSBProfilerForm::LoadPlotSettings(TRegistryCtrl& Reg, const QString& Key)
{
    for (TSBChannel c : {sbLF, sbHF})
        Plot(c).LoadSettings(&Reg, Key + SbFormSub[c]);
    printer->LoadSettings(&Reg, Key);
    printer->LoadRecorderSettings(&Reg);
}

void TbaSBProfilerForm::SavePlotSettings(TRegistryCtrl& Reg, const QString& Key)
{
    printer->SaveSettings(&Reg, Key);
    printer->SaveRecorderSettings(&Reg);
    for (TSBChannel c : {sbLF, sbHF})
        Plot(c).SaveSettings(&Reg, Key + SbFormSub[c]);
}

// --- operations ------------------------------------------------------------------------------------

void TbaSBProfilerForm::plotScrolled(TSBChannel Chan)
{
    // Nothing is printed without a pane or while the printer is off.
    if (!pane || !printer->Enabled())
        return;
    // The pane works out which part of the printer's line this channel fills, from the line width
    // and whether HF is shown.
    const auto slice = TSBProfilerPane::RecorderSlice(Chan, TSidescanPrinter::LineWidth, pane->ShowHF);
    if (!slice.Fill)
        return;
    // The plot writes Count samples of its newest line into the printer's line span, starting at
    // Offset.
    Plot(Chan).GetPrinterLine(printer->LineSpan(), slice.Offset, slice.Count, true);
    // When both channels share one line, only the channel whose slice says Output sends it, so
    // each printed line goes out once.
    if (slice.Output)
        printer->SendLine();
}

void TbaSBProfilerForm::Layout()
{
    // A resize can reach this before the constructor has created the pane.
    if (!pane)
        return;
    const bool hf = pane->ShowHF;
    // The HF toolbar panels follow the HF display's visibility.
    for (QAction* a : hfBarItems)
        a->setVisible(hf);
    const int top = tbMain->sizeHint().height();
    tbMain->setGeometry(0, 0, width(), top);
    // The pane computes both display rectangles from the width, the toolbar height and the height
    // left below it.
    const auto l = TSBProfilerPane::LayoutOf(width(), top, height() - top, hf);
    displays[sbHF]->setVisible(hf);
    displays[sbHF]->setGeometry(l.HF);
    displays[sbLF]->setGeometry(l.LF);
    // A hidden display gets no resize events, yet its plot keeps taking lines: it is sized here.
    for (TSBChannel c : {sbLF, sbHF}) {
        // Visible displays are sized by their own layouts; only hidden ones need the work below.
        if (!displays[c]->isHidden())
            continue;
        // Forces the group's layout to place its children even though the group is hidden.
        displays[c]->layout()->activate();
        const QSize size = plotWidgets[c]->size();
        TSidePlot& p = Plot(c);
        // The plot is resized only to a nonzero size that differs from its current one, which
        // skips zero-size and repeated resizes.
        if (size.width() > 0 && size.height() > 0 && (p.ClientWidth() != size.width() || p.ClientHeight() != size.height()))
            p.SetClientSize(size.width(), size.height());
    }
}

// Restores the plots' and printer's open popups only once the form has painted, then lays out
// again.
void TbaSBProfilerForm::AfterFirstPaint()
{
    TBasicAppForm::AfterFirstPaint();
    pane->AfterFirstPaint();
    // Popups are restored only when a registry is present, each plot from its channel subkey.
    if (HasRegistry() && RegCtrl) {
        for (TSBChannel c : {sbLF, sbHF})
            Plot(c).RestorePopups(RegCtrl.data(), RegPath() + SbFormSub[c]);
        printer->RestorePopups(RegCtrl.data(), RegPath());
    }
    Layout();
}

void TbaSBProfilerForm::SaveSettings()
{
    TBasicAppForm::SaveSettings();
    pane->SaveSettings();
}

// Passes the key to the base form first and then to the pane.
void TbaSBProfilerForm::VuskKey(QObject* Sender, uint8_t Key)
{
    TBasicAppForm::VuskKey(Sender, Key);
    pane->VuskKey(Key);
}

// Head panels stay highlighted for as long as this pane is active.
void TbaSBProfilerForm::Activate()
{
    TBasicAppForm::Activate();
    highlightHeadControls(true);
}

void TbaSBProfilerForm::Deactivate()
{
    TBasicAppForm::Deactivate();
    highlightHeadControls(false);
}

void TbaSBProfilerForm::highlightHeadControls(bool On)
{
    for (THeadSpinPanel* p : headPanels())
        p->SetHighlight(On);
}

// Each action's visibility comes from the pane, and its check shows whether the popup it toggles
// is open now.
void TbaSBProfilerForm::UpdatePopupMenus()
{
    for (int i = 0; i < TSBProfilerPane::LFItemCount; ++i) {
        const auto item = TSBProfilerPane::TLFItem(i);
        QAction* a = lfItems[size_t(i)];
        a->setVisible(pane->LFItemShown(item));
        bool down = false;
        switch (item) {
        case TSBProfilerPane::lfCursor: down = Plot(sbLF).CursorFormVisible(); break;
        case TSBProfilerPane::lfDisplay: down = Plot(sbLF).DisplayFormVisible(); break;
        case TSBProfilerPane::lfPlotter: down = printer->PrinterFormVisible(); break;
        case TSBProfilerPane::lfAppSetup: down = AppSetupFormVisible(); break;
        default: down = pane->HeadPopupOpen(item); break;
        }
        a->setChecked(down);
    }
    for (int i = 0; i < TSBProfilerPane::HFItemCount; ++i) {
        const auto item = TSBProfilerPane::THFItem(i);
        QAction* a = hfItems[size_t(i)];
        a->setVisible(pane->HFItemShown(item));
        a->setChecked(item == TSBProfilerPane::hfCursor    ? Plot(sbHF).CursorFormVisible()
                      : item == TSBProfilerPane::hfDisplay ? Plot(sbHF).DisplayFormVisible()
                                                           : pane->HeadPopupOpen(TSBProfilerPane::lfOffsets));
    }
}

// Reports to the pane whether the mouse is over any head panel. Once a panel matches, the
// short-circuit skips testing the rest.
void TbaSBProfilerForm::TimerTick()
{
    const QPoint at = QCursor::pos();
    bool over = false;
    for (THeadSpinPanel* p : headPanels())
        over = over || PaneForm::CursorOn(p, at);
    pane->Tick(over);
}

void TbaSBProfilerForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    Layout();
}

bool TbaSBProfilerForm::eventFilter(QObject* watched, QEvent* e)
{
    // Hint suppression runs first and may swallow the event for any watched widget.
    if (pane && PaneForm::HintSuppressed(this, watched, e, pane->ShowHints))
        return true;
    for (TSBChannel c : {sbLF, sbHF}) {
        if (watched != plotWidgets[c])
            continue;
        // A right click on a plot opens that channel's menu and is consumed, so the plot never
        // sees it.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            PopupMenu(c)->popup(QCursor::pos());
            return true;
        }
        // Reports the LF plot's new height to the pane. The event is not consumed, so the plot
        // still handles its own resize.
        if (c == sbLF && e->type() == QEvent::Resize && pane)
            pane->LFResized(plotWidgets[c]->height());
    }
    return TBasicAppForm::eventFilter(watched, e);
}
