/*
 * Sets up the Profiler pane's App Setup popup. The constructor takes the pane form from its data
 * object and passes it, with the flag table, to AddPaneBoxes under the group named
 * grpMenuVisibility. It then sizes the window to its contents.
 */
#include "instruments/profiler/profiler_form_app_setup.h"

#include "instruments/profiler/profiler_form.h"

namespace {

// Each entry holds a check-box name, its caption and the settings flag it edits.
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
    AddPaneBoxes(Form, QStringLiteral("grpMenuVisibility"), ProfilerAppSetupFlags);
    adjustSize();
    // adjustSize fits the whole window, caption included, so the caption's height is taken off to
    // get the client size.
    SetClientSize(QSize(width(), height() - CaptionHeight));
}
