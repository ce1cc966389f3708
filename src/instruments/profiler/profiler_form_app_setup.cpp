#include "instruments/profiler/profiler_form_app_setup.h"

#include "instruments/profiler/profiler_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

constexpr TMenuFlagBoxes::TDef ProfilerAppSetupFlags[] = {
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
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupProfilerAppSetup")),
      Form(qobject_cast<TbaProfilerForm*>(Data))
{
    TProfilerPane* pane = Form ? &Form->Pane() : nullptr;

    chkHints = NewHintsBox(this, pane ? pane->ShowHints : true, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    column->addWidget(chkHints);

    menuFlags.emplace(this, QStringLiteral("grpMenuVisibility"));
    menuFlags->AddFlags(
        ProfilerAppSetupFlags, [pane](const QString& Flag) { return pane && pane->FormEnabled(Flag); },
        [this](const QString& Flag, bool On) { Form->Pane().SetFormEnabled(Flag, On); });
    menuFlags->Group()->setEnabled(pane && pane->ServiceMode());
    column->addWidget(menuFlags->Group());
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupProfilerAppSetup::~TfrmPopupProfilerAppSetup()
{
    writeBack();
}

void TfrmPopupProfilerAppSetup::writeBack()
{
    if (!Form)
        return;
    TProfilerPane& pane = Form->Pane();
    pane.ShowHints = chkHints->isChecked();
    menuFlags->WriteBack();
}
