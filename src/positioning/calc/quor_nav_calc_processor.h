#pragma once

// TQUORNAVCalcProcessor: one USBL fix to positions on the chart, in the grid of the job's
// projection. From the GPS antenna position, the lever arms and the ship's attitude it places the
// ship's reference point and the transducer; from the fix's local position it places the target,
// raw and smoothed by the filter of its transponder ID (sixteen, IDs 0..15), with a 10 % gate of
// the smoothed position against the slant range; it gives the target across and along the
// ship's head, and the latitude and longitude of each grid position.
//
// The owner feeds it (job settings, GPS positions, compass records, each navigation record) and
// reads the results from its fields. A fix whose filter cannot solve gives the raw position and
// starts that transponder's track again there; an ID without a filter gives the raw position.
// Main thread only.

#include "core/con_msg.h"
#include "links/usbl_nav_rec.h"
#include "positioning/filter/nav_filt_lsq_processor.h"
#include "positioning/node/quor_nav_calc.h"
#include "positioning/records/nav_records.h"
#include "sensors/mercator.h"
#include "sensors/sensor_records.h"

#include <array>
#include <cstdint>

struct TNavCompassCorrection
{
    double Roll = 0, Pitch = 0, Heading = 0;
};

class TQUORNAVCalcProcessor : public TQuorNavCalc
{
public:
    static constexpr int FilterCount = 16;
    static constexpr double MaxShipMove = 20.0;   // m between fixes; a longer jump is no move
    static constexpr double RangeGate = 0.1;      // of the slant range

    // Projection modes: none yet, the series on the job's ellipsoid (1: projection not asked
    // for, 2: UTM, 3: the national grid's own constants), 4: the national grid with its datum.
    enum TProjMode : uint8_t { pmNone = 0, pmSeries = 1, pmUtm = 2, pmNationalSeries = 3, pmNationalGrid = 4 };

    TQUORNAVCalcProcessor();

    // Sets up one filter: observations X, Y, Z and range (sigmas 1, 1, 1, 0.1) from the
    // transducer, states position and velocity (sigmas 100 and 1), acceleration noise 0.25, a
    // step of 0.999 s, a start at the origin.
    static void InitFilter(TNavFiltLSQProcessor& F);
    // True when the filtered position's length is within 10 % of the slant range (10 % passes).
    static bool WithinRangeGate(double Length, double SlantRange);

    std::array<TNavFiltLSQProcessor, FilterCount> Filters;
    uint8_t Ellipsoid = 0;    // table index; set by the owner from the job
    uint8_t VertDatum = 0;    // the national grid's datum; likewise
    TNAVCoord ShipCoord;
    TNAVCoord PrevShipCoord;  // ShipCoord at the end of the previous fix
    TCompassRec ShipCompass;  // the last record, corrected
    TNavCompassCorrection CompassCorrection;
    TCompassRec SubCompass;
    TNAVCoord RawRelCoord, FiltRelCoord;   // target from the transducer
    TNAVGridAtt ShipMove;                  // since the previous fix
    TUSBLNavRec FixRec;
    TNAVGridAtt TargetRel;

    // Inherited: InputRec, ObsSigma, AntennaOffset, TransducerOffset, AntennaCoord,
    // TransducerCoord, RawTargetCoord, FiltTargetCoord, RawShipRelCoord, FiltShipRelCoord;
    // StoreNavMessage.

    void GetShipCoord(TNAVCoord& C) const { C = ShipCoord; }
    void SetShipCoord(const TNAVCoord& C) { ShipCoord = C; }
    void SetShipCompass(const TCompassRec& Rec);
    void SetSubCompass(const TCompassRec& Rec) { SubCompass = Rec; }
    void SetAntennaPos(const TLatLonRec& P);
    void SetShipTime(TDateTime T) { ShipCoord.Time = T; }
    void SetCompassCorrection(double Roll, double Pitch, double Heading);
    double GetHeading() const { return ShipCompass.Heading; }
    void SetHeading(double H);
    void SetTransducerOffset(const TNAVGridAtt& Offset) { TransducerOffset = Offset; }

    bool LLtoEN() const { return llToEN; }
    bool IsUTM() const { return isUTM; }
    uint8_t ProjMode() const { return projMode; }
    void SetLLtoEN(bool B);
    void SetIsUTM(bool B);
    void UpdateProjMode();

    // By the projection mode; mode 0 converts nothing. The height passes through either way.
    void LatLonToGrid(TGridPosRec& Grid, const TLatLonRec& Pos) const;
    void GridToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid) const;

    void UpdateFix(const TUSBLNavRec& Rec) override;

private:
    void filterFix();
    void calcShipRelative(TNAVCoord& Out, const TNAVCoord& Rel, const TNAVCoord& Target) const;

    bool llToEN = false;
    bool isUTM = false;
    uint8_t projMode = pmNone;
};
