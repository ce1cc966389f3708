// Text lines from serial instruments, as the console splits them at line ends: GPS, compass and
// attitude sensors, barometers, pipe trackers and the aux device's sensors (CTD included). Every
// line goes to every reader, in order, so one input can build up a reader's state; whatever a
// reader reports must be a number.

#include "sensors/aux_processor.h"
#include "sensors/barometer_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/gps_processor.h"
#include "sensors/pipetracker_processor.h"
#include "fuzz_support.h"
#include "support/data_folder_fixture.h"
#include "support/sensor_checks.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static TestSupport::TDataFolderFixture* folder = [] {
        auto* f = new TestSupport::TDataFolderFixture;
        f->write("Dorvat.txt", "probe\n0\n0.01\n0\n0\n0.001\n0\n0\n0\n0.001\n");
        f->write("sensor.cal", TestSupport::MiniAttCalibration());
        return f;
    }();
    (void)folder;

    TGPSProcessor gps([] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC); });
    TCompassProcessor compass;
    FUZZ_CHECK(compass.LoadMiniAttCalibration("sensor.cal"));
    TBarometerProcessor baro;
    TPipetrackerProcessor ptrk;
    TAuxProcessor aux;
    FUZZ_CHECK(aux.CTD().CoefficientsLoaded);

    TDateTime t = 45000;
    Fuzz::ForEachLine(data, size, [&](const uint8_t* text, size_t n) {
        // A copy of its own, so a read past the line's end is one past the allocation.
        const std::unique_ptr<uint8_t[]> line(new uint8_t[n]);
        std::memcpy(line.get(), text, n);

        gps.ProcessSentence(line.get(), n);
        compass.ProcessSentence(line.get(), n, t += 0.1 / 86400);
        baro.ProcessSentence(line.get(), n);
        ptrk.ProcessSentence(line.get(), n);
        aux.ParseSentence(line.get(), n);

        const TGPSRec& g = gps.Rec;
        FUZZ_CHECK(TestSupport::AllFinite({g.Latitude, g.Longitude, g.Height, g.Course, g.Speed, g.Heading, g.Time}));
        const TCompassRec& c = compass.Rec;
        FUZZ_CHECK(TestSupport::AllFinite({c.Heading, c.Roll, c.Pitch, c.TrhThird, c.MagX, c.MagY, c.MagZ, c.Temperature}));
        FUZZ_CHECK(TestSupport::AllFinite({baro.Pressure, ptrk.Rec.Lateral, ptrk.Rec.Vertical, ptrk.Rec.Altitude, ptrk.Rec.Burial}));
        FUZZ_CHECK(!baro.Valid || (baro.Pressure >= TBarometerProcessor::MinPressure &&
                                   baro.Pressure <= TBarometerProcessor::MaxPressure));
        const TAuxDataRec& a = aux.Rec;
        FUZZ_CHECK(TestSupport::AllFinite({a.Altitude, a.Heading, a.Pressure, a.Turns}));
        const TAuxCTDProcessor& ctd = aux.CTD();
        FUZZ_CHECK(TestSupport::AllFinite({ctd.SeaPressure, ctd.Salinity, ctd.SoundVelocity, ctd.Density, ctd.MeanDensity}));
    });
    return 0;
}
