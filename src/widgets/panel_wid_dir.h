#pragma once

// The scan-sector pie as a control: width (0..360) and direction (0..359) change only through
// SetWidthDir, which repaints and reports only a real change. A click is the owner's business.

#include "widgets/picture_control.h"
#include "widgets/sector_pie.h"

#include <functional>

class TPanelWidDir : public TPictureControl
{
    Q_OBJECT

public:
    explicit TPanelWidDir(QWidget* parent = nullptr);   // 25 x 25

    int PieWidth() const { return pieWidth; }
    int Direction() const { return direction; }
    // Width clamped to 0..360, direction folded into 0..359; nothing when both are unchanged.
    void SetWidthDir(int Width, int Direction);

    const TSectorPieLook& Look() const { return look; }
    // These store and repaint, changed or not.
    void SetColor(const QColor& C);
    void SetPieEdgeColor(const QColor& C);
    void SetPieFillColor(const QColor& C);
    void SetBearColor(const QColor& C);
    void SetDirOffset(int Value);
    void SetFlipped(bool On);
    void SetBearOn(bool On);
    int BearMark() const { return bearMark; }
    void SetBearMark(int Value);   // moves the bearing line
    int Mark() const { return BearingMarkAngle(bearMark, look.DirOffset); }

    std::function<void(QObject* Sender)> OnChanged;
    std::function<void(QObject* Sender)> OnClick;

    // Tool bars and layouts size a widget by its hint: without one the pie shrinks to nothing.
    QSize sizeHint() const override { return {25, 25}; }

protected:
    void Draw(QImage& Picture) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TSectorPieLook look;
    int pieWidth = 0, direction = 0, bearMark = -1;
};
