// velkor_paint_floor <lines a second>: the least a window showing a waterfall does per line, and
// nothing else. A thread wakes the main thread at the given rate; each wake scrolls the picture
// by a column, paints the column that came into view and shows a new read-out text. What this
// costs on a machine (measured from outside, as the applications are) is the floor under any
// application that shows new data as often.

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

class TReadout : public QWidget
{
public:
    TReadout()
    {
        setFixedSize(130, 22);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Show(const QString& Text)
    {
        text = Text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        p.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    QString text;
};

class TPicture : public QWidget
{
public:
    TPicture() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void Line()
    {
        ++lines;
        scroll(-1, 0);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        const QRect r = e->region().boundingRect();
        if (column.height() != height())
            column = QImage(1, height(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            column.setPixel(0, y, qRgb((y + lines) & 0xFF, 0, 64));
        for (int x = r.left(); x <= r.right(); ++x)
            p.drawImage(QRect(x, r.top(), 1, r.height()), column, QRect(0, r.top(), 1, r.height()));
    }

private:
    QImage column;
    int lines = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 0;
    if (rate <= 0 || rate > 1000) {
        std::fprintf(stderr, "usage: velkor_paint_floor <lines a second, above 0, at most 1000>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Paint floor"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* readout = new TReadout;
    auto* picture = new TPicture;
    layout->addWidget(readout);
    layout->addWidget(picture, 1);
    window.resize(1200, 900);
    window.show();

    std::atomic<bool> stop{false};
    std::thread data([&] {
        const auto step = std::chrono::nanoseconds(int64_t(1e9 / rate));
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; !stop; ++n) {
            next += step;
            std::this_thread::sleep_until(next);
            QMetaObject::invokeMethod(
                picture,
                [=] {
                    picture->Line();
                    readout->Show(QStringLiteral("Altitude %1 m").arg(10 + (n * 37 % 1000) / 100.0, 0, 'f', 2));
                },
                Qt::QueuedConnection);
        }
    });
    const int rc = app.exec();
    stop = true;
    data.join();
    return rc;
}
