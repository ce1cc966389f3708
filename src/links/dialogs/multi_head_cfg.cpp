/*
 * Moves a multi-head unit's sub-head table and Show Info flag, and for subtype 24 its comms
 * fields, between the user block and TMultiHeadCfg. The eight entries take three bytes each from
 * byte 47, so entry 7 sits at 68..70. Show Info follows at 71, the aux rate at 72..73 and the
 * comms mode at 74.
 */
#include "links/dialogs/multi_head_cfg.h"

#include "core/byte_order.h"

namespace {

// AuxRate is a little-endian 16-bit word covering bytes 72 and 73.
constexpr int MhShowInfoAt = 71, MhAuxRateAt = 72;

} // namespace

void TMultiHeadCfg::Load(const TUserCfg& Cfg)
{
    Subtype = Cfg.GenericSubtype();
    for (int i = 0; i < Entries; ++i) {
        const uint8_t* p = Cfg.Bytes.data() + EntryAt(i);
        // Class and node are raw bytes; any non-zero third byte counts as enabled.
        Heads[i] = {p[0], p[1], p[2] != 0};
    }
    ShowInfo = Cfg.Bytes[MhShowInfoAt] != 0;
    // These bytes are read for every subtype, though Store writes them only for subtype 24.
    AuxRate = LE::get16(Cfg.Bytes.data() + MhAuxRateAt);
    CommsMode = Cfg.Bytes[TMultiHeadCfg::CommsModeAt];
}

void TMultiHeadCfg::Store(TUserCfg& Cfg) const
{
    for (int i = 0; i < Entries; ++i) {
        uint8_t* p = Cfg.Bytes.data() + EntryAt(i);
        p[0] = Heads[i].Class;
        p[1] = Heads[i].Node;
        p[2] = Heads[i].Enabled ? 1 : 0;
    }
    Cfg.Bytes[MhShowInfoAt] = ShowInfo ? 1 : 0;
    // The other subtypes keep their own meaning in these bytes.
    if (Cfg.GenericSubtype() == CommsSubtype) {
        LE::put16(Cfg.Bytes.data() + MhAuxRateAt, AuxRate);
        // A mode outside the list is written as 255, so a stored 7 becomes 255.
        Cfg.Bytes[TMultiHeadCfg::CommsModeAt] = CommsModeIndex();
    }
}

const QStringList& TMultiHeadCfg::ClassNames()
{
    static const QStringList names = {QStringLiteral("Null"), QStringLiteral("Sonar"), QStringLiteral("Doppler"),
                                      QStringLiteral("Transponder"), QStringLiteral("Echosounder")};
    return names;
}

const QStringList& TMultiHeadCfg::CommsModeNames()
{
    static const QStringList names = {QStringLiteral("RS232"), QStringLiteral("RS485"), QStringLiteral("ARCNET")};
    return names;
}

uint8_t TMultiHeadCfg::ClassIndex(const QString& Text)
{
    const qsizetype i = ClassNames().indexOf(Text);
    // Text that matches no class name maps to 0, "Null".
    return i < 0 ? 0 : uint8_t(i);
}

QString TMultiHeadCfg::ClassText(int Index)
{
    return Index >= 0 && Index < ClassNames().size() ? ClassNames().at(Index) : QString();
}
