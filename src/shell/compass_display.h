#pragma once

// Heading-up compass card and artificial horizon controls. Each draws its picture
// (compass_card.h) into an image when a value, colour, font or size changes, and paints by
// copying it, without erasing first.

#include "shell/compass_card.h"

#include <QImage>
#include <QWidget>

class TCompassDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TCompassDisplay(QWidget* parent = nullptr);

    double Compass() const { return compass; }
    void SetCompass(double Value);
    const TCompassLook& Look() const { return look; }
    // View, colours and font: store and redraw (no change test).
    void SetLook(const TCompassLook& Look);
    const QImage& Picture() const { return picture; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void redraw();

    TCompassLook look;
    double compass = 0;
    QImage picture;
};

class TAttitudeDisplay : public QWidget
{
    Q_OBJECT

public:
    // The tape starts in the control's colour.
    explicit TAttitudeDisplay(QWidget* parent = nullptr);

    double Pitch() const { return pitch; }
    double Roll() const { return roll; }
    double Compass() const { return compass; }
    void SetPitch(double Value);
    void SetRoll(double Value);
    void SetCompass(double Value);
    void SetAttitude(double Pitch, double Roll, double Compass);   // one redraw
    const TAttitudeLook& Look() const { return look; }
    void SetLook(const TAttitudeLook& Look);   // redraws everything
    const QImage& Picture() const { return picture; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void redraw();

    TAttitudeLook look;
    double pitch = 0, roll = 0, compass = 0;
    QImage picture;
};
