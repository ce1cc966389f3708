#pragma once

// The simulator world on screen: a thin widget over TD3DWorldModel that paints the last frame the
// world drew (so grabs hold it on any platform) or, where no frame can be drawn, a line saying
// why. Frames are drawn only while the widget is shown. It owns its world, or shows one a window
// owns (the chart world).

#include "scene/simulator/d3d_world_model.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class TD3DWorldWidget : public QWidget, public TD3DWorldView
{
    Q_OBJECT

public:
    explicit TD3DWorldWidget(QWidget* Parent = nullptr);
    // A world that outlives the widget.
    TD3DWorldWidget(TD3DWorldModel& World, QWidget* Parent);
    ~TD3DWorldWidget() override;

    TD3DWorldModel& World() { return world; }

    // TD3DWorldView.
    bool Shown() const override { return isVisible(); }
    QSize SurfaceSize() const override { return size(); }
    double RefreshRate() const override;
    void ShowFrame(const QImage& Frame) override;
    void ShowNotice(const QString& Text) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    std::unique_ptr<TD3DWorldModel> owned;
    TD3DWorldModel& world;
    QImage frame;
    QString notice;
};
