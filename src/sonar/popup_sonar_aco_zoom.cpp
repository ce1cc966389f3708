/*
 * Builds a sizable popup around its own TSonPlotWidget, set up as a free plot with a bearing mark
 * and four range rings. It owns a TAcoZoom tied to the main display and its settings. The zoom
 * reports changes through OnAcoZoom, and zoomChanged routes them through a single-shot
 * zero-interval timer, so the changes of one event-loop turn become one request. endZoom unhooks
 * the zoom from Settings, stops that timer and destroys the logic; both the destructor and the
 * display's destruction call it. Showing and resizing pass the popup's size to the zoom, and a
 * right press on the picture opens the menu.
 */
#include "sonar/popup_sonar_aco_zoom.h"

#include "sonar/son_plot_settings.h"
#include "sonar/son_plot_widget.h"
#include "sonar/son_zoom.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

TfrmPopupSonarAcoZoom::TfrmPopupSonarAcoZoom(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupResize(Owner, Data), Settings(Settings), Display(qobject_cast<TSonPlot*>(Data))
{
    setWindowTitle(QStringLiteral("Acoustic Zoom"));
    Replaying = Display && Display->Replaying;
    SetSizable(!Replaying);   // a replay shows the size the log recorded
    SetClientSize(QSize(250, 110));
    SonZoomPlot = new TSonPlotWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SonZoomPlot);
    TSonPlot& z = SonZoomPlot->Plot();
    z.SetDisplayMode(TBasicSonPlot::dmFree);
    z.BearMarkOn = true;
    z.SetRangeGridOn(false);
    z.SetSectorOn(false);
    z.SetShipOn(false);
    z.SetNRangeRings(4);
    ZoomSettings = std::make_unique<TSonPlotSettings>(z);
    ZoomSettings->PopupParent = SonZoomPlot;
    // The filter catches right presses on the picture for the menu.
    SonZoomPlot->installEventFilter(this);

    pmuMain = new QMenu(this);
    pmCursor = pmuMain->addAction(QStringLiteral("Cursor"));
    pmDisplay = pmuMain->addAction(QStringLiteral("Display"));
    pmMarkers = pmuMain->addAction(QStringLiteral("Markers"));
    const std::pair<QAction*, TSonPlotSettings::TPlotPopup> items[] = {{pmCursor, TSonPlotSettings::ppCursor},
                                                                       {pmDisplay, TSonPlotSettings::ppAcoZoomDisplay},
                                                                       {pmMarkers, TSonPlotSettings::ppMarkersAB}};
    for (const auto& [item, which] : items) {
        item->setCheckable(true);
        // which is copied into the capture because a structured binding itself cannot be captured
        // before C++20.
        connect(item, &QAction::triggered, this, [this, which = which] { ZoomSettings->TogglePopup(which); });
    }

    // Without a display or settings, the popup keeps its picture and menu but has no zoom logic.
    if (!Display || !Settings)
        return;
    z.Colours = Display->Colours;
    z.SetRotation(Display->Rotation());
    z.Loaded();
    Zoom = std::make_unique<TAcoZoom>(*Display, Settings->AcoZoomParams, Settings->Bins);
    Zoom->Replaying = Replaying;
    Zoom->ZoomPlot = &z;
    // While replaying, the logged size resizes the popup, which in turn reaches SizeChanged
    // through resizeEvent.
    Zoom->OnLoggedSize = [this](int Width, int Height) { resize(Width, Height); };
    Zoom->OnAcoZoom = [this] { zoomChanged(); };
    z.SetAcoUseMainPlotSet(Display->AcoUseMainPlotSet());
    Zoom->ApplyRangeMarks();
    Zoom->ApplySettings();
    // Settings points at this zoom only while it lives; endZoom clears it.
    Settings->AcoZoom = Zoom.get();
    Settings->OnStoreRangeMarks = [this] { Zoom->StoreRangeMarks(); };
    // Sized and filled before it is shown: a request then would find the popup closed and end
    // the zoom at the head just before asking for it.
    asking.setSingleShot(true);
    asking.setInterval(0);
    connect(&asking, &QTimer::timeout, this, [this] {
        // A request is skipped while the zoom is settling, while the popup is hidden or when the
        // owner has no handler.
        if (Zoom && !Zoom->Settling() && isVisible() && this->Settings->OnAcoZoom)
            this->Settings->OnAcoZoom();
    });
    connect(Display, &QObject::destroyed, this, [this] {
        endZoom();
        Release();
    });
}

TfrmPopupSonarAcoZoom::~TfrmPopupSonarAcoZoom()
{
    endZoom();
}

void TfrmPopupSonarAcoZoom::zoomChanged()
{
    if (!ending) {
        // Restarting a pending zero-interval timer keeps a single timeout for all changes of this
        // turn.
        asking.start();
        return;
    }
    if (Settings && Settings->OnAcoZoom)
        Settings->OnAcoZoom();   // the end goes at once
}

void TfrmPopupSonarAcoZoom::endZoom()
{
    if (!Zoom)
        return;
    // The hooks are cleared only when they still belong to this zoom, so another zoom registered
    // since is left alone.
    if (Settings && Settings->AcoZoom == Zoom.get()) {
        Settings->AcoZoom = nullptr;
        Settings->OnStoreRangeMarks = {};
    }
    // The logic tells the owner the zoom has ended and takes its frame off a display still there.
    asking.stop();
    // Set before the reset, so the OnAcoZoom raised while the logic is destroyed skips the timer
    // and is delivered at once.
    ending = true;
    Zoom.reset();
}

void TfrmPopupSonarAcoZoom::SizeChanged()
{
    if (!Zoom || !Display || !Settings)
        return;
    // The zoom gets the popup's size, the main display's client size and the magnifier's zoom size
    // percentage.
    Zoom->SizeChanged(width(), height(), Display->ClientWidth(), Display->ClientHeight(),
                      Settings->Magnifier().ZoomSizePct());
}

void TfrmPopupSonarAcoZoom::resizeEvent(QResizeEvent* e)
{
    TfrmPopupResize::resizeEvent(e);
    SizeChanged();
}

void TfrmPopupSonarAcoZoom::showEvent(QShowEvent* e)
{
    TfrmPopupResize::showEvent(e);
    SizeChanged();
}

void TfrmPopupSonarAcoZoom::PopupMenu(const QPoint& Global)
{
    // Offered as the main display's enable flags allow.
    const std::pair<QAction*, TSonPlotSettings::TPlotPopup> items[] = {{pmCursor, TSonPlotSettings::ppCursor},
                                                                       {pmDisplay, TSonPlotSettings::ppAcoZoomDisplay},
                                                                       {pmMarkers, TSonPlotSettings::ppMarkersAB}};
    for (const auto& [item, which] : items) {
        item->setChecked(ZoomSettings->PopupVisible(which));
        // Each item is hidden when the main display's flags disable it, and every item shows when
        // there are no settings.
        item->setVisible(!Settings || Settings->PopupEnable[which]);
    }
    pmuMain->popup(Global);
}

bool TfrmPopupSonarAcoZoom::eventFilter(QObject* Watched, QEvent* e)
{
    if (Watched == SonZoomPlot && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Only right presses are consumed; every other event goes to the base filter.
        if (m->button() == Qt::RightButton) {
            PopupMenu(m->globalPosition().toPoint());
            return true;
        }
    }
    return TfrmPopupResize::eventFilter(Watched, e);
}
