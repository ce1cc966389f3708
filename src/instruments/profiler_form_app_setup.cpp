/*
 * Builds the Profiler pane's App Setup popup: a Hints box tied to the pane, and a grid of check
 * boxes made from a fixed table, each mirroring one named form-enable flag of the pane. The Hints
 * box writes through on every toggle, while the flag boxes are read back only by writeBack from
 * the destructor. Form is a guarded pointer, so a pane form that went first is left untouched.
 */
#include "instruments/profiler_form_app_setup.h"

#include "instruments/profiler_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// One menu-visibility box: its object name, the caption shown, and the name of the pane flag it
// reads and writes.
struct ProfilerAppSetupFlag
{
    const char* name;
    const char* caption;
    const char* flag;
};

constexpr ProfilerAppSetupFlag ProfilerAppSetupFlags[] = {
    {"chkCursorFormEnable", "Cursor", "CursorFormEnable"},
    {"chkMarkerFormEnable", "Markers", "MarkerFormEnable"},
    {"chkZoomEnable", "Zoom", "ZoomEnable"},
    {"chkfZoomFormEnable", "Zoom Setup", "ZoomFormEnable"},
    {"chkPositionFormEnable", "Position", "PositionFormEnable"},
    {"chkDisplayFormEnable", "Display", "DisplayFormEnable"},
    {"chkSetupFormEnable", "Setup", "ProfilerSetupFormEnable"},
    {"chkConfigFormEnable", "Config", "ProfilerConfigFormEnable"},
    {"chkAgcFormEnable", "Agc", "ProfilerAgcFormEnable"},
    {"chkPipetrackerFormEnable", "Pipetracker", "PipetrackerFormEnable"},
    {"chkPipeSetupFormEnable", "Pipe Setup", "PipeSetupFormEnable"},
};

} // namespace

TfrmPopupProfilerAppSetup::TfrmPopupProfilerAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaProfilerForm*>(Data))
{
    setWindowTitle(QStringLiteral("App Setup"));
    setObjectName(QStringLiteral("TfrmPopupProfilerAppSetup"));
    // Data may be null or not a TbaProfilerForm; then pane is null, Hints starts checked and every
    // flag box starts clear.
    TProfilerPane* pane = Form ? &Form->Pane() : nullptr;
    auto* layout = new QVBoxLayout(this);
    // The top margin leaves room for the popup's caption strip.
    layout->setContentsMargins(4, CaptionHeight + 4, 4, 4);

    chkHints = new QCheckBox(QStringLiteral("Hints"), this);
    chkHints->setObjectName(QStringLiteral("chkHints"));
    chkHints->setChecked(pane ? pane->ShowHints : true);
    connect(chkHints, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    layout->addWidget(chkHints);

    grpMenu = new QGroupBox(QStringLiteral("Menu Visibility"), this);
    grpMenu->setObjectName(QStringLiteral("grpMenuVisibility"));
    auto* grid = new QGridLayout(grpMenu);
    int i = 0;
    for (const ProfilerAppSetupFlag& d : ProfilerAppSetupFlags) {
        const QString flag = QLatin1String(d.flag);
        auto* b = new QCheckBox(QLatin1String(d.caption), grpMenu);
        b->setObjectName(QLatin1String(d.name));
        b->setChecked(pane && pane->FormEnabled(flag));
        // Two columns: entry i goes to row i / 2, column i % 2, so the eleven entries fill six
        // rows, the last holding one box.
        grid->addWidget(b, i / 2, i % 2);
        flags.push_back({b, flag});
        ++i;
    }
    // Outside service mode the boxes still show the pane's flags but cannot be changed.
    grpMenu->setEnabled(pane && pane->ServiceMode());
    layout->addWidget(grpMenu);
    adjustSize();
    // The client area is the adjusted size less the caption height that adjustSize counted.
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupProfilerAppSetup::~TfrmPopupProfilerAppSetup()
{
    writeBack();
}

void TfrmPopupProfilerAppSetup::writeBack()
{
    // Form is a QPointer: once the pane's form is destroyed it reads null and nothing is written.
    if (!Form)
        return;
    TProfilerPane& pane = Form->Pane();
    // Hints is written again here, so the box's final state overrides any change made to ShowHints
    // elsewhere while the popup was open.
    pane.ShowHints = chkHints->isChecked();
    for (const FlagBox& f : flags)
        pane.SetFormEnabled(f.Flag, f.Box->isChecked());
}

QCheckBox* TfrmPopupProfilerAppSetup::Box(const QString& Name) const
{
    return findChild<QCheckBox*>(Name);
}
