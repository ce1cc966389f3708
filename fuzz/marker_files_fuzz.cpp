// A markers folder as an operator brings it: "MarkerFiles.Ini" and a bitmap it may name. The
// input is a 16-bit length, that many bytes of "m.bmp", then the marker file. However odd the
// file, there are at most 50 markers, and every bitmap taken is a marker's size.

#include "fuzz_support.h"
#include "positioning/files/marker_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void put(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static QTemporaryDir* dir = new QTemporaryDir;
    Fuzz::Input in(data, size);
    put(dir->filePath(QStringLiteral("m.bmp")), in.chunk());
    put(dir->filePath(QStringLiteral("MarkerFiles.Ini")), in.rest());

    std::vector<TChartMarkRec> markers(3);
    LoadMarkerFiles(dir->path(), markers, nullptr);
    FUZZ_CHECK(markers.size() <= size_t(MaxChartMarkers));
    for (const TChartMarkRec& m : markers) {
        if (m.Bitmap.isNull())
            continue;
        FUZZ_CHECK(m.Bitmap.width() <= MaxMarkerBitmapSide && m.Bitmap.height() <= MaxMarkerBitmapSide);
        FUZZ_CHECK(m.HotX == m.Bitmap.width() / 2 && m.HotY == m.Bitmap.height() - 3);
    }
    return 0;
}
