#pragma once

// The base of the drawn instruments: an RGB picture at the control's size, redrawn only when
// a value, colour or size changes, and painted by copying it, never erasing first.

#include <QImage>
#include <QWidget>

class TPictureControl : public QWidget
{
    Q_OBJECT

public:
    explicit TPictureControl(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture; }
    int Redraws() const { return redraws; }

protected:
    // Fits the picture to the control, draws it through Draw and asks for a repaint.
    void Redraw();
    // The picture is drawn at the control's size: a value that did not change needs no redraw.
    bool PictureFits() const { return !picture.isNull() && picture.size() == size(); }
    virtual void Draw(QImage& Picture) = 0;

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage picture;
    int redraws = 0;
};
