#include "instruments/sidescan/sonar_echo_plotter.h"

#include <QPainter>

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
    for (int y = 0; y < int(rows.size()); ++y) {
        const int a = rows[size_t(y)];
        if (a > 0)
            p.drawLine(half - a, y, half + a, y);
        else
            p.drawLine(half, y, half + 1, y);
    }
}
