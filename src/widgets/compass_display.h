#pragma once

// Heading-up compass card and artificial horizon controls, drawing the pictures of
// compass_card.h.

#include "widgets/compass_card.h"
#include "widgets/picture_control.h"

class TCompassDisplay : public TPictureControl
{
    Q_OBJECT

public:
    explicit TCompassDisplay(QWidget* parent = nullptr);

    double Compass() const { return compass; }
    void SetCompass(double Value);   // redraws only when the heading moved
    const TCompassLook& Look() const { return look; }
    // View, colours and font: store and redraw (no change test).
    void SetLook(const TCompassLook& Look);

protected:
    void Draw(QImage& Picture) override;

private:
    TCompassLook look;
    double compass = 0;
};

class TAttitudeDisplay : public TPictureControl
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
    void SetAttitude(double Pitch, double Roll, double Compass);   // one redraw, none when nothing moved
    const TAttitudeLook& Look() const { return look; }
    void SetLook(const TAttitudeLook& Look);   // redraws everything

protected:
    void Draw(QImage& Picture) override;

private:
    TAttitudeLook look;
    double pitch = 0, roll = 0, compass = 0;
};
