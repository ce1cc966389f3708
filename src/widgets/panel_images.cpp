/*
 * Paints the bitmaps a spin panel and a bool panel are built from, each the size of the list's
 * images. They are a grey face with border and highlight, plus arrow buttons for spin panels;
 * masks black over one region; and a template marking the text area in blue. AddSpinPanelImages
 * adds five images and AddBoolPanelImages three, in the order of their Add calls.
 */
#include "widgets/panel_images.h"

#include "widgets/img_panel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int ButtonWidth = 14;   // each arrow button of a spin panel
constexpr int Margin = 3;

QImage blank(const TImageList& list, const QColor& fill)
{
    QImage img(list.Width(), list.Height(), QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

QImage face(const TImageList& list, bool arrows)
{
    QImage img = blank(list, QColor(236, 236, 236));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.setPen(Qt::white);
    p.drawLine(1, 1, img.width() - 2, 1);
    // The left triangle has its tip at x 4 and a ten-pixel base at x 10, and the right one mirrors
    // it. Separator lines at x 14 and w - 15 close off the buttons.
    if (arrows) {
        const int h = img.height();
        p.setBrush(QColor(40, 40, 40));
        p.setPen(Qt::NoPen);
        QPainterPath left;
        left.moveTo(4, h / 2);
        left.lineTo(10, h / 2 - 5);
        left.lineTo(10, h / 2 + 5);
        p.drawPath(left);
        QPainterPath right;
        right.moveTo(img.width() - 5, h / 2);
        right.lineTo(img.width() - 11, h / 2 - 5);
        right.lineTo(img.width() - 11, h / 2 + 5);
        p.drawPath(right);
        p.setPen(QColor(150, 150, 150));
        p.drawLine(ButtonWidth, 2, ButtonWidth, h - 3);
        p.drawLine(img.width() - ButtonWidth - 1, 2, img.width() - ButtonWidth - 1, h - 3);
    }
    return img;
}

// Black where the panel's colour shows: between the buttons (or inside the border).
QImage mask(const TImageList& list, int left, int right)
{
    QImage img = blank(list, Qt::white);
    QPainter p(&img);
    // QRect from two points includes both corners, so columns left..right and rows 2..h-3 turn
    // black.
    p.fillRect(QRect(QPoint(left, 2), QPoint(right, img.height() - 3)), Qt::black);
    return img;
}

// The text area in a colour of its own.
QImage layoutTemplate(const TImageList& list, int left, int right)
{
    QImage img = blank(list, Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(QPoint(left, Margin), QPoint(right, img.height() - 1 - Margin)), Qt::blue);
    return img;
}

} // namespace

void AddSpinPanelImages(TImageList& List)
{
    const int w = List.Width();
    List.Add(face(List, true));
    // For width 60, the middle mask covers 15..44, between the separators at 14 and 45. The
    // template covers 16..43, one pixel inside it, and the button masks cover 1..13 and 46..58, up
    // to the border.
    List.Add(mask(List, ButtonWidth + 1, w - ButtonWidth - 2));
    List.Add(layoutTemplate(List, ButtonWidth + 2, w - ButtonWidth - 3));
    List.Add(mask(List, 1, ButtonWidth - 1));
    List.Add(mask(List, w - ButtonWidth, w - 2));
}

void AddBoolPanelImages(TImageList& List)
{
    const int w = List.Width();
    List.Add(face(List, false));
    List.Add(mask(List, 2, w - 3));
    List.Add(layoutTemplate(List, Margin, w - 1 - Margin));
}
