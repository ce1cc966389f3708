/*
 * Builds the Markers popup: two checkable buttons that show or hide markers A and B, and six
 * read-outs for A, B and the step from A to B. Button clicks go through edit and
 * PrfPopupLogic::SetMarkerShown, then refresh the read-outs at once. Cursor changes refresh the
 * read-outs through a queued connection. The text comes from PrfPopupLogic::MarkerTexts, and
 * drawGlyphs paints the two button icons.
 */
#include "instruments/profiler/popup_profiler_markers.h"

#include "instruments/profiler/profiler_picture_popup_logic.h"
#include "sonar/marker_manager.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// Button side in pixels; the glyphs are 20 - 4 = 16 pixels square.
constexpr int PopupProfilerMarkersButton = 20;   // the glyphs are 4 pixels smaller

} // namespace

TfrmPopupProfilerMarkers::TfrmPopupProfilerMarkers(QWidget* Owner, QObject* Data) : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Markers"));
    // clicked is used rather than toggled, so fill's setChecked does not send a marker change back
    // to the picture.
    auto button = [this](int marker, const char* hint) {
        auto* s = new QToolButton(this);
        s->setCheckable(true);
        s->setFixedSize(PopupProfilerMarkersButton, PopupProfilerMarkersButton);
        s->setToolTip(QString::fromLatin1(hint));
        connect(s, &QToolButton::clicked, this, [this, marker](bool down) {
            // Capturing by reference is fine here because edit runs the lambda before returning.
            edit([&](TPrfPlot& p) { PrfPopupLogic::SetMarkerShown(p, marker, down); });
            // Read-outs are refreshed right away, because showing or hiding a marker need not move
            // the cursor.
            UpdateReadouts();
        });
        return s;
    };
    sbMarker1 = button(TPrfPlot::MarkerA, "Drop/Clear Marker A");
    sbMarker2 = button(TPrfPlot::MarkerB, "Drop/Clear Marker B");
    panMarker1Range = readout("Range To A");
    panMarker1Bearing = readout("BearingTo A");
    panMarker2Range = readout("Range To B");
    panMarker2Bearing = readout("Bearing To B");
    panDeltaRange = readout("Range Form A To B");
    panDeltaBearing = readout("Bearing Form A To B");

    grid->addWidget(sbMarker1, 0, 0);
    grid->addWidget(panMarker1Range, 0, 1);
    grid->addWidget(panMarker1Bearing, 0, 2);
    grid->addWidget(sbMarker2, 1, 0);
    grid->addWidget(panMarker2Range, 1, 1);
    grid->addWidget(panMarker2Bearing, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Delta"), this), 2, 0);
    grid->addWidget(panDeltaRange, 2, 1);
    grid->addWidget(panDeltaBearing, 2, 2);
    drawGlyphs();

    fill([this](TPrfPlot& p) {
        // The button states come from the picture's marker manager.
        sbMarker1->setChecked(p.Markers().GetMarkerOn(TPrfPlot::MarkerA));
        sbMarker2->setChecked(p.Markers().GetMarkerOn(TPrfPlot::MarkerB));
    });
    // Queued: the picture tells of the cursor before it moves a dragged marker there, and the
    // read-out must not stay one step behind when the drag ends.
    if (Plot)
        connect(Plot.data(), &TPrfPlot::CursorChanged, this, [this] { UpdateReadouts(); }, Qt::QueuedConnection);
    // The first read-out, before any cursor move.
    UpdateReadouts();
}

void TfrmPopupProfilerMarkers::UpdateReadouts()
{
    if (!Plot)
        return;
    using namespace PrfPopupLogic;
    // Read-out texts are indexed by the mt* constants; each index goes to its own label.
    const auto t = MarkerTexts(*Plot);
    panMarker1Range->setText(t[mtAX]);
    panMarker1Bearing->setText(t[mtAY]);
    panMarker2Range->setText(t[mtBX]);
    panMarker2Bearing->setText(t[mtBY]);
    panDeltaRange->setText(t[mtDX]);
    panDeltaBearing->setText(t[mtDY]);
}

// A: a cross; B: the cross with a diamond through the mid-points of its sides.
void TfrmPopupProfilerMarkers::drawGlyphs()
{
    // With w = h = 16, the cross lines run through 8. The diamond's corners are (8,0), (15,8),
    // (8,15) and (0,8), so it touches each end of the cross.
    const int w = PopupProfilerMarkersButton - 4, h = w;
    for (int second = 0; second < 2; ++second) {
        QPixmap glyph(w, h);
        // A transparent fill lets the button face show around the red lines.
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(w / 2, 0, w / 2, h - 1);
        p.drawLine(0, h / 2, w - 1, h / 2);
        if (second)
            p.drawPolygon(QPolygon({QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h / 2)}));
        // The painter is ended before the pixmap is turned into an icon.
        p.end();
        (second ? sbMarker2 : sbMarker1)->setIcon(QIcon(glyph));
    }
}
