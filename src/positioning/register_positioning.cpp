/*
 * Wires positioning into the program: each scope capture goes through one shared processor, then
 * three further registration calls run.
 */
#include "positioning/register_positioning.h"

#include "links/con_quor_nav_scope_hs4.h"
#include "positioning/attitude/attitude_form.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/scope/scope_processing.h"
#include "positioning/window_3d/pellix_nav_form.h"

TScopeProcessing& ScopeProcessing()
{
    // Built on first use and kept for the program's life.
    static TScopeProcessing processing;
    return processing;
}

void RegisterPositioning()
{
    TConQuorNavScopeHS4::SetFixHook(
        [](const TChanReals& Samples, int N, int Fs) { return ScopeProcessing().Fix(Samples, N, Fs); });
    RegisterAttitudeApp();
    RegisterQuorNavApp();
    TbaPellixNavForm::Register();
}
