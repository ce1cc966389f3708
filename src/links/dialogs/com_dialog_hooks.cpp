#include "links/dialogs/com_dialog_hooks.h"

#include "links/dialogs/com_diag_frm.h"
#include "links/dialogs/comm_frm.h"
#include "links/link_hooks.h"

void InstallComDialogHooks()
{
    LinkHooks().ShowSetupDialog = [](TDcComPort* port) {
        TCommFrm frm(port);
        return frm.Execute();
    };
    LinkHooks().ShowComDiagnostic = [](TDcComPort* port) {
        TfrmComDiag frm(port);
        frm.exec();
    };
}
