#pragma once

// TImgPanel: a tool-bar panel whose face comes from an image list, tinted with a face colour
// and captioned in a text area that the images themselves mark. For image i of the list:
//   i      the face
//   i + 1  the tint mask: black where the face colour shows
//   i + 2  the layout template: a rectangle of another colour marks the text area
//   i + 3, i + 4   (spin panels) the pressed left and right buttons, as tint masks
// Images narrower or wider than the panel are fitted so that both ends keep their shape.

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Images of one size, addressed by index.
class TImageList : public QObject
{
    Q_OBJECT
public:
    TImageList(int Width, int Height, QObject* owner = nullptr);
    int Width() const { return width; }
    int Height() const { return height; }
    int Count() const { return int(images.size()); }
    void Add(const QImage& Image) { images.append(Image.convertToFormat(QImage::Format_ARGB32)); }
    QImage Get(int Index) const;   // a null image outside the list

private:
    int width;
    int height;
    QList<QImage> images;
};

// Widened: the left half stays, the right half goes to the right end and the middle column
// fills the gap. Narrowed: cut to Width with the rightmost Width / 2 columns on the right.
QImage FitImage(const QImage& Source, int Width);
// Where Mask is black, Image takes Colour.
void TintWhereBlack(QImage& Image, const QImage& Mask, const QColor& Colour);
// The text area a layout template marks (colour changes along its middle row and column);
// edges not found keep those of Previous.
QRect TemplateTextRect(const QImage& Template, const QRect& Previous);

class TImgPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TImgPanel(QWidget* parent = nullptr);

    QString Caption() const { return caption; }
    void SetCaption(const QString& Value);
    bool Highlight() const { return highlight; }
    void SetHighlight(bool Value);
    bool AutoSizeImageList() const { return autoSize; }
    void SetAutoSizeImageList(bool Value);
    TImageList* ImageList() const { return imageList.data(); }
    void SetImageList(TImageList* Value);
    int ImageIndex() const { return imageIndex; }
    void SetImageIndex(int Value);
    QColor HighlightColor() const { return highlightColor; }
    void SetHighlightColor(const QColor& Value);
    QColor Color() const { return color; }
    void SetColor(const QColor& Value);

    QRect TextRect() const { return textRect; }
    // The panel as last drawn.
    const QImage& Face() const { return buffer; }
    int CaptionDraws() const { return captionDraws; }

    virtual QColor GetFaceColor() const;
    virtual QString GetCaption() const;
    virtual void DrawImage(QImage& Image);
    virtual void UpdateLayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Redraws the face (and caption) into the buffer and asks for a repaint.
    void Redraw();
    QImage FittedImage(int Offset) const;

private:
    void drawCaption(QImage& Image);

    QString caption;
    bool highlight = false;
    bool autoSize = false;
    QPointer<TImageList> imageList;
    int imageIndex = 0;
    QColor highlightColor = QColor(255, 255, 0);
    QColor color = QColor(192, 192, 192);
    QRect textRect;
    QImage buffer;
    int captionDraws = 0;
};
