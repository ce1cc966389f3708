// Calibration files of the sensors, brought with the instrument or edited by hand: the CTD
// probe's coefficient text and the attitude sensor's calibration block. What they load must
// still give numbers for the lines that use them.
//
// Input: one byte choosing the file (bit 0: the attitude sensor's), then its contents.

#include "sensors/aux_processor.h"
#include "sensors/compass_processor.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const bool attitude = in.u8() & 1;
    const QString name = Fuzz::MemoryFile(in.rest());
    if (attitude) {
        TCompassProcessor compass;
        if (!compass.LoadMiniAttCalibration(name))
            return 0;
        for (const char* line : {"$AS00000000E80364000000000000000000000000000000001400\r\n",
                                 "$ASFFFF7FFF0080E803640000FFFF00000000000000000000001400\r\n"}) {
            compass.ProcessSentence(reinterpret_cast<const uint8_t*>(line), std::strlen(line), 45000.5);
            const TCompassRec& c = compass.Rec;
            FUZZ_CHECK(std::isfinite(c.Heading) && std::isfinite(c.Roll) && std::isfinite(c.Pitch));
            FUZZ_CHECK(std::isfinite(compass.MiniAttDepth()));
        }
    } else {
        TAuxProcessor aux;
        if (!aux.CTD().LoadCoefficients(name))
            return 0;
        for (const char* line : {"$CTSTA,0,011000,15000,42914,0,0,0,0,0,0,0\r\n", "CTA,X,12.5@7\r\n"}) {
            aux.ParseSentence(reinterpret_cast<const uint8_t*>(line), std::strlen(line));
            const TAuxCTDProcessor& ctd = aux.CTD();
            FUZZ_CHECK(std::isfinite(ctd.SeaPressure) && std::isfinite(ctd.Salinity) &&
                       std::isfinite(ctd.SoundVelocity) && std::isfinite(ctd.Density) && std::isfinite(ctd.Depth));
        }
    }
    return 0;
}
