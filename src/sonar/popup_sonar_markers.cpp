/*
 * Builds the popup for one pair of sonar-display markers. Pair picks markers 2*Pair and 2*Pair+1
 * and the line marker at FirstLine+Pair. Clicking a button drops that marker at the window's
 * centre, switches it on or off, resets any hidden marker and refreshes the readouts.
 * UpdateReadouts turns marker positions into polar text and shows the line only while both markers
 * are on; it also runs on every cursor move. drawGlyphs paints an icon pair for each marker pair.
 */
#include "sonar/popup_sonar_markers.h"

#include "core/sonar_units.h"
#include "sonar/scan_utils.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The buttons are fixed at GlyphSize + 4 = 20 pixels square.
constexpr int GlyphSize = 16;   // the button's, less 4

QString text(const char* pattern, QChar a)
{
    return QString::fromLatin1(pattern).arg(a);
}

QString text(const char* pattern, QChar a, QChar b)
{
    return QString::fromLatin1(pattern).arg(a).arg(b);
}

} // namespace

TfrmPopupSonarMarkers::TfrmPopupSonarMarkers(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings, int Pair)
    : TfrmPopupSonarPlot(Owner, Data, Settings), MarkerA(2 * Pair), MarkerB(2 * Pair + 1),
      LineMarker(TSonPlot::FirstLine + Pair)
{
    // Pair must be 0..3 to index these captions.
    static const char* const captions[] = {"Markers A-B", "Markers C-D", "Markers E-F", "Markers G-H"};
    setWindowTitle(QString::fromLatin1(captions[Pair]));
    // Letters follow the marker numbers: Pair 2 gives markers 4 and 5, shown as 'E' and 'F'.
    const QChar a(char16_t(u'A' + MarkerA)), b(char16_t(u'A' + MarkerB));

    // clicked passes the button's new checked state, which becomes the marker's on state in
    // markerClicked.
    auto button = [this](int marker) {
        auto* s = new QToolButton(this);
        s->setCheckable(true);
        s->setFixedSize(GlyphSize + 4, GlyphSize + 4);
        connect(s, &QToolButton::clicked, this, [this, marker](bool down) { markerClicked(marker, down); });
        return s;
    };
    sbMarker1 = button(MarkerA);
    sbMarker2 = button(MarkerB);
    sbMarker1->setToolTip(text("Drop/Clear Marker %1", a));
    sbMarker2->setToolTip(text("Drop/Clear Marker %1", b));
    panMarker1Range = readout("");
    panMarker1Bearing = readout("");
    panMarker2Range = readout("");
    panMarker2Bearing = readout("");
    panDeltaRange = readout("");
    panDeltaBearing = readout("");
    panMarker1Range->setToolTip(text("Range To %1", a));
    panMarker1Bearing->setToolTip(text("Bearing To %1", a));
    panMarker2Range->setToolTip(text("Range To %1", b));
    panMarker2Bearing->setToolTip(text("Bearing To %1", b));
    panDeltaRange->setToolTip(text("Range Form %1 To %2", a, b));
    panDeltaBearing->setToolTip(text("Bearing Form %1 To %2", a, b));

    grid->addWidget(sbMarker1, 0, 0);
    grid->addWidget(panMarker1Range, 0, 1);
    grid->addWidget(panMarker1Bearing, 0, 2);
    grid->addWidget(sbMarker2, 1, 0);
    grid->addWidget(panMarker2Range, 1, 1);
    grid->addWidget(panMarker2Bearing, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Delta"), this), 2, 0);
    grid->addWidget(panDeltaRange, 2, 1);
    grid->addWidget(panDeltaBearing, 2, 2);
    drawGlyphs(Pair);

    // The button states are copied from the plot's markers through the inherited fill.
    fill([this] {
        if (!Plot)
            return;
        sbMarker1->setChecked(Plot->Markers().GetMarkerOn(MarkerA));
        sbMarker2->setChecked(Plot->Markers().GetMarkerOn(MarkerB));
    });
    UpdateReadouts();
}

// Examples: a range of 50 gives three decimals, 500 gives two and 1500 gives one.
QString TfrmPopupSonarMarkers::RangeFormat(int Range)
{
    if (Range < 100)
        return QStringLiteral("%.3f");
    return Range >= 1000 ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
}

void TfrmPopupSonarMarkers::UpdateReadouts()
{
    if (!Plot)
        return;
    TMarkerManager& m = Plot->Markers();
    const QString fmt = RangeFormat(Plot->Range());
    const QString na = QStringLiteral("n/a");
    // The range from XYToPolar is divided by 10 before formatting, and the bearing is printed to
    // one decimal with a degree sign.
    auto polarText = [&](const TDblPair& xy, QLabel* range, QLabel* bearing) {
        TDblPair polar;
        XYToPolar(xy, polar);
        range->setText(QString::asprintf(fmt.toLatin1().constData(), polar[0] / 10));
        bearing->setText(QString::asprintf("%.1f\u00B0", polar[1]));
    };
    const bool onA = m.GetMarkerOn(MarkerA), onB = m.GetMarkerOn(MarkerB);
    const TDblPair posA = m.GetMarkerPos(MarkerA), posB = m.GetMarkerPos(MarkerB);
    const std::tuple<bool, TDblPair, QLabel*, QLabel*> rows[] = {
        {onA, posA, panMarker1Range, panMarker1Bearing}, {onB, posB, panMarker2Range, panMarker2Bearing}};
    for (const auto& [on, pos, range, bearing] : rows) {
        if (on) {
            polarText(pos, range, bearing);
        } else {
            range->setText(na);
            bearing->setText(na);
        }
    }
    // The delta is posB minus posA, so it reads from the first marker to the second. For example,
    // A at (0, 0) and B at (30, 40) gives a range of 50, shown as 5 scaled by the format.
    if (onA && onB) {
        polarText({posB[0] - posA[0], posB[1] - posA[1]}, panDeltaRange, panDeltaBearing);
    } else {
        panDeltaRange->setText(na);
        panDeltaBearing->setText(na);
    }
    // Recomputed on every call, cursor moves included, so the line follows whatever the two
    // markers' on states are now.
    m.SetMarkerOn(LineMarker, onA && onB);
}

void TfrmPopupSonarMarkers::CursorMoved(int, int)
{
    UpdateReadouts();
}

void TfrmPopupSonarMarkers::DropAtCentre(int Marker)
{
    if (!Plot)
        return;
    TDblPair pos;
    // The point at the middle of the plot's client area becomes real coordinates through the
    // plot's centre and scale.
    ScreenToReal(QPoint(Plot->ClientWidth() / 2, Plot->ClientHeight() / 2), Plot->Centre(), true, Plot->Scale(), pos);
    TMarkerManager& m = Plot->Markers();
    m.SetMarkerPos(Marker, pos);
    // The pair's line runs from the first marker (its position) to the second (its size).
    if (Marker == MarkerA)
        m.SetMarkerPos(LineMarker, pos);
    else
        m.SetMarkerSize(LineMarker, pos);
}

// A marker that is off has its position set to (0, 0), along with its end of the pair's line.
void TfrmPopupSonarMarkers::ResetIfHidden()
{
    TMarkerManager& m = Plot->Markers();
    if (!m.GetMarkerOn(MarkerA)) {
        m.SetMarkerPos(MarkerA, {0, 0});
        m.SetMarkerPos(LineMarker, {0, 0});
    }
    if (!m.GetMarkerOn(MarkerB)) {
        m.SetMarkerPos(MarkerB, {0, 0});
        m.SetMarkerSize(LineMarker, {0, 0});
    }
}

// The order matters. The drop comes first, so even a clear moves the marker. ResetIfHidden runs
// after SetMarkerOn, so it sees the new state and sends a cleared marker to the origin.
void TfrmPopupSonarMarkers::markerClicked(int Marker, bool Down)
{
    edit([&] {
        DropAtCentre(Marker);
        Plot->Markers().SetMarkerOn(Marker, Down);
        ResetIfHidden();
        UpdateReadouts();
    });
}

// The first icon of each pair is a plain shape and the second adds an inner mark. Pair 0 is a
// cross, plus a diamond. Pair 1 is a circle at (1,1,14,14), plus one at (4,4,8,8). Pair 2 is a
// square at (2,2,11,11), plus one at (5,5,5,5). Pair 3 and any other value is a triangle, plus a
// small inner triangle.
void TfrmPopupSonarMarkers::drawGlyphs(int Pair)
{
    const int w = GlyphSize, h = GlyphSize;
    for (int second = 0; second < 2; ++second) {
        QPixmap glyph(w, h);
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        p.setPen(QPen(Qt::red, 1));
        switch (Pair) {
        case 0:
            p.drawLine(w / 2, 0, w / 2, h - 1);
            p.drawLine(0, h / 2, w - 1, h / 2);
            if (second)
                p.drawPolygon(QPolygon({QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h / 2)}));
            break;
        case 1:
            p.drawEllipse(QRect(1, 1, w - 2, h - 2));
            if (second)
                p.drawEllipse(QRect(4, 4, w - 8, h - 8));
            break;
        case 2:
            p.drawRect(QRect(2, 2, w - 5, h - 5));
            if (second)
                p.drawRect(QRect(5, 5, w - 11, h - 11));
            break;
        default:
            p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(w - 1, 1), QPoint(w / 2, h - 1)}));
            if (second)
                p.drawPolygon(QPolygon({QPoint(w / 2 - 3, h / 2 - 3), QPoint(w / 2 + 3, h / 2 - 3), QPoint(w / 2, h / 2 + 2)}));
            break;
        }
        // The painter is ended before the pixmap becomes the icon of sbMarker1 or sbMarker2.
        p.end();
        (second ? sbMarker2 : sbMarker1)->setIcon(QIcon(glyph));
    }
}
