/*
 * Acts as the view of a TD3DWorldModel. Both constructors register the widget with the world, and
 * the destructor clears that link. The world pushes frames and notices in, and show and hide
 * events tell it the view's visibility changed. A notice clears the stored frame and wins when
 * painting; with neither, the world's own notice is painted on black.
 */
#include "scene/simulator/d3d_world_widget.h"

#include <QPainter>
#include <QScreen>

TD3DWorldWidget::TD3DWorldWidget(QWidget* Parent)
    : QWidget(Parent), owned(std::make_unique<TD3DWorldModel>()), world(*owned)
{
    // Every paint covers the whole widget with the frame or black, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    world.SetView(this);
}

TD3DWorldWidget::TD3DWorldWidget(TD3DWorldModel& World, QWidget* Parent) : QWidget(Parent), world(World)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    world.SetView(this);
}

TD3DWorldWidget::~TD3DWorldWidget()
{
    // A world that outlives the widget must stop calling into it once it is gone.
    world.SetView(nullptr);
}

double TD3DWorldWidget::RefreshRate() const
{
    const QScreen* s = screen();
    return s ? s->refreshRate() : 0;
}

void TD3DWorldWidget::ShowFrame(const QImage& Frame)
{
    frame = Frame;
    update();
}

void TD3DWorldWidget::ShowNotice(const QString& Text)
{
    if (notice == Text)
        return;
    notice = Text;
    if (!notice.isEmpty())
        frame = QImage();
    update();
}

void TD3DWorldWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!frame.isNull() && notice.isEmpty()) {
        p.drawImage(0, 0, frame);
        return;
    }
    p.fillRect(rect(), Qt::black);
    const QString text = !notice.isEmpty() ? notice : world.Notice();
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

void TD3DWorldWidget::showEvent(QShowEvent*)
{
    world.ViewShownChanged();
}

void TD3DWorldWidget::hideEvent(QHideEvent*)
{
    world.ViewShownChanged();
}
