/*
 * Registers every instrument the library offers, in a fixed order: the Profiler form class, its
 * head and picture popups, then the sidescan, sub-bottom profiler, bathy, pod popups and app,
 * video, head test, Doppler, ROV and video simulation apps.
 */
#include "instruments/register_instruments.h"

#include "instruments/bathy/bathy_form.h"
#include "instruments/doppler/doppler_form.h"
#include "instruments/pod/tavix_form.h"
#include "instruments/pod/tavix_pod_popups.h"
#include "instruments/profiler/profiler_form.h"
#include "instruments/profiler/profiler_head_popups.h"
#include "instruments/profiler/profiler_picture_popups.h"
#include "instruments/rov/video_ray_form.h"
#include "instruments/service/head_test_form.h"
#include "instruments/sidescan/sb_profiler_form.h"
#include "instruments/sidescan/sidescan_form.h"
#include "instruments/video/video_form.h"
#include "instruments/video_sim/video3d_sim_form.h"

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
    TbaVideoRayForm::Register();
    TbaVideo3DSimForm::Register();
}
