#pragma once

// The Acoustic Zoom popup: a picture of its own showing the pings of the head's zoomed scan of
// the window framed on the main display, sized with the popup. While it is open the frame is on
// the display and the zoom logic answers for the display's acoustic zoom; while a log is
// replayed it only follows the window the log recorded. Its menu opens the Cursor, Display and
// Markers popups of its own picture.
//
// The popup owns the zoom logic. It asks the head for a window only while shown, once for all
// the changes of one turn of the event loop and not while its display is being sized; it ends
// the zoom when it goes, or when its display goes first (then it releases itself too).

#include "sonar/aco_zoom.h"
#include "sonar/popup_resize.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;
class TSonPlot;
class TSonPlotSettings;
class TSonPlotWidget;

class TfrmPopupSonarAcoZoom : public TfrmPopupResize
{
    Q_OBJECT
public:
    TfrmPopupSonarAcoZoom(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings);
    ~TfrmPopupSonarAcoZoom() override;

    void SizeChanged();
    // Shows the popup menu at Global, its items as the picture's popups stand.
    void PopupMenu(const QPoint& Global);

    TSonPlotSettings* const Settings;     // the main display's
    QPointer<TSonPlot> Display;
    bool Replaying = false;
    TSonPlotWidget* SonZoomPlot;
    std::unique_ptr<TSonPlotSettings> ZoomSettings;   // the popups of SonZoomPlot
    std::unique_ptr<TAcoZoom> Zoom;                   // none once the zoom has ended
    QMenu* pmuMain;
    QAction* pmCursor;
    QAction* pmDisplay;
    QAction* pmMarkers;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void zoomChanged();
    void endZoom();
    bool ending = false;
    QTimer asking;   // the changes of this turn, asked for at the next
};
