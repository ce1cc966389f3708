/*
 * Converts float edits to whole or float32 values, formats floats as shortest round-trip text, and
 * moves the bathymetric fields between structs and the user configuration block. Load reads only
 * the editable fields. Store writes them with fixed words, zeroed spare bytes and the TH−TL and
 * CH−CL spans derived from Ct, all little-endian. The V4 layout keeps Dq as float32 four bytes
 * apart, V3 as float64 eight bytes apart, which moves every later offset.
 */
#include "links/dialogs/bathy_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace BathyCfg {

// Index i names Dq[i] and Ct[i].
const std::array<const char*, DqCount> DqNames = {"U0", "Y1", "Y2", "Y3", "C1", "C2", "C3",
                                                  "D1", "D2", "T1", "T2", "T3", "T4", "T5"};
const std::array<const char*, CtCount> CtNames = {"TL", "TH", "CL", "CH", "K"};

std::optional<uint32_t> WholeU32(double V)
{
    if (!std::isfinite(V))
        return std::nullopt;
    const double r = std::nearbyint(V);   // the range test before any integer conversion
    // Example: 4294967295.4 passes, 4294967295.6 rounds to 2^32 and is refused, and -0.4 rounds to
    // -0, which passes and becomes 0.
    if (r < 0 || r > double(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    return uint32_t(CfgFields::Round(V));
}

std::optional<int32_t> WholeI32(double V)
{
    if (!std::isfinite(V))
        return std::nullopt;
    const double r = std::nearbyint(V);
    // Same test against the int32 range; e.g. -2147483648.5 rounds half to even to -2147483648 and
    // passes.
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(CfgFields::Round(V));
}

bool FitsFloat32(double V)
{
    // Below 2^128 - 2^103 a value rounds to at most the largest float; from there on to infinity.
    return std::isfinite(V) && std::fabs(V) < std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
}

QString FloatText(double V, bool Single)
{
    const QLocale c = QLocale::c();
    // -0 compares equal to 0, so signbit tells them apart.
    if (V == 0 && std::signbit(V))
        return QStringLiteral("-0");   // the locale's text drops the sign
    // Doubles, infinities and NaN take Qt's shortest round-trip form.
    if (!Single || !std::isfinite(V))
        return c.toString(V, 'g', QLocale::FloatingPointShortest);
    const float f = float(V);
    // The first digit count that reads back to the same float wins; e.g. float(0.1) returns "0.1"
    // at one digit. Nine digits always read back a float, hence the fallback.
    for (int digits = 1; digits < 9; ++digits) {
        const QString s = c.toString(double(f), 'g', digits);
        if (float(c.toDouble(s)) == f)
            return s;
    }
    return c.toString(double(f), 'g', 9);
}

} // namespace BathyCfg

namespace {

void bathyPutZeros(uint8_t* p, int Count)
{
    std::fill_n(p, Count, uint8_t(0));
}

} // namespace

void TBathyV4Cfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    DqSerNo = LE::get32(b + 46);
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        Dq[size_t(i)] = LE::getF32(b + 50 + 4 * i);
    CtSerNo = LE::get32(b + 110);
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        Ct[size_t(i)] = LE::getF64(b + 114 + 8 * i);
    StandAlone = b[190] != 0;
    DqTempN = LE::get32(b + 192);
    DqPressN = LE::get32(b + 196);
    Density = LE::getF32(b + 206);
    AtmosPress = LE::get32(b + 210);
    AltOffset = LE::getI32(b + 214);
    DqOffset = LE::getI32(b + 218);
    ComputeSal = b[222] != 0;
    ComputeVos = b[224] != 0;
    OutputFormat = b[226];
    Slot = b[228];
}

void TBathyV4Cfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    LE::put32(b + 46, DqSerNo);
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        LE::putF32(b + 50 + 4 * i, float(Dq[size_t(i)]));
    LE::put32(b + 106, FixedCount);
    LE::put32(b + 110, CtSerNo);
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        LE::putF64(b + 114 + 8 * i, Ct[size_t(i)]);
    // Spans are derived from Ct on each store; e.g. TL 2 and TH 32 store a TSpan of 30.
    LE::putF64(b + 154, TSpan());
    LE::putF64(b + 162, CSpan());
    LE::put32(b + 170, 0);
    LE::putF32(b + 174, FixedScale);
    bathyPutZeros(b + 178, 12);
    b[190] = StandAlone;
    b[191] = 0;
    LE::put32(b + 192, DqTempN);
    LE::put32(b + 196, DqPressN);
    bathyPutZeros(b + 200, 4);
    LE::putF32(b + 206, float(Density));
    LE::put32(b + 210, AtmosPress);
    LE::put32(b + 214, uint32_t(AltOffset));
    LE::put32(b + 218, uint32_t(DqOffset));
    b[222] = ComputeSal;
    b[223] = 0;
    b[224] = ComputeVos;
    b[225] = 0;
    b[226] = OutputFormat;
    b[228] = Slot;
}

void TBathyV3Cfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    DqSerNo = LE::get32(b + 46);
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        Dq[size_t(i)] = LE::getF64(b + 50 + 8 * i);
    CtSerNo = LE::get32(b + 170);
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        Ct[size_t(i)] = LE::getF64(b + 174 + 8 * i);
}

void TBathyV3Cfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    LE::put32(b + 46, DqSerNo);
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        LE::putF64(b + 50 + 8 * i, Dq[size_t(i)]);
    // Spare words between and after the coefficients are zeroed; 238-249 closes the written range.
    bathyPutZeros(b + 162, 4);
    LE::putF32(b + 166, FixedFactor);
    LE::put32(b + 170, CtSerNo);
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        LE::putF64(b + 174 + 8 * i, Ct[size_t(i)]);
    LE::putF64(b + 214, TSpan());
    LE::putF64(b + 222, CSpan());
    bathyPutZeros(b + 230, 4);
    LE::putF32(b + 234, FixedScale);
    bathyPutZeros(b + 238, 12);
}
