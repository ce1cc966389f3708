#include "instruments/register_instruments.h"

#include "instruments/bathy_form.h"
#include "instruments/doppler_form.h"
#include "instruments/head_test_form.h"
#include "instruments/profiler_form.h"
#include "instruments/profiler_head_popups.h"
#include "instruments/profiler_picture_popups.h"
#include "instruments/sb_profiler_form.h"
#include "instruments/sidescan_form.h"
#include "instruments/tavix_form.h"
#include "instruments/tavix_pod_popups.h"
#include "instruments/video_form.h"

void RegisterInstruments()
{
    TbaProfilerForm::Register();
    RegisterProfilerHeadPopups();
    RegisterProfilerPicturePopups();
    RegisterSidescanApp();
    RegisterSBProfilerApp();
    RegisterBathyApp();
    RegisterTavixPodPopups();
    RegisterTavixApp();
    RegisterVideoApp();
    RegisterHeadTestApps();
    RegisterDopplerApp();
}
