#include "links/dialogs/dig_son_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"

#include <algorithm>
#include <initializer_list>

namespace DigSonCfg {

namespace {

constexpr int DigSonTxBytesAt = 29, DigSonTxBytesEnd = 37;   // transmit frequencies in a record

} // namespace

bool InSet(TSubtypeSet Set, uint8_t Subtype)
{
    switch (Set) {
    case ssSecondChannel: return CfgFields::SubtypeIn(Subtype, {1, 6, 25});
    case ssVoltage: return CfgFields::SubtypeIn(Subtype, {5, 6});
    case ssPhase: return CfgFields::SubtypeIn(Subtype, {5, 15});
    case ssNoHalfDuplex: return CfgFields::SubtypeIn(Subtype, {5, 6, 7});
    case ssCommsModes: return CfgFields::SubtypeIn(Subtype, {1, 2, 3, 10, 24, 25, 30});
    case ssArcnet: return CfgFields::SubtypeIn(Subtype, {1, 2, 24, 30});
    case ssAdcDualFilter: return Subtype == 1;
    case ssDriveChoice: return Subtype == 1;
    case ssPsbpOnly: return Subtype == 6;
    case ssCount: break;
    }
    return false;
}

bool PsbpMode(uint8_t Subtype, int TxDrive)
{
    return InSet(ssPsbpOnly, Subtype) || (InSet(ssDriveChoice, Subtype) && TxDrive == DrivePsbp);
}

std::pair<uint8_t, uint8_t> MacBlocks(bool DualFilter, uint8_t Stored1, uint8_t Stored2)
{
    if (DualFilter)
        return {Stored1, Stored2};
    // The sum of two bytes fits the filter's block count only up to 255.
    const auto sum = uint8_t(std::min(int(Stored1) + int(Stored2), 255));
    return {sum, sum};
}

THalfDuplex HalfDuplexRule(int CommsModeMain, bool Stored)
{
    const bool rs485 = CommsModeMain == CommsRs485;
    return {rs485 || Stored, !rs485};
}

const QStringList& VoltageItems()
{
    static const QStringList items = {"Off", "2V", "3V", "6V", "12V", "20V"};
    return items;
}

const QStringList& AdcGainItems()
{
    static const QStringList items = {"0 dB",    "2.9 dB",  "5.8 dB", "11.8. dB",
                                      "14.8 dB", "17.5 dB", "19.5 dB"};
    return items;
}

QStringList CommsModeItems(uint8_t Subtype)
{
    QStringList items = {"RS232", "RS485"};
    if (InSet(ssArcnet, Subtype))
        items << "ARCNET";
    return items;
}

const QStringList& TxDriveItems()
{
    static const QStringList items = {"Normal", "Both", "PSBP"};
    return items;
}

int VoltageIndex(uint8_t Stored)
{
    return std::min(int(Stored), int(VoltageItems().size()) - 1);
}

uint8_t AxisGain(int64_t Entered)
{
    return uint8_t(std::clamp<int64_t>(Entered, 0, MaxAxisGain));
}

void TDigSonCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    Subtype = Cfg.GenericSubtype();
    Chan[0] = TChannelRecord::Load(b + Chan1At);
    Chan[1] = TChannelRecord::Load(b + Chan2At);
    HalfDuplex = b[HalfDuplexAt] != 0;
    HasMotor = b[HasMotorAt] != 0;
    for (int i = 0; i < 2; ++i) {
        const uint8_t* p = b + (i == 0 ? PanAxisAt : TiltAxisAt);
        TAxis& a = Axis[size_t(i)];
        a.Gain = b[i == 0 ? PanGainAt : TiltGainAt];
        a.SpR = LE::get16(p);
        a.Spd = LE::get16(p + 2);
        a.LL = LE::get16(p + 4);
        a.RL = LE::get16(p + 6);
    }
    CommsModeMain = b[CommsMainAt];
    CommsModeAux = b[CommsAuxAt];
    TxDrive = b[TxDriveAt];
    AuxRate = LE::get16(b + AuxRateAt);
    DualFilter = b[DualFilterAt] != 0;
    AdcGain = {b[Adc1At], b[Adc2At]};
}

void TDigSonCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    const bool psbp = Psbp();
    Chan[0].Store(b + Chan1At, psbp);
    if (SecondChannel()) {
        uint8_t kept[DigSonTxBytesEnd - DigSonTxBytesAt];
        std::copy(b + Chan2At + DigSonTxBytesAt, b + Chan2At + DigSonTxBytesEnd, kept);
        Chan[1].Store(b + Chan2At, false);
        if (psbp)   // channel 2 has no PSBP transmitter: its frequencies stay as they were
            std::copy(std::begin(kept), std::end(kept), b + Chan2At + DigSonTxBytesAt);
    }
    b[HalfDuplexAt] = HalfDuplex ? 1 : 0;
    b[HasMotorAt] = HasMotor ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        uint8_t* p = b + (i == 0 ? PanAxisAt : TiltAxisAt);
        const TAxis& a = Axis[size_t(i)];
        b[i == 0 ? PanGainAt : TiltGainAt] = AxisGain(a.Gain);
        LE::put16(p, a.SpR);
        LE::put16(p + 2, a.Spd);
        LE::put16(p + 4, a.LL);
        LE::put16(p + 6, a.RL);
    }
    b[CommsMainAt] = CommsModeMain;
    b[CommsAuxAt] = CommsModeAux;
    b[TxDriveAt] = TxDrive;
    LE::put16(b + AuxRateAt, AuxRate);
    b[DualFilterAt] = DualFilter ? 1 : 0;
    b[Adc1At] = AdcGain[0];
    b[Adc2At] = AdcGain[1];
}

} // namespace DigSonCfg
