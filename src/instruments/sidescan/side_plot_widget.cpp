#include "instruments/sidescan/side_plot_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    // own size, whose rows lie together; a turned piece (a picture scrolling left, a line a
    // stored row) is read along its stored rows, so a line's strip is read in order.
    const TIndexRaster& ras = plot->StoredRaster();
    if (ras.IsEmpty())
        return;
    const QRgb* colours = plot->ColorTable().constData();   // 256 entries
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    std::array<TSidePlot::TPiece, 2> pieces;
    for (const QRect& part : e->region()) {
        const int n = plot->Pieces(part, pieces);
        for (int i = 0; i < n; ++i) {
            const TSidePlot::TPiece& piece = pieces[size_t(i)];
            const QRect& from = piece.Stored;
            const int w = piece.Shown.width(), h = piece.Shown.height();
            if (scratch.size() < size_t(w) * size_t(h))
                scratch.resize(size_t(w) * size_t(h));
            QRgb* out = scratch.data();
            if (piece.Turned) {
                // Shown column x is stored row from.top() + x: a few columns at a time, so that
                // both the stored rows and the converted ones are walked in order.
                constexpr int Band = 8;
                std::array<const uint8_t*, Band> in{};
                for (int x0 = 0; x0 < w; x0 += Band) {
                    const int cols = std::min(Band, w - x0);
                    for (int k = 0; k < cols; ++k)
                        in[size_t(k)] = ras.Row(from.top() + x0 + k) + from.left();
                    for (int y = 0; y < h; ++y) {
                        QRgb* o = out + size_t(y) * size_t(w) + size_t(x0);
                        for (int k = 0; k < cols; ++k)
                            o[k] = colours[in[size_t(k)][y]];
                    }
                }
            } else {
                for (int y = 0; y < h; ++y) {
                    const uint8_t* in = ras.Row(from.top() + y) + from.left();
                    QRgb* o = out + size_t(y) * size_t(w);
                    for (int x = 0; x < w; ++x)
                        o[x] = colours[in[x]];
                }
            }
            // The converted piece's rows lie together, however wide earlier pieces were.
            const QImage image(reinterpret_cast<const uchar*>(out), w, h, qsizetype(w) * qsizetype(sizeof(QRgb)),
                               QImage::Format_RGB32);
            p.drawImage(piece.Shown.topLeft(), image);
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
