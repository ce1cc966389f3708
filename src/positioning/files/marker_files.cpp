/*
 * Loads the chart's feature markers from a comma-text index file. Lines are handled in order, so
 * the version line must come before the Markers line, which sizes the list that later MK lines
 * fill by number. Each bitmap's size is checked before decoding, and the bitmap then gets its
 * transparent colour and hot spot.
 */
#include "positioning/files/marker_files.h"

#include "core/sys_utils.h"
#include "core/text_fields.h"
#include "positioning/files/files_log.h"
#include "positioning/files/text_line.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

QString joined(const QString& folder, QString name)
{
    // Backslashes become slashes so that names written with Windows separators resolve through
    // QDir.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).filePath(name);
}

} // namespace

QImage AutoTransparent(const QImage& Bitmap)
{
    if (Bitmap.isNull())
        return Bitmap;
    QImage out = Bitmap.convertToFormat(QImage::Format_ARGB32);
    // Every pixel whose ARGB value equals the bottom-left pixel's, alpha included, becomes fully
    // transparent.
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] == key)
                line[x] = 0;
        }
    }
    return out;
}

bool LoadMarkerFiles(const QString& Folder, std::vector<TChartMarkRec>& Markers, QStringList* Status)
{
    bool valid = false;
    for (const QStringList& items : TCommaTextFile(joined(Folder, QStringLiteral("MarkerFiles.Ini")))) {
        const QString& kind = items[0];
        if (kind == QLatin1String("MarkerFileV1.0A")) {
            valid = true;
        } else if (kind == QLatin1String("Markers")) {
            // A Markers line before the version line still empties the list but leaves it empty,
            // so every later MK line falls outside it.
            Markers.clear();
            int n = 0;
            if (valid && items.size() > 1 && TextFields::ReadInt(items[1], n) && n > 0 && n <= MaxChartMarkers)
                Markers.resize(size_t(n));
        } else if (kind == QLatin1String("MK") && valid) {
            int number = 0;
            if (items.size() < 2 || !TextFields::ReadInt(items[1], number) || number < 1
                || number > int(Markers.size()))
                continue;
            TChartMarkRec& m = Markers[size_t(number - 1)];
            if (items.size() > 2)
                m.Name = items[2];
            if (items.size() <= 3)
                continue;
            const QString file = joined(Folder, items[3]);
            if (!QFileInfo(file).isFile())
                continue;
            QImageReader reader(file);
            // The reader's size comes from the header alone, so an oversized bitmap is refused
            // before decoding; when the size is unknown, the check after reading catches it.
            const QSize size = reader.size();
            if (size.isValid() && (size.width() > MaxMarkerBitmapSide || size.height() > MaxMarkerBitmapSide)) {
                NavFileStatus(Status, QStringLiteral("Marker %1: bitmap %2 is %3 x %4 pixels, larger than a marker may be")
                                   .arg(number).arg(file).arg(size.width()).arg(size.height()));
                continue;
            }
            const QImage image = reader.read();
            if (image.isNull() || image.width() > MaxMarkerBitmapSide || image.height() > MaxMarkerBitmapSide) {
                NavFileStatus(Status, QStringLiteral("Marker %1: bitmap %2 does not read").arg(number).arg(file));
                continue;
            }
            m.Bitmap = AutoTransparent(image);
            // The hot spot is centred and 3 pixels above the bottom row: a 16 x 20 bitmap gives
            // (8, 17).
            m.HotX = image.width() / 2;
            m.HotY = image.height() - 3;
        }
    }
    return valid;
}
