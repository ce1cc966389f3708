// Point files as an operator brings them, typed by hand or written by other programs. The first
// byte is the caller's ellipsoid. Every point read is written to a new file and read again: the
// writer must keep each point on a line of its own with its identifier, line flag and time.

#include "fuzz_support.h"
#include "positioning/files/point_file.h"

#include <QTemporaryDir>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static QTemporaryDir* dir = new QTemporaryDir;
    Fuzz::Input in(data, size);
    const uint8_t ellipsoid = in.u8();
    TNAVPointRec set;
    ReadPointFile(Fuzz::MemoryFile(in.rest()), ellipsoid, set);
    FUZZ_CHECK(set.Pen && set.Brush);
    for (const TNAVPoint& p : set.Points) {
        // A file may switch its coordinate type between points: a grid point keeps band and
        // zone 0, a geographic one has them from its latitude and longitude.
        const bool gridPoint = p.Grid.Band == 0 && p.Grid.Zone == 0;
        FUZZ_CHECK(gridPoint || (std::fabs(p.Geog.Lat) <= 90 && std::fabs(p.Geog.Lon) <= 180));
        FUZZ_CHECK(std::isfinite(p.Grid.Easting) && std::isfinite(p.Grid.Northing));
        FUZZ_CHECK(std::isfinite(p.Geog.Height) && std::isfinite(p.Time));
    }

    const QString copy = dir->filePath(QStringLiteral("copy.txt"));
    QFile::remove(copy);
    for (const TNAVPoint& p : set.Points)
        FUZZ_CHECK(AppendPointToFile(copy, ellipsoid, set, p));
    TNAVPointRec again;
    FUZZ_CHECK(ReadPointFile(copy, ellipsoid, again) == !set.Points.empty());
    FUZZ_CHECK(again.Points.size() == set.Points.size());
    for (size_t i = 0; i < set.Points.size(); ++i) {
        FUZZ_CHECK(again.Points[i].IdCode == set.Points[i].IdCode);
        FUZZ_CHECK(again.Points[i].Line == set.Points[i].Line);
        FUZZ_CHECK(again.Points[i].Time == set.Points[i].Time);
    }
    return 0;
}
