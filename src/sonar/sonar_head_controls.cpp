/*
 * Builds and wires the controls declared in TSonarHeadControls. AddTo creates the toolbar panels
 * and AddColBar creates the colour bar and hands it to the plotter. Bind then points every control
 * at one TConSonar and loads it, so it needs both AddTo and AddColBar to have run, because it
 * dereferences each pointer unchecked. Enable also uses its pointers unchecked, while Highlight
 * skips null ones.
 */
#include "sonar/sonar_head_controls.h"

#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "sonar/con_sonar.h"
#include "sonar/son_plot_widget.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QToolBar>

#include <initializer_list>

namespace {

// W goes onto Bar as an action; only when Named does that action get Text, which the bar's menu
// shows.
void addNamed(QToolBar* Bar, QWidget* W, bool Named, const char* Text)
{
    QAction* a = Bar->addWidget(W);
    if (Named)
        a->setText(QLatin1String(Text));
}

} // namespace

// Each spin panel gets an object name, a tool tip, the head parameter it binds (fourth argument)
// and a printf-style display format; tilt, width and direction are made on Bar but never named for
// the menu.
void TSonarHeadControls::AddTo(QToolBar* Bar, bool Named, const QString& DynRangeHint, std::function<void()> ScanClick)
{
    spGain = NewHeadSpinPanel(Bar, "spGain", QStringLiteral("Gain"), "Gain", QStringLiteral("%d%%"), 1);
    addNamed(Bar, spGain, Named, "Gain");
    spDynRange = NewHeadSpinPanel(Bar, "spDynRange", DynRangeHint, "DynRange", QStringLiteral("%ddB"));
    addNamed(Bar, spDynRange, Named, "Dynamic Range");
    spRange = NewHeadSpinPanel(Bar, "spRange", QStringLiteral("Range"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    addNamed(Bar, spRange, Named, "Range");
    spResolution = NewHeadSpinPanel(Bar, "spResolution", QStringLiteral("Resolution"), "Resolution", QString());
    spResolution->DispProp.DispString = true;
    addNamed(Bar, spResolution, Named, "Resolution");

    wdScan = new THeadPanelWidDir(Bar);
    wdScan->setObjectName(QStringLiteral("wdScan"));
    wdScan->setToolTip(QStringLiteral("Toggle Scan Direction"));
    wdScan->WidProp.IntParam = QStringLiteral("ScanWidth");
    wdScan->DirProp.IntParam = QStringLiteral("ScanDir");
    // ScanClick is moved into the handler, so wdScan's OnClick owns it; the clicked object is
    // ignored.
    wdScan->OnClick = [Click = std::move(ScanClick)](QObject*) { Click(); };
    addNamed(Bar, wdScan, Named, "Scan Width");

    // The frequency toggle comes from the shared pane kit, not from addNamed, so its menu text is
    // not set here.
    bpFrequency = PaneForm::AddFrequencyPanel(Bar);

    spTilt = NewHeadSpinPanel(Bar, "spTilt", QString(), "TiltAngle", QStringLiteral("%d\u00B0"), 1, -90);
    // The hints of these two are swapped; their bindings are right.
    spWidth = NewHeadSpinPanel(Bar, "spWidth", QStringLiteral("Direction"), "ScanDir", QStringLiteral("%d\u00B0"));
    spDir = NewHeadSpinPanel(Bar, "spDir", QStringLiteral("Width"), "ScanWidth", QStringLiteral("%d\u00B0"));
}

// The colour bar sits on Parent rather than on a toolbar, binds the head's AdLow and AdSpan, and
// the plotter keeps a pointer to it.
void TSonarHeadControls::AddColBar(TSonPlotWidget* Plotter, QWidget* Parent, const QString& Hint)
{
    colBar = new THeadColBar(Parent);
    colBar->setObjectName(QStringLiteral("ColBar"));
    colBar->setToolTip(Hint);
    colBar->AdLowProp.IntParam = QStringLiteral("AdLow");
    colBar->AdSpanProp.IntParam = QStringLiteral("AdSpan");
    Plotter->ColBar = colBar;
}

// Each property is pointed at S before its control's Loaded runs, so Loaded sees the new binding.
void TSonarHeadControls::Bind(TConSonar& S) const
{
    for (THeadSpinPanel* p : {spGain, spDynRange, spRange, spResolution, spTilt, spWidth, spDir}) {
        p->DispProp.SetControl(&S);
        p->Loaded();
    }
    wdScan->WidProp.SetControl(&S);
    wdScan->DirProp.SetControl(&S);
    wdScan->Loaded();
    bpFrequency->DispProp.SetControl(&S);
    bpFrequency->Loaded();
    colBar->AdLowProp.SetControl(&S);
    colBar->AdSpanProp.SetControl(&S);
    colBar->Loaded();
}

// The frequency toggle is kept out of the list and follows Frequency alone, so the other controls
// can be enabled while it stays off.
void TSonarHeadControls::Enable(bool Value, bool Frequency) const
{
    for (QWidget* w : std::initializer_list<QWidget*>{spRange, spGain, spDynRange, spResolution, spDir, spWidth, wdScan,
                                                      spTilt})
        w->setEnabled(Value);
    bpFrequency->setEnabled(Frequency);
}

// The scan panel and the colour bar are not highlighted; a null entry, such as a panel not made
// yet, is skipped.
void TSonarHeadControls::Highlight(bool On) const
{
    for (TImgPanel* p : std::initializer_list<TImgPanel*>{spRange, spGain, spDynRange, spResolution, spDir, spWidth,
                                                          bpFrequency, spTilt})
        if (p)
            p->SetHighlight(On);
}
