/*
 * Reads and writes the two attitude configurations at fixed byte offsets of the board-user block.
 * Load copies little-endian fields from Cfg.Bytes into the struct, and Store writes them back at
 * the same offsets, so each pair stays in step only through the offset table below. Neither one
 * checks the block's length. The rest of the file supplies the format names, the calibration
 * grid's sensor groups and the scale text.
 */
#include "links/dialogs/attitude_cfg.h"

#include "core/byte_order.h"

#include <QLocale>

namespace {

// The two groups are separate layouts of the same block, one per head, so their offsets may
// coincide (48 and 50 appear in both). The per-channel arrays sit back to back: 12 int16 Min
// values from 62 end at 86, where Max starts. Max ends at 110. The 12 floats of Scale end at 158,
// the 12 TCorr bytes end at 170, and the four compass words end at 178, which is LoadLength.
enum : int {
    attUpdateRateAt = 46,
    attPassThroughAt = 48,
    attAllowBroadcastAt = 50,

    attsV4ModeAt = 47,
    attsForceDefaultsAt = 48,
    attsAutoRunAt = 49,
    attsInvertedAt = 50,
    attsOpFormatAt = 51,
    attsSerialAt = 52,
    attsIntervalAt = 58,
    attsMinAt = 62,
    attsMaxAt = 86,
    attsScaleAt = 110,
    attsTCorrAt = 158,
    attsCompassAt = 170,   // Xmin, Ymin, Xmax, Ymax
};

} // namespace

void TAttitudeCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    UpdateRate = LE::get16(b + attUpdateRateAt);
    PassThrough = b[attPassThroughAt] != 0;
    AllowBroadcast = b[attAllowBroadcastAt] != 0;
}

void TAttitudeCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    LE::put16(b + attUpdateRateAt, UpdateRate);
    b[attPassThroughAt] = PassThrough ? 1 : 0;
    b[attAllowBroadcastAt] = AllowBroadcast ? 1 : 0;
}

void TAttSensCfg::Load(const TUserCfg& Cfg)
{
    // The block must hold at least 178 bytes, and any nonzero flag byte reads as true.
    const uint8_t* b = Cfg.Bytes.data();
    V4Mode = b[attsV4ModeAt] != 0;
    ForceDefaults = b[attsForceDefaultsAt] != 0;
    AutoRun = b[attsAutoRunAt] != 0;
    Inverted = b[attsInvertedAt] != 0;
    OpFormat = b[attsOpFormatAt];
    SerialNumber = LE::get32(b + attsSerialAt);
    IntervalTime = LE::get16(b + attsIntervalAt);
    for (int i = 0; i < Channels; ++i) {
        const size_t k = size_t(i);
        Min[k] = LE::getI16(b + attsMinAt + 2 * i);
        Max[k] = LE::getI16(b + attsMaxAt + 2 * i);
        Scale[k] = LE::getF32(b + attsScaleAt + 4 * i);
        TCorr[k] = b[attsTCorrAt + i];
    }
    CompassXmin = LE::getI16(b + attsCompassAt);
    CompassYmin = LE::getI16(b + attsCompassAt + 2);
    CompassXmax = LE::getI16(b + attsCompassAt + 4);
    CompassYmax = LE::getI16(b + attsCompassAt + 6);
}

void TAttSensCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    b[attsV4ModeAt] = V4Mode ? 1 : 0;
    b[attsForceDefaultsAt] = ForceDefaults ? 1 : 0;
    b[attsAutoRunAt] = AutoRun ? 1 : 0;
    b[attsInvertedAt] = Inverted ? 1 : 0;
    b[attsOpFormatAt] = OpFormat;
    LE::put32(b + attsSerialAt, SerialNumber);
    LE::put16(b + attsIntervalAt, IntervalTime);
    for (int i = 0; i < Channels; ++i) {
        const size_t k = size_t(i);
        // The cast keeps the two's-complement bits, so -5 is stored as 0xFFFB and getI16 reads it
        // back as -5.
        LE::put16(b + attsMinAt + 2 * i, uint16_t(Min[k]));
        LE::put16(b + attsMaxAt + 2 * i, uint16_t(Max[k]));
        LE::putF32(b + attsScaleAt + 4 * i, Scale[k]);
        b[attsTCorrAt + i] = TCorr[k];
    }
    LE::put16(b + attsCompassAt, uint16_t(CompassXmin));
    LE::put16(b + attsCompassAt + 2, uint16_t(CompassYmin));
    LE::put16(b + attsCompassAt + 4, uint16_t(CompassXmax));
    LE::put16(b + attsCompassAt + 6, uint16_t(CompassYmax));
}

QStringList TAttSensCfg::OpFormats()
{
    return {QStringLiteral("Debug"),  QStringLiteral("Tcm2"),    QStringLiteral("Nmea"),   QStringLiteral("RawHex"),
            QStringLiteral("RawCSV"), QStringLiteral("CalcHex"), QStringLiteral("CalcCSV")};
}

const std::array<TAttSensCfg::TGroup, 5>& TAttSensCfg::Groups()
{
    static const QStringList xyz = {QStringLiteral("X-Axis"), QStringLiteral("Y-Axis"), QStringLiteral("Z-Axis")};
    static const QStringList rows = {QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Scale"),
                                     QStringLiteral("T_Corr")};
    // Built once, on the first call. First counts channels: three axes each from 0, 3 and 6,
    // pressure at 9, and two temperatures at 10 and 11 cover all 12. The empty string leaves the
    // rate sensors' Max row without a heading.
    static const std::array<TGroup, 5> groups = {{
        {QStringLiteral("Gravity Sensors"), 0, xyz, rows, false},
        {QStringLiteral("Mag Sensors"), 3, xyz, rows, true},
        {QStringLiteral("Rate Sensors"), 6, xyz, {QStringLiteral("Offset"), QString(), QStringLiteral("Scale"), QStringLiteral("T_Corr")}, false},
        {QStringLiteral("Pressure Sensor"), 9, {QStringLiteral("Pressure")}, rows, false},
        {QStringLiteral("Tem. Sensor"), 10, {QStringLiteral("T_Ext"), QStringLiteral("T_Int")}, rows, false},
    }};
    return groups;
}

QString TAttSensCfg::FormatScale(float Scale)
{
    // The C locale keeps a '.' as the decimal point whatever the user's locale is, so 0.5 becomes
    // "0.5000000".
    return QLocale::c().toString(double(Scale), 'f', 7);
}
