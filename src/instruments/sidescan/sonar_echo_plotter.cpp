#include "instruments/sidescan/sonar_echo_plotter.h"

#include <QLine>
#include <QPainter>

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

void TSonarEchoPlotter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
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
