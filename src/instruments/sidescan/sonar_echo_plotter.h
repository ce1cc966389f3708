#pragma once

// TSonarEchoPlotter: the echo strip beside a sub-bottom waterfall: the last line's samples down
// the strip as bars about its centre. The line is kept, so every repaint draws it again; a ping
// repaints only the band where its bars differ from those shown.

#include "instruments/sidescan/sonar_echo_line.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QWidget>

#include <vector>

class TSonarEchoPlotter : public QWidget
{
    Q_OBJECT
public:
    explicit TSonarEchoPlotter(QWidget* parent = nullptr);

    // Nothing unless the strip's parser accepts Msg.
    void PlotEcho(const TConMsgView& Msg);
    const TSonarEchoLine& Line() const { return line; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Whether the colours and the scale let the strip be written as pixel spans.
    bool pictureUsable() const;
    // Brings the strip's picture (the screen's format, its bars as pixel spans) up to the line
    // held; false where the painter must draw instead.
    bool drawPicture();

    TSonarEchoLine line;
    QImage picture;
    std::vector<int> shown;          // the picture's bar half widths, a row each; empty: none drawn
    std::vector<int> next;           // the held line's, when worked out for nextSize
    QSize nextSize;
    QRgb shownBack = 0, shownInk = 0;
};
