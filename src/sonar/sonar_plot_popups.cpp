/*
 * Links the sonar plot settings to its popup classes and passes display events on to whichever
 * popups are open. RegisterSonarPlotPopups stores one opener per popup kind in TSonPlotSettings,
 * so a later request to show a popup builds the matching form. The acoustic zoom gets its own
 * opener because it can be placed inside a pane. The two relay functions look each popup up by
 * kind and call it only when a form of the expected class is there, so closed popups are skipped.
 */
#include "sonar/sonar_plot_popups.h"

#include "sonar/popup_sonar_aco_zoom.h"
#include "sonar/popup_sonar_aco_zoom_display.h"
#include "sonar/popup_sonar_cursor.h"
#include "sonar/popup_sonar_display.h"
#include "sonar/popup_sonar_markers.h"
#include "sonar/popup_sonar_overlay.h"
#include "sonar/popup_sonar_position.h"
#include "sonar/popup_sonar_ship.h"
#include "sonar/popup_sonar_zoom.h"

#include <QLayout>

void PlotPopupsCursorMoved(TSonPlotSettings& Settings, int X, int Y)
{
    using S = TSonPlotSettings;
    // qobject_cast gives null both when the slot is empty and when it holds another class, so each
    // relay does nothing in either case.
    if (auto* f = qobject_cast<TfrmPopupSonarCursor*>(Settings.PopupForm(S::ppCursor)))
        f->CursorMoved(X, Y);
    if (auto* f = qobject_cast<TfrmPopupSonarPosition*>(Settings.PopupForm(S::ppPosition)))
        f->CursorMoved(X, Y);
    // Each marker slot is cast to TfrmPopupSonarMarkers, so every open marker form receives the
    // move.
    for (S::TPlotPopup which : {S::ppMarkersAB, S::ppMarkersCD, S::ppMarkersEF, S::ppMarkersGH})
        if (auto* f = qobject_cast<TfrmPopupSonarMarkers*>(Settings.PopupForm(which)))
            f->CursorMoved(X, Y);
}

void PlotPopupsTurnCounted(TSonPlotSettings& Settings, int TurnCount)
{
    if (auto* f = qobject_cast<TfrmPopupSonarDisplay*>(Settings.PopupForm(TSonPlotSettings::ppDisplay)))
        f->ShowTurnCount(TurnCount);
}

void RegisterSonarPlotPopups()
{
    using S = TSonPlotSettings;
    S::SetPopupOpener(S::ppZoomSetup, OpenPlotPopup<TfrmPopupSonarZoom>);
    S::SetPopupOpener(S::ppCursor, OpenPlotPopup<TfrmPopupSonarCursor>);
    S::SetPopupOpener(S::ppMarkersAB, OpenPlotPopup<TfrmPopupSonarMarkersAB>);
    S::SetPopupOpener(S::ppMarkersCD, OpenPlotPopup<TfrmPopupSonarMarkersCD>);
    S::SetPopupOpener(S::ppMarkersEF, OpenPlotPopup<TfrmPopupSonarMarkersEF>);
    S::SetPopupOpener(S::ppMarkersGH, OpenPlotPopup<TfrmPopupSonarMarkersGH>);
    S::SetPopupOpener(S::ppShip, OpenPlotPopup<TfrmPopupSonarShip>);
    S::SetPopupOpener(S::ppShipSetup, OpenPlotPopup<TfrmPopupSonarShipSetup>);
    S::SetPopupOpener(S::ppPosition, OpenPlotPopup<TfrmPopupSonarPosition>);
    S::SetPopupOpener(S::ppDisplay, OpenPlotPopup<TfrmPopupSonarDisplay>);
    S::SetPopupOpener(S::ppOverlay, OpenPlotPopup<TfrmPopupSonarOverlay>);
    S::SetPopupOpener(S::ppAcoZoomDisplay, OpenPlotPopup<TfrmPopupSonarAcoZoomDisplay>);
    // This form also takes the plot and the settings, so it has its own opener instead of
    // OpenPlotPopup. Form is a QPointer, which clears itself when the form is destroyed.
    S::SetAcoZoomOpener([](S* Data, QWidget* Owner, QRect* Posn, QPointer<TfrmPopup>& Form) {
        auto* f = new TfrmPopupSonarAcoZoom(Owner, &Data->Plot(), Data);
        Form = f;
        TfrmPopupResize::OpenResizePopup(f, Posn);
        // A host other than the picture's window (a dock pane) is filled, without a caption.
        if (Owner != Data->PopupParent && Owner->layout()) {
            // Inside a pane the form takes a fixed size with no caption, and the owner's layout
            // places it.
            f->SetSizable(false);
            f->SetCaptionShown(false);
            Owner->layout()->addWidget(f);
        }
    });
}
