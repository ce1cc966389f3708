#pragma once

// TSonarEchoPlotter: the echo strip beside a sub-bottom waterfall: the last line's samples down
// the strip as bars about its centre. The line is kept, so every repaint draws it again.

#include "instruments/sidescan/sonar_echo_line.h"

#include <QImage>
#include <QWidget>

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
    // The strip's picture in the screen's format, its bars written as pixel spans; false where
    // the colours or the scale ask for the painter.
    bool drawPicture();

    TSonarEchoLine line;
    QImage picture;
};
