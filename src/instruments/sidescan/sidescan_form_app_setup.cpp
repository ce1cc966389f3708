/*
 * Builds the Sidescan pane's App Setup popup. It adds one check box per table entry to group box
 * gbMenu, each tied to a pane flag, and then fixes the client size.
 */
#include "instruments/sidescan/sidescan_form_app_setup.h"

#include "instruments/sidescan/sidescan_form.h"

namespace {

// The third field must match a name in TSidescanPane::PopupFlags, because FormEnabled looks flags
// up by string. A name that matches none reads false.
constexpr TMenuFlagBoxes::TDef SidescanAppSetupFlags[] = {
    {"chkCursor", "Cursor", "CursorFormEnable"},       {"chkDisplay", "Display", "DisplayFormEnable"},
    {"chkPlotter", "Plotter", "PrinterFormEnable"},    {"chkConfig", "Config", "SonarConfigFormEnable"},
    {"chkSetup", "Setup", "SonarSetupFormEnable"},     {"chkSidescan", "Sidescan", "SidescanSetupFormEnable"},
    {"chkPosition", "Position", "PositionFormEnable"},
};

} // namespace

TfrmPopupSidescanAppSetup::TfrmPopupSidescanAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupSidescanAppSetup")),
      Form(qobject_cast<TbaSidescanForm*>(Data))
{
    AddPaneBoxes(Form, QStringLiteral("gbMenu"), SidescanAppSetupFlags);
    SetClientSize(QSize(ClientWidth, ClientHeight));
}
