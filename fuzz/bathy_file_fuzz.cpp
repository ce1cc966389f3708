// ".BP3" profile files into the bathy profile store: a file the reader refuses leaves the
// profile exactly as it was; one it takes gives a top inside the store, and when every value
// it holds is finite, the profile's own text reads back.
// Input: the file's bytes.

#include "fuzz_support.h"
#include "instruments/bathy/bathy_profile.h"

#include <QBuffer>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBathyProfile profile;
    for (int i = 0; i <= 20; ++i) {
        TBathyLiveRow row;
        row.DensityValid = true;
        row.LocDens = 1.02 + i * 0.001;
        row.LocVOS = 1490 + i;
        row.GaugePsi = i * 10.0 + 1;
        row.Temperature = 12;
        row.Salinity = 35;
        row.AbsolutePsi = 15 + i * 10.0;
        profile.AddLivePoint(15 + i * 10, row);
    }
    const QByteArray before = profile.ToText();

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QString error;
    if (!profile.Read(in, QStringLiteral("fuzz.BP3"), &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(profile.ToText() == before);
        return 0;
    }
    FUZZ_CHECK(0 <= profile.Top() && profile.Top() <= TBathyProfile::MaxRow);
    bool finite = true;
    for (int c = 0; c < TBathyProfile::Columns && finite; ++c)
        for (int r = 0; r <= TBathyProfile::MaxRow && finite; ++r)
            finite = std::isfinite(profile.Value(c, r));
    if (finite) {
        QByteArray text = profile.ToText();
        QBuffer again(&text);
        again.open(QIODevice::ReadOnly);
        TBathyProfile copy;
        FUZZ_CHECK(copy.Read(again, QStringLiteral("again.BP3"), &error));
        FUZZ_CHECK(copy.Top() == profile.Top());
    }
    return 0;
}
