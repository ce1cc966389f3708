#pragma once

// The fixed results of the serial sensor processors (aux, GPS, compass and attitude, pipe
// tracker). The global values keep a copy of each; sidebar and sensor windows read them there.
// These are in-memory records: a record that travels on a wire has its own codec beside its
// processor.

#include "core/date_time.h"

#include <QString>

#include <cstdint>

// One aux line: up to four values, each with its valid flag and its bit in Flags.
struct TAuxDataRec {
    static constexpr uint8_t AltitudeBit = 0x01, HeadingBit = 0x02, PressureBit = 0x04, TurnsBit = 0x08;

    QString Text;              // the whole line as received
    double Altitude = 0;       // metres
    bool AltitudeValid = false;
    double Heading = 0;        // degrees
    bool HeadingValid = false;
    double Pressure = 0;       // psi, absolute
    bool PressureValid = false;
    double Turns = 0;
    bool TurnsValid = false;
    uint8_t Flags = 0;         // values taken from the last line
};

// One NMEA sentence. Source numbers are the codes of the "LatLonMsg" .. "SetTimeMsg" settings.
struct TGPSRec {
    static constexpr uint8_t LatitudeBit = 0x01, LongitudeBit = 0x02, CourseBit = 0x04, SpeedBit = 0x08,
                             HeadingBit = 0x10, TimeBit = 0x20, HeightBit = 0x40;
    static constexpr uint8_t PosGLL = 1, PosRMC = 2, PosGGA = 3;
    static constexpr uint8_t CourseRMC = 1, CourseVTG = 2;
    static constexpr uint8_t HeadingHDT = 1;
    static constexpr uint8_t TimeGLL = 1, TimeRMC = 2, TimeGGA = 3, TimeZDA = 4;

    uint8_t PosSource = 0;
    uint8_t CourseSource = 0;
    uint8_t HeadingSource = 0;
    uint8_t TimeSource = 0;
    double Latitude = 0;       // degrees, south negative
    double Longitude = 0;      // degrees, west negative
    double Height = 0;         // metres
    double Course = 0;         // degrees over ground
    double Speed = 0;          // knots over ground
    double Heading = 0;        // degrees true
    TDateTime Time = 0;        // UTC
    uint8_t Flags = 0;
};

// One compass or attitude sensor line.
struct TCompassRec {
    static constexpr uint8_t HeadingBit = 0x01, RollBit = 0x02, PitchBit = 0x04, TemperatureBit = 0x08,
                             MagBit = 0x10, TrhThirdBit = 0x20;

    double Heading = 0;        // degrees
    double Roll = 0;
    double Pitch = 0;
    double TrhThird = 0;
    uint8_t Flags = 0;
    double MagX = 0;
    double MagY = 0;
    double MagZ = 0;
    double Temperature = 0;
    int32_t Error = 0;
};

// One pipe tracker line, in metres.
struct TPipetrackerRec {
    static constexpr uint8_t LateralBit = 0x01, VerticalBit = 0x02, AltitudeBit = 0x04, BurialBit = 0x08;

    uint8_t Flags = 0;
    double Lateral = 0;
    double Vertical = 0;
    double Altitude = 0;
    double Burial = 0;
};
