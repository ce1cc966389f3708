#include "shell/compass_display.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

void copyPicture(QWidget* w, const QImage& picture, QPaintEvent* e)
{
    QPainter p(w);
    p.drawImage(e->rect().topLeft(), picture, e->rect());
}

void fitPicture(QImage& picture, QSize s)
{
    if (picture.size() != s)
        picture = QImage(s, QImage::Format_RGB32);
}

} // namespace

TCompassDisplay::TCompassDisplay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    look.Font = font();
}

void TCompassDisplay::SetCompass(double Value)
{
    compass = Value;
    redraw();
}

void TCompassDisplay::SetLook(const TCompassLook& Look)
{
    look = Look;
    redraw();
}

void TCompassDisplay::redraw()
{
    fitPicture(picture, size());
    DrawCompassCard(picture, look, compass);
    update();
}

void TCompassDisplay::paintEvent(QPaintEvent* e)
{
    copyPicture(this, picture, e);
}

void TCompassDisplay::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    redraw();
}

TAttitudeDisplay::TAttitudeDisplay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void TAttitudeDisplay::SetAttitude(double Pitch, double Roll, double Compass)
{
    pitch = Pitch;
    roll = Roll;
    compass = Compass;
    redraw();
}

void TAttitudeDisplay::SetLook(const TAttitudeLook& Look)
{
    look = Look;
    redraw();
}

void TAttitudeDisplay::redraw()
{
    fitPicture(picture, size());
    DrawAttitude(picture, look, pitch, roll, compass);
    update();
}

void TAttitudeDisplay::paintEvent(QPaintEvent* e)
{
    copyPicture(this, picture, e);
}

void TAttitudeDisplay::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    redraw();
}
