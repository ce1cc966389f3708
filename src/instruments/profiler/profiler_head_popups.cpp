/*
 * Registers the four popup classes with TConProfiler by slot, so a profiler asked for its Setup,
 * Config, Agc or Roll Correction popup makes the matching form.
 */
#include "instruments/profiler/profiler_head_popups.h"

#include "instruments/profiler/con_profiler.h"
#include "instruments/profiler/popup_profiler_agc.h"
#include "instruments/profiler/popup_profiler_config.h"
#include "instruments/profiler/popup_profiler_roll_correct.h"
#include "instruments/profiler/popup_profiler_setup.h"

void RegisterProfilerHeadPopups()
{
    TConProfiler::SetPopupClass<TfrmPopupProfilerSetup>(TConProfiler::ppSetup);
    TConProfiler::SetPopupClass<TfrmPopupProfilerConfig>(TConProfiler::ppConfig);
    TConProfiler::SetPopupClass<TfrmPopupProfilerAgc>(TConProfiler::ppAgc);
    TConProfiler::SetPopupClass<TfrmPopupProfilerRollCorrect>(TConProfiler::ppRollCor);
}
