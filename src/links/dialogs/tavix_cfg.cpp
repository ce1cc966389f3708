/*
 * Describes the nineteen float64 values by a table giving each one's offset, edit name, caption,
 * range and shown decimals, and moves Values to and from the block at those offsets. Load and
 * Store walk the table by index, so Values[i] always belongs to Fields[i]. Neither bounds a value;
 * Bounded is the separate step the dialog applies to values it shows or takes.
 */
#include "links/dialogs/tavix_cfg.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>

// The offsets step by 8 from First, so entry i sits at 46 + 8i. The last, 190, ends at byte 197,
// which is Last; the number of entries must equal Count.
const std::array<TTavixCfg::TField, TTavixCfg::Count> TTavixCfg::Fields = {{
    {46, "sePsiScale", "Volt To Psi", 0, 1000, -1},
    {54, "sePsiOffset", "Zero Psi Volts", 0, 1, -1},
    {62, "seRollOffset", "Roll Offset", 0, 100, -1},
    {70, "sePitchOffset", "Pitch Offset", 0, 100, -1},
    {78, "seHeadingOffset", "Heading Offset", 0, 100, -1},
    {86, "seCO2Vref", "CO2 Vref", 0, 10, 3},
    {94, "sePTVref", "P/T Vref", 0, 10, 3},
    {102, "seCPVref", "CP Vref", 0, 10, 3},
    {110, "seCPGain", "CP Gain", 0, 10, 3},
    {118, "seTGain", "T Gain", 0, 50, 3},
    {126, "seTZero", "T Zero", -10, 10, 3},
    {134, "seScaleV550", "Scale V550", 0, 100, -1},
    {142, "seScaleV551", "Scale V551", 0, 100, -1},
    {150, "seScaleV552", "Scale V552", 0, 100, -1},
    {158, "seScaleV553", "Scale V553", 0, 100, -1},
    {166, "seOffsetV550", "Offset V550", 0, 100, -1},
    {174, "seOffsetV551", "Offset V551", 0, 100, -1},
    {182, "seOffsetV552", "Offset V552", 0, 100, -1},
    {190, "seOffsetV553", "Offset V553", 0, 100, -1},
}};

void TTavixCfg::Load(const TUserCfg& Cfg)
{
    for (int i = 0; i < Count; ++i)
        Values[size_t(i)] = LE::getF64(Cfg.Bytes.data() + Fields[size_t(i)].At);
}

void TTavixCfg::Store(TUserCfg& Cfg) const
{
    for (int i = 0; i < Count; ++i)
        LE::putF64(Cfg.Bytes.data() + Fields[size_t(i)].At, Values[size_t(i)]);
}

double TTavixCfg::Bounded(const TField& Field, double Value)
{
    // NaN fails every comparison, so clamp cannot place it; it maps to the lower bound. For
    // example, a NaN "T Zero" becomes -10, and 12 becomes 10.
    if (std::isnan(Value))
        return Field.Lo;
    return std::clamp(Value, Field.Lo, Field.Hi);
}
