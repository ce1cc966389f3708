#include "instruments/sidescan/sonar_echo_plotter.h"

#include <QBrush>
#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <vector>

TSonarEchoPlotter::TSonarEchoPlotter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSonarEchoPlotter::PlotEcho(const TConMsgView& Msg)
{
    if (line.Take(Msg))
        update();
}

bool TSonarEchoPlotter::drawPicture()
{
    const QBrush back = palette().window();
    const QColor fore = palette().windowText().color();
    if (back.style() != Qt::SolidPattern || back.color().alpha() != 255 || fore.alpha() != 255 ||
        devicePixelRatio() != 1)
        return false;
    const int w = width(), h = height();
    if (picture.size() != size())
        picture = QImage(w, h, QImage::Format_RGB32);
    if (picture.isNull())
        return true;
    picture.fill(back.color().rgb());
    const std::vector<int> rows = line.Rows(w, h);
    const QRgb ink = fore.rgb();
    const int half = w / 2;
    // The pixels a one-pixel pen gives a bar: both ends drawn, the empty bar two pixels wide.
    for (int y = 0; y < int(rows.size()); ++y) {
        const int a = rows[size_t(y)];
        const int from = std::max(a > 0 ? half - a : half, 0);
        const int to = std::min(a > 0 ? half + a : half + 1, w - 1);
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row + from, row + to + 1, ink);
    }
    return true;
}

void TSonarEchoPlotter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The strip changes as a whole every ping: spans written into the picture cost far less
    // than the painter's fill and lines.
    if (drawPicture()) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture);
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
