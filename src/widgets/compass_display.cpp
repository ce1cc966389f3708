#include "widgets/compass_display.h"

TCompassDisplay::TCompassDisplay(QWidget* parent) : TPictureControl(parent)
{
    look.Font = font();
}

void TCompassDisplay::SetCompass(double Value)
{
    // A heading that did not move draws the same picture: readings come many times a second.
    if (Value == compass && PictureFits())
        return;
    compass = Value;
    Redraw();
}

void TCompassDisplay::SetLook(const TCompassLook& Look)
{
    look = Look;
    Redraw();
}

void TCompassDisplay::Draw(QImage& Picture)
{
    DrawCompassCard(Picture, look, compass);
}

TAttitudeDisplay::TAttitudeDisplay(QWidget* parent) : TPictureControl(parent)
{
    look.Font = font();
    look.Color = look.CompassBackColor = palette().color(QPalette::Window);
}

void TAttitudeDisplay::SetPitch(double Value)
{
    SetAttitude(Value, roll, compass);
}

void TAttitudeDisplay::SetRoll(double Value)
{
    SetAttitude(pitch, Value, compass);
}

void TAttitudeDisplay::SetCompass(double Value)
{
    SetAttitude(pitch, roll, Value);
}

// The tape moves in whole degrees: a heading that drifts within the degree it shows leaves the
// picture as it is, and a pod's heading drifts at every record.
void TAttitudeDisplay::SetAttitude(double Pitch, double Roll, double Compass)
{
    const bool horizonStays = !look.PitchRollOn || (Pitch == pitch && Roll == roll);
    const auto tapeStart = [this](double Value) { return HeadingTapeStart(width(), look.Font, Value); };
    const bool tapeStays = !look.CompassOn || Compass == compass || tapeStart(Compass) == tapeStart(compass);
    pitch = Pitch;
    roll = Roll;
    compass = Compass;
    if (!horizonStays || !tapeStays || !PictureFits())
        Redraw();
}

void TAttitudeDisplay::SetLook(const TAttitudeLook& Look)
{
    look = Look;
    Redraw();
}

void TAttitudeDisplay::Draw(QImage& Picture)
{
    DrawAttitude(Picture, look, pitch, roll, compass);
}
