#pragma once

// The bathymetric heads' fields of the user configuration: the Digiquartz pressure sensor's and
// the CT probe's serial numbers and calibration coefficients, and on the V4 head (type 4) the
// stand-alone output settings. The V4 block keeps the Digiquartz coefficients as float32, the
// V3 block (type 2) as float64. Every store also writes the CT differences and the fixed words
// the head's firmware expects. Widget free.

#include "core/head_records.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace BathyCfg {

constexpr int DqCount = 14, CtCount = 5;
// Coefficient names in block order: U0, Y1, Y2, Y3, C1, C2, C3, D1, D2, T1 .. T5; TL, TH, CL, CH, K.
extern const std::array<const char*, DqCount> DqNames;
extern const std::array<const char*, CtCount> CtNames;
enum TCt { ctTL, ctTH, ctCL, ctCH, ctK };

// Whole numbers from a float edit: rounded half to even; none when the result does not fit.
std::optional<uint32_t> WholeU32(double V);
std::optional<int32_t> WholeI32(double V);
// A finite value that float32 holds without overflowing.
bool FitsFloat32(double V);

// Shortest text that reads back to the same value (float32 values when Single), C locale.
QString FloatText(double V, bool Single);

} // namespace BathyCfg

// The coefficients both heads hold (each in its own layout).
struct TBathyCoefficients {
    uint32_t DqSerNo = 0;
    std::array<double, BathyCfg::DqCount> Dq{};
    uint32_t CtSerNo = 0;
    std::array<double, BathyCfg::CtCount> Ct{};

    double TSpan() const { return Ct[BathyCfg::ctTH] - Ct[BathyCfg::ctTL]; }
    double CSpan() const { return Ct[BathyCfg::ctCH] - Ct[BathyCfg::ctCL]; }
};

// Head type 4.
struct TBathyV4Cfg : TBathyCoefficients {
    static constexpr uint32_t FixedCount = 10000000;   // 106-109
    static constexpr float FixedScale = 0.828125f;     // 174-177

    bool StandAlone = false;     // 190
    uint32_t DqTempN = 0;        // 192-195
    uint32_t DqPressN = 0;       // 196-199
    double Density = 0;          // 206-209, float32
    uint32_t AtmosPress = 0;     // 210-213
    int32_t AltOffset = 0;       // 214-217
    int32_t DqOffset = 0;        // 218-221
    bool ComputeSal = false;     // 222
    bool ComputeVos = false;     // 224
    uint8_t OutputFormat = 0;    // 226
    uint8_t Slot = 0;            // 228

    void Load(const TUserCfg& Cfg);
    // Writes 46-203, 206-226 and 228; 204-205 and 227 stay as they are.
    void Store(TUserCfg& Cfg) const;
};

// Head type 2.
struct TBathyV3Cfg : TBathyCoefficients {
    static constexpr float FixedFactor = 14.192093f;   // 166-169
    static constexpr float FixedScale = 0.828125f;     // 234-237

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;   // writes 46-249
};
