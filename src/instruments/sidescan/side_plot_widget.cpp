#include "instruments/sidescan/side_plot_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cstdint>

TSidePlotWidget::TSidePlotWidget(TSidePlot* Plot, QWidget* parent) : TV4BitmapControl(parent)
{
    if (!Plot) {
        own = std::make_unique<TSidePlot>();
        Plot = own.get();
    }
    plot = Plot;
    setMouseTracking(true);
    setMinimumSize(10, 10);
    plot->View = this;
    if (!plot->PopupParent)
        plot->PopupParent = this;
    if (!plot->Beep)
        plot->Beep = [] { QApplication::beep(); };
}

TSidePlotWidget::~TSidePlotWidget()
{
    if (plot && plot->View == static_cast<TSidePlotView*>(this))
        plot->View = nullptr;
    // An own plot's popups live in this window: they go with the plot, now.
    own.reset();
}

void TSidePlotWidget::paintEvent(QPaintEvent* e)
{
    if (!plot)
        return;
    // The picture is a ring in its store: each part of the region is drawn from the one or two
    // pieces it is stored in. A piece is converted to the screen's format into a picture of its
    // own size, whose rows lie together: a line's strip of a picture scrolling left is a column,
    // and converting it in place in a window-sized picture touched a far-apart row a pixel.
    TV4Bitmap& store = plot->StoredBitmap();
    const TIndexRaster& ras = store.Raster();
    if (ras.IsEmpty())
        return;
    const QRgb* colours = store.ColorTable().constData();   // 256 entries
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    std::array<TSidePlot::TPiece, 2> pieces;
    for (const QRect& part : e->region()) {
        const int n = plot->Pieces(part, pieces);
        for (int i = 0; i < n; ++i) {
            const TSidePlot::TPiece& piece = pieces[size_t(i)];
            const QRect& from = piece.Stored;
            if (scratch.width() < from.width() || scratch.height() < from.height())
                scratch = QImage(std::max(scratch.width(), from.width()), std::max(scratch.height(), from.height()),
                                 QImage::Format_RGB32);
            for (int y = 0; y < from.height(); ++y) {
                const uint8_t* in = ras.Row(from.top() + y) + from.left();
                QRgb* out = reinterpret_cast<QRgb*>(scratch.scanLine(y));
                for (int x = 0; x < from.width(); ++x)
                    out[x] = colours[in[x]];
            }
            p.drawImage(piece.Shown.topLeft(), scratch, QRect(0, 0, from.width(), from.height()));
        }
    }
}

void TSidePlotWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (plot)
        plot->SetClientSize(width(), height());
}

void TSidePlotWidget::mousePressEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseDown(e->button(), e->position().toPoint());
}

void TSidePlotWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseMove(e->position().toPoint());
}

void TSidePlotWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (plot)
        plot->MouseUp(e->button(), e->position().toPoint());
}

void TSidePlotWidget::InvalidateArea(const QRect& R)
{
    update(R & rect());
}

void TSidePlotWidget::Invalidate()
{
    update();
}

void TSidePlotWidget::Scroll(int Dx, int Dy)
{
    // Moves the pixels already shown (and any repaint still owed) with the bitmap; Qt repaints
    // the strip that came into view, or everything where it cannot move them.
    scroll(Dx, Dy);
}
