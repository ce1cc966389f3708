// Capturing video to a file: a picture coded as JPEG and appended to an AVI file, frames a
// second at 320 x 240 and 640 x 480 (the console records a log's video at 25 frames a second).

#include "core/avi_file.h"
#include "shell/tools/video_frames.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

QImage aviBenchPicture(int w, int h, int k)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 60, 90));
    QPainter p(&img);
    p.setPen(Qt::white);
    for (int i = 0; i < 20; ++i)
        p.drawLine((k * 7 + i * 31) % w, 0, (i * 53) % w, h - 1);
    p.fillRect((k * 5) % (w / 2), h / 4, w / 4, h / 4, QColor(200, 180, 40));
    return img;
}

void BM_AviWriteMjpeg(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    QTemporaryDir dir;
    Avi::TWriter writer;
    if (!writer.Open(QDir(dir.path()).filePath("bench.avi"), {uint32_t(w), uint32_t(h), Avi::TCodec::Mjpeg, 25})) {
        state.SkipWithError("cannot write in the temporary folder");
        return;
    }
    QImage pictures[8];
    for (int k = 0; k < 8; ++k)
        pictures[k] = aviBenchPicture(w, h, k);
    int k = 0;
    for (auto _ : state) {
        const QByteArray jpeg = VideoFrames::EncodeJpeg(pictures[k++ % 8]);
        if (!writer.AddFrame(jpeg)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    writer.Close();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AviWriteMjpeg)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond)->UseRealTime();
