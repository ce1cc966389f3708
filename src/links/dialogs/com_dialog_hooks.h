#pragma once

// Installs the port dialogs into the link hooks: TCommFrm answers ShowSetupDialog, TfrmComDiag
// ShowComDiagnostic. The shell calls it at start, next to its message box and beep hooks.
void InstallComDialogHooks();
