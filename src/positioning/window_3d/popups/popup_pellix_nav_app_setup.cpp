/*
 * Hands the shared Nav Setup popup a link to the 3-D window built from its data object, so that
 * the popup's logic reaches the window through TQuorNavAppSetupHost.
 */
#include "positioning/window_3d/popups/popup_pellix_nav_app_setup.h"

#include "positioning/window_3d/popups/pellix_nav_app_setup.h"
#include "positioning/window_3d/popups/pellix_nav_app_setup_host.h"

#include <memory>

namespace {

std::unique_ptr<TQuorNavAppSetupHost> windowLink(QObject* Data)
{
    auto* host = dynamic_cast<TPellixNavAppSetupHost*>(Data);
    Q_ASSERT_X(!Data || host, "TfrmPopupPellixNavAppSetup", "the data object is not the 3-D positioning window");
    // A null data object, or in release builds one that is not the window, gives no link, and the
    // base popup receives null.
    if (!host)
        return nullptr;
    return std::make_unique<TPellixNavAppSetupLink>(host, Data);
}

} // namespace

TfrmPopupPellixNavAppSetup::TfrmPopupPellixNavAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupQuorNavAppSetup(Owner, Data, QStringLiteral("TfrmPopupPellixNavAppSetup"),
                               QStringLiteral("PellixNav Setup"), windowLink(Data))
{
}
