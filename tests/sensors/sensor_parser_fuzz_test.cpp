// Seeded, bounded runs of mutated instrument lines and sensor messages through the sensor
// parsers. Each input sits in a buffer of exactly its own size, so the sanitizers catch any
// read past it; every value a parser reports must be a number.

#include "core/con_exchange.h"
#include "sensors/aux_processor.h"
#include "sensors/barometer_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/compass_rec_codec.h"
#include "sensors/con_generic.h"
#include "sensors/gps_processor.h"
#include "sensors/pipetracker_processor.h"
#include "support/data_folder_fixture.h"
#include "support/fuzz_inputs.h"
#include "support/sensor_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

using namespace TestSupport;

namespace {

Bytes line(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

std::vector<Bytes> sensorLines()
{
    std::vector<Bytes> seeds;
    for (std::string_view s : {
             "$GPGLL,5030.5000,N,00012.0000,W,120101.00,A*15\r\n",
             "$GPRMC,235959.99,A,5030.5,N,00012.0,W,3.5,271.0,100324,,*26\r\n",
             "$GPGGA,120101,5030.5,N,00012.0,W,1,08,0.9,45.5,M,47.0,M,,*65",
             "$GPZDA,120101.00,10,03,2024,00,00*63",
             "$GPVTG,271.0,T,,M,3.5,N,6.5,K",
             "$HEHDT,123.4,T",
             "$C123.4R-1.5P2.5T21.0X1Y2Z3E4*7F",
             "$HCHDG,350.0,2.0,W,15.0,E*60",
             "$PHTRO,1.5,P,2.5,B",
             "$PHTRH,1.5,M,2.5,T,0.5,O",
             "H1234*",
             "P12R345",
             "$AS00000000E80364000000000000000000000000000000001400\r\n",
             "12.5M",
             "*0001014.52",
             "*000114.52BAR",
             "L0012346",
             "$SDDBT,40.2,f,12.3,M,6.7,F",
             "$CTSTA,0,011000,15000,42914,0,0,0,0,0,0,0",
             "$XXYSI,1,12.5,20,14.5037681,6,44.1,12,35,22,9,32,1025.5",
             "CTA,X,12.5@7",
             "1013.2 MBAR",
             "HPA1013.2",
             ":T 012300451000abcd",
             ":S 0012300045010000000",
             "                                    -1.25    0.50    0.125      3.750",
         })
        seeds.push_back(line(s));
    return seeds;
}

} // namespace

TEST(ParserFuzz, SensorLines)
{
    TDataFolderFixture data;
    data.write("Dorvat.txt", "probe\n0\n0.01\n0\n0\n0.001\n0\n0\n0\n0.001\n");
    data.write("sensor.cal", MiniAttCalibration());
    TAuxProcessor aux;
    ASSERT_TRUE(aux.CTD().CoefficientsLoaded);
    TGPSProcessor gps;
    TCompassProcessor compass;
    ASSERT_TRUE(compass.LoadMiniAttCalibration("sensor.cal"));
    TBarometerProcessor baro;
    TPipetrackerProcessor ptrk;

    const std::vector<Bytes> seeds = sensorLines();
    Inputs inputs(0x5E4501);
    TDateTime t = 45000;
    for (int i = 0; i < 100000; ++i) {
        const Exact in(inputs.nextLine(seeds));
        gps.ProcessSentence(in.p.get(), in.n);
        compass.ProcessSentence(in.p.get(), in.n, t += 0.1 / 86400);
        baro.ProcessSentence(in.p.get(), in.n);
        ptrk.ProcessSentence(in.p.get(), in.n);
        aux.ParseSentence(in.p.get(), in.n);

        const TGPSRec& g = gps.Rec;
        ASSERT_TRUE(AllFinite({g.Latitude, g.Longitude, g.Height, g.Course, g.Speed, g.Heading, g.Time}));
        const TCompassRec& c = compass.Rec;
        ASSERT_TRUE(AllFinite({c.Heading, c.Roll, c.Pitch, c.TrhThird, c.MagX, c.MagY, c.MagZ, c.Temperature}));
        ASSERT_TRUE(AllFinite({baro.Pressure, ptrk.Rec.Lateral, ptrk.Rec.Vertical, ptrk.Rec.Altitude, ptrk.Rec.Burial}));
        const TAuxDataRec& a = aux.Rec;
        ASSERT_TRUE(AllFinite({a.Altitude, a.Heading, a.Pressure, a.Turns}));
        const TAuxCTDProcessor& ctd = aux.CTD();
        ASSERT_TRUE(AllFinite({ctd.SeaPressure, ctd.Salinity, ctd.SoundVelocity, ctd.Density, ctd.MeanDensity}));
    }
}

TEST(ParserFuzz, SensorMessages)
{
    TConExchange ex;
    ex.AllowRemoteConnects = false;
    TConGeneric node;
    node.SetConnection(&ex);
    node.SetNode(NodeAux);
    int events = 0;
    node.OnAux = [&](TConGeneric*, const QString&) { ++events; };
    node.OnGenericWrite = [&](TConGeneric*, const uint8_t* d, uint16_t len, uint16_t) {
        volatile uint8_t sum = 0;
        for (uint16_t k = 0; k < len; ++k)   // every byte offered must be readable
            sum = uint8_t(sum + d[k]);
        ++events;
    };
    node.SetActive(true);
    TAuxProcessor aux;

    std::vector<Bytes> seeds;
    for (uint8_t type : {uint8_t(mtAuxData), uint8_t(mtGenericData)}) {
        TConMsg m(uint16_t(type == mtAuxData ? 17 + 5 : 19 + 5));
        m.setMsgType(type);
        m.setSeq(SeqSingle);
        m.setU16(15, 5);
        m.setBytes(type == mtAuxData ? 17 : 19, "12.5M", 5);
        seeds.emplace_back(m.data(), m.data() + m.Length());
    }
    TCompassRec rec;
    rec.Heading = 12;
    rec.Flags = 7;
    const auto recBytes = CompassRecBytes(rec);
    seeds.emplace_back(recBytes.begin(), recBytes.end());

    Inputs inputs(0x5E4502);
    for (int i = 0; i < 100000; ++i) {
        const Exact in(inputs.next(seeds));
        node.Write(TConMsgView(in.p.get(), in.n));
        QString text;
        ReadAuxText(TConMsgView(in.p.get(), in.n), text);
        aux.ProcessAux({in.p.get(), in.n}, 1.0);
        TCompassRec out;
        if (DecodeCompassRec(in.p.get(), in.n, out)) {
            ASSERT_TRUE(AllFinite({out.Heading, out.Roll, out.Pitch, out.MagX, out.Temperature}));
        }
    }
    EXPECT_GT(events, 0);
}
