/*
 * Binds the profiler head's four popup slots (setup, config, AGC, roll correction) to their form
 * classes in TConProfiler's per-slot class table.
 */
#include "instruments/profiler_head_popups.h"

#include "instruments/con_profiler.h"
#include "instruments/popup_profiler_agc.h"
#include "instruments/popup_profiler_config.h"
#include "instruments/popup_profiler_roll_correct.h"
#include "instruments/popup_profiler_setup.h"

void RegisterProfilerHeadPopups()
{
    TConProfiler::SetPopupClass<TfrmPopupProfilerSetup>(TConProfiler::ppSetup);
    TConProfiler::SetPopupClass<TfrmPopupProfilerConfig>(TConProfiler::ppConfig);
    TConProfiler::SetPopupClass<TfrmPopupProfilerAgc>(TConProfiler::ppAgc);
    TConProfiler::SetPopupClass<TfrmPopupProfilerRollCorrect>(TConProfiler::ppRollCor);
}
