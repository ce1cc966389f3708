#include "instruments/sidescan/sonar_echo_plotter.h"

#include <QBrush>
#include <QColor>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <vector>

namespace {

// The pixels a one-pixel pen gives a bar of half width A about Half: both ends drawn, the empty
// bar two pixels wide; clipped to a strip W wide (From > To: none).
void echoBarSpan(int A, int Half, int W, int& From, int& To)
{
    From = std::max(A > 0 ? Half - A : Half, 0);
    To = std::min(A > 0 ? Half + A : Half + 1, W - 1);
}

} // namespace

TSonarEchoPlotter::TSonarEchoPlotter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSonarEchoPlotter::PlotEcho(const TConMsgView& Msg)
{
    if (!line.Take(Msg))
        return;
    // Bars are only shown when the last paint wrote them into the picture; a change of colours
    // or scale since repaints the whole strip anyway, as showing a hidden strip does.
    const int w = width(), h = height();
    if (!isVisible() || picture.size() != size() || int(shown.size()) != h) {
        next.clear();
        update();
        return;
    }
    // Only the rows whose bar changed, and there only the columns either bar covers about the
    // centre, differ from what the strip shows: a ping repaints that band, not the strip.
    line.Rows(w, h, next);
    nextSize = size();
    if (int(next.size()) != h) {
        update();
        return;
    }
    int top = h, bottom = -1, reach = 1;
    for (int y = 0; y < h; ++y) {
        const int a0 = shown[size_t(y)], a1 = next[size_t(y)];
        if (a0 == a1)
            continue;
        top = std::min(top, y);
        bottom = y;
        reach = std::max({reach, a0, a1});
    }
    if (bottom < 0)
        return;
    const int half = w / 2;
    const int from = std::max(half - reach, 0), to = std::min(half + reach, w - 1);
    update(QRect(from, top, to - from + 1, bottom - top + 1));
}

bool TSonarEchoPlotter::pictureUsable() const
{
    const QBrush back = palette().window();
    const QColor fore = palette().windowText().color();
    return back.style() == Qt::SolidPattern && back.color().alpha() == 255 && fore.alpha() == 255
           && devicePixelRatio() == 1;
}

bool TSonarEchoPlotter::drawPicture()
{
    if (!pictureUsable()) {
        shown.clear();
        return false;
    }
    const QRgb back = palette().window().color().rgb(), ink = palette().windowText().color().rgb();
    const int w = width(), h = height();
    bool whole = back != shownBack || ink != shownInk;
    if (picture.size() != size()) {
        picture = QImage(w, h, QImage::Format_RGB32);
        whole = true;
    }
    if (picture.isNull())
        return true;
    if (next.empty() || nextSize != size())
        line.Rows(w, h, next);
    const int half = w / 2;
    if (whole || shown.size() != next.size()) {
        picture.fill(back);
        for (int y = 0; y < int(next.size()); ++y) {
            int from = 0, to = 0;
            echoBarSpan(next[size_t(y)], half, w, from, to);
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            std::fill(row + from, row + to + 1, ink);
        }
    } else {
        // Rows whose bar changed: both spans hold the centre, so their union is cleared and the
        // new span drawn.
        for (int y = 0; y < int(next.size()); ++y) {
            const int a0 = shown[size_t(y)], a1 = next[size_t(y)];
            if (a0 == a1)
                continue;
            int f0 = 0, t0 = 0, f1 = 0, t1 = 0;
            echoBarSpan(a0, half, w, f0, t0);
            echoBarSpan(a1, half, w, f1, t1);
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const int from = std::min(f0, f1), to = std::max(t0, t1);
            if (from <= to)
                std::fill(row + from, row + to + 1, back);
            if (f1 <= t1)
                std::fill(row + f1, row + t1 + 1, ink);
        }
    }
    std::swap(shown, next);
    next.clear();
    shownBack = back;
    shownInk = ink;
    return true;
}

void TSonarEchoPlotter::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // The strip changes as a whole every ping: spans written into the picture cost far less
    // than the painter's fill and lines, and only the rows that changed are written again.
    if (drawPicture()) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect r = e->rect() & picture.rect();
        p.drawImage(r.topLeft(), picture, r);
        return;
    }
    p.fillRect(rect(), palette().window());
    const std::vector<int> rows = line.Rows(width(), height());
    if (rows.empty())
        return;
    p.setPen(palette().windowText().color());
    const int half = width() / 2;
    // One call for the whole strip: a call a row cost more than the drawing, a line a ping.
    std::vector<QLine> bars;
    bars.reserve(rows.size());
    for (int y = 0; y < int(rows.size()); ++y) {
        const int a = rows[size_t(y)];
        if (a > 0)
            bars.emplace_back(half - a, y, half + a, y);
        else
            bars.emplace_back(half, y, half + 1, y);
    }
    p.drawLines(bars.data(), int(bars.size()));
}
