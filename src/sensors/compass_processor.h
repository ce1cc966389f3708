#pragma once

// Reads ship and vehicle compass and attitude lines into a compass record: a letter-tagged form
// ("$C..R..P..*cs", "H..R..P..", "P..R.."), NMEA HDG/HDT/HDM/TRO/TRH, and the hex records of
// the MiniAttSen attitude sensor once its calibration is loaded. A value sent empty is no value:
// its bit stays clear and the record keeps its last number; an NMEA sentence whose checksum is
// there and wrong brings nothing.

#include "core/date_time.h"
#include "sensors/mini_att_sen_processor.h"
#include "sensors/sensor_records.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class TCompassProcessor
{
public:
    static constexpr double DepthSmoothing = 0.1;
    static constexpr double TrhGravity = 9.80665;

    TCompassProcessor();
    ~TCompassProcessor();

    void ProcessSentence(const QString& Sentence, TDateTime Time);
    // The same over raw line bytes (a NUL ends the line).
    void ProcessSentence(const uint8_t* Data, size_t Len, TDateTime Time);
    bool HasData() const { return Rec.Flags != 0; }

    // Creates the sensor on first use; a relative name is looked for in the data folder.
    bool LoadMiniAttCalibration(const QString& FileName);
    TMiniAttSenProcessor* MiniAttSen() const { return miniAtt.get(); }
    const TMiniAttRawHexDatRec& LastMiniAttLine() const { return lastMiniAtt; }

    double MiniAttDepth() const;
    bool HasMiniAttDepth() const;
    void ZeroMiniAttDepth(bool Apply);
    double GetMiniAttDepthOffset() const;
    void SetMiniAttDepthOffset(double Value);

    TCompassRec Rec;

private:
    bool letterTagged(const QString& S, bool NeedComplete, bool Dollar);
    void nmea(const QString& S);
    void miniAttLine(const QString& S, TDateTime Time);

    std::unique_ptr<TMiniAttSenProcessor> miniAtt;
    TMiniAttRawHexDatRec lastMiniAtt;
};
