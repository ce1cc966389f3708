/*
 * Builds a panel's face from three images of a list: the face fitted to the panel's width,
 * recoloured where the next image's mask is black, and the text area found in the third. Redraw
 * paints face and caption into an offscreen buffer that paintEvent copies, and a caption change
 * redraws only the text rectangle of that buffer. Without an image list the buffer is skipped:
 * paintEvent fills the face colour and centres the caption directly.
 */
#include "widgets/img_panel.h"

#include <QPainter>

TImageList::TImageList(int Width, int Height, QObject* owner) : QObject(owner), width(Width), height(Height) {}

QImage TImageList::Get(int Index) const
{
    return Index >= 0 && Index < Count() ? images[Index] : QImage();
}

QImage FitImage(const QImage& Source, int Width)
{
    const int sw = Source.width();
    if (Source.isNull() || Width <= 0 || sw == Width)
        return Source;
    QImage out(Width, Source.height(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Source mode copies alpha as it is, so transparent source pixels stay transparent instead of
    // blending onto the fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (sw < Width) {
        // Example: 10 columns widened to 16 puts columns 0–4 at 0–4 and 5–9 at 11–15, and
        // stretches column 5 over 5–10.
        const int half = sw / 2;
        const int right = sw - half;
        p.drawImage(QPoint(0, 0), Source, QRect(0, 0, half, Source.height()));
        p.drawImage(QPoint(Width - right, 0), Source, QRect(half, 0, right, Source.height()));
        p.drawImage(QRect(half, 0, Width - right - half, Source.height()), Source, QRect(half, 0, 1, Source.height()));
    } else {
        // Example: 20 columns cut to 8 draws columns 0–7, then 16–19 overwrite 4–7, so the right
        // end keeps its last four columns.
        const int keep = Width / 2;
        p.drawImage(QPoint(0, 0), Source, QRect(0, 0, Width, Source.height()));
        p.drawImage(QPoint(Width - keep, 0), Source, QRect(sw - keep, 0, keep, Source.height()));
    }
    return out;
}

void TintWhereBlack(QImage& Image, const QImage& Mask, const QColor& Colour)
{
    const QRgb c = Colour.rgba();
    const int w = std::min(Image.width(), Mask.width());
    const int h = std::min(Image.height(), Mask.height());
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(Image.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((Mask.pixel(x, y) & 0xFFFFFF) == 0 && qAlpha(Mask.pixel(x, y)) != 0)
                dst[x] = c;
    }
}

QRect TemplateTextRect(const QImage& Template, const QRect& Previous)
{
    int left = Previous.left();
    int right = Previous.left() + Previous.width();
    int top = Previous.top();
    int bottom = Previous.top() + Previous.height();
    if (!Template.isNull()) {
        const int w = Template.width();
        const int h = Template.height();
        // Along the middle row the first colour change sets left and the second sets right
        // (exclusive), e.g. a 40-wide template with text in columns 10–29 changes at 10 and 30,
        // giving width 20; the middle column gives top and bottom likewise.
        const int midY = h / 2;
        QRgb from = Template.pixel(0, midY);
        int found = 0;
        for (int x = 1; x < w && found < 2; ++x) {
            const QRgb c = Template.pixel(x, midY);
            if (c != from) {
                (found == 0 ? left : right) = x;
                from = c;
                ++found;
            }
        }
        const int midX = w / 2;
        from = Template.pixel(midX, 0);
        found = 0;
        for (int y = 1; y < h && found < 2; ++y) {
            const QRgb c = Template.pixel(midX, y);
            if (c != from) {
                (found == 0 ? top : bottom) = y;
                from = c;
                ++found;
            }
        }
    }
    // With one edge missing, the kept edge of Previous can lie before the new one; the size then
    // clamps to zero.
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

TImgPanel::TImgPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImgPanel::SetCaption(const QString& Value)
{
    if (caption == Value)
        return;
    caption = Value;
    if (!imageList) {
        update();
        return;
    }
    // Only the text area changes.
    drawCaption(buffer);
    update(textRect);
}

void TImgPanel::SetHighlight(bool Value)
{
    if (highlight == Value)
        return;
    highlight = Value;
    Redraw();
}

void TImgPanel::SetAutoSizeImageList(bool Value)
{
    if (autoSize == Value)
        return;
    autoSize = Value;
    if (autoSize && imageList)
        resize(imageList->Width(), imageList->Height());
}

void TImgPanel::SetImageList(TImageList* Value)
{
    // Held in a QPointer, so a deleted list reads as null and the panel falls back to plain
    // drawing.
    imageList = Value;
    if (autoSize && imageList)
        resize(imageList->Width(), imageList->Height());
    UpdateLayout();
    Redraw();
}

void TImgPanel::SetImageIndex(int Value)
{
    imageIndex = Value;
    UpdateLayout();
    Redraw();
}

void TImgPanel::SetHighlightColor(const QColor& Value)
{
    highlightColor = Value;
    Redraw();
}

void TImgPanel::SetColor(const QColor& Value)
{
    color = Value;
    Redraw();
}

QColor TImgPanel::GetFaceColor() const
{
    return highlight ? highlightColor : color;
}

QString TImgPanel::GetCaption() const
{
    return caption;
}

QImage TImgPanel::FittedImage(int Offset) const
{
    return imageList ? FitImage(imageList->Get(imageIndex + Offset), width()) : QImage();
}

void TImgPanel::DrawImage(QImage& Image)
{
    QImage face = FittedImage(0);
    if (face.isNull()) {
        Image.fill(GetFaceColor());
        return;
    }
    // The tint goes onto the fitted copy, so the list's images are left unchanged.
    TintWhereBlack(face, FittedImage(1), GetFaceColor());
    QPainter p(&Image);
    p.drawImage(0, 0, face);
}

void TImgPanel::UpdateLayout()
{
    // The template is fitted at the current width, so the text area follows a stretched or cut
    // panel.
    if (imageList)
        textRect = TemplateTextRect(FittedImage(2), textRect);
}

void TImgPanel::drawCaption(QImage& Image)
{
    if (Image.isNull())
        return;
    ++captionDraws;
    QPainter p(&Image);
    // The area is refilled and clipped, so old text vanishes and long captions stay inside it.
    p.setClipRect(textRect);
    p.fillRect(textRect, GetFaceColor());
    p.setPen(Qt::black);
    p.setFont(font());
    const QString text = GetCaption();
    const QFontMetrics fm(font());
    // Centred from metrics: a 60-wide area with 24-wide text starts at left + 18.
    const int x = textRect.left() + (textRect.width() - fm.horizontalAdvance(text)) / 2;
    const int y = textRect.top() + (textRect.height() - fm.height()) / 2;
    p.drawText(QRect(x, y, fm.horizontalAdvance(text) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
}

void TImgPanel::Redraw()
{
    if (width() <= 0 || height() <= 0)
        return;
    buffer = QImage(size(), QImage::Format_ARGB32);
    DrawImage(buffer);
    if (imageList)
        drawCaption(buffer);
    update();
}

void TImgPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!imageList) {
        p.fillRect(rect(), GetFaceColor());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, GetCaption());
        return;
    }
    // Rebuilds a buffer that does not match the size, for example the null buffer before the first
    // Redraw.
    if (buffer.size() != size())
        Redraw();
    p.drawImage(0, 0, buffer);
}

void TImgPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The text area is found at the new width before the face is drawn, since drawCaption uses it.
    UpdateLayout();
    Redraw();
}
