/*
 * Binds each of the profile picture's popup slots to the form class that fills it, through
 * TPrfPlot's per-slot class table, and gives the colour table its setup dialog.
 */
#include "instruments/profiler/profiler_picture_popups.h"

#include "instruments/profiler/popup_profiler_cursor.h"
#include "instruments/profiler/popup_profiler_display.h"
#include "instruments/profiler/popup_profiler_markers.h"
#include "instruments/profiler/popup_profiler_pipe_setup.h"
#include "instruments/profiler/popup_profiler_pipetracker.h"
#include "instruments/profiler/popup_profiler_position.h"
#include "instruments/profiler/popup_profiler_roll_setup.h"
#include "instruments/profiler/popup_profiler_zoom.h"
#include "instruments/profiler/prf_cols.h"
#include "instruments/profiler/profiler_colour_setup.h"

#include <QApplication>

void RegisterProfilerPicturePopups()
{
    TPrfPlot::SetPopupClass<TfrmPopupProfilerCursor>(TPrfPlot::ppCursor);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerDisplay>(TPrfPlot::ppDisplay);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerPosition>(TPrfPlot::ppPosition);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerMarkers>(TPrfPlot::ppMarkers);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerZoom>(TPrfPlot::ppZoomSetup);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerPipetracker>(TPrfPlot::ppPipetracker);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerPipetrackerSetup>(TPrfPlot::ppPipeSetup);
    TPrfPlot::SetPopupClass<TfrmPopupProfilerRollSetup>(TPrfPlot::ppRollSetup);
    // The dialog runs modally over the active window and edits the passed TPrfCols from its
    // current scheme index; exec() returns only once the dialog closes, so the form can live on
    // the stack.
    TPrfCols::SetSetupDialog([](TPrfCols& Colours) {
        TProfilerColourSetupForm form(QApplication::activeWindow(), Colours.CurrentIndex(), &Colours);
        form.exec();
    });
}
