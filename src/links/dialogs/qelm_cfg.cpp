/*
 * Maps TQelmCfg's fields to and from the user block's bytes. Load decodes the flags and raw byte
 * values. Store writes them back and rebuilds the byte at ApcrAt from the selected speed's
 * sensitivity and the TTL flag. For a serial-LAN mode that SerialRegs knows, it also fills the
 * serial registers.
 */
#include "links/dialogs/qelm_cfg.h"

void TQelmCfg::Load(const TUserCfg& Cfg)
{
    const auto& b = Cfg.Bytes;
    Ttl = b[ApcrAt] & TtlBit;
    AutoBaud = b[AutoBaudAt] != 0;
    AuxNode = b[AuxNodeAt];
    Aux1Sec = b[Aux1SecAt] != 0;
    EnableBaro = b[EnableBaroAt] != 0;
    // Only exactly 1 means high speed; any other value reads as low.
    HiSpeed = b[CommsSpeedAt] == 1;
    SpeedSwitch = b[SpeedSwitchAt] != 0;
    LoBaud = b[LoBaudAt];
    HiBaud = b[HiBaudAt];
    LoParity = b[LoParityAt];
    HiParity = b[HiParityAt];
    LoData = b[LoDataAt];
    HiData = b[HiDataAt];
    SerialLan = b[SerialLanAt];
}

void TQelmCfg::Store(TUserCfg& Cfg) const
{
    auto& b = Cfg.Bytes;
    // The sensitivity byte of the selected speed sets the low bits, so switching speed alone can
    // change this byte.
    b[ApcrAt] = Apcr(b[HiSpeed ? HiSensAt : LoSensAt], Ttl);
    b[AutoBaudAt] = AutoBaud ? 1 : 0;
    b[AuxNodeAt] = AuxNode;
    b[Aux1SecAt] = Aux1Sec ? 1 : 0;
    b[EnableBaroAt] = EnableBaro ? 1 : 0;
    b[CommsSpeedAt] = HiSpeed ? 1 : 0;
    b[LoBaudAt] = LoBaud;
    b[HiBaudAt] = HiBaud;
    b[LoParityAt] = LoParity;
    b[HiParityAt] = HiParity;
    b[LoDataAt] = LoData;
    b[HiDataAt] = HiData;
    // A mode the card does not know keeps the registers it has.
    if (const auto regs = SerialRegs(SerialLan))
        std::copy(regs->begin(), regs->end(), b.begin() + SerialRegsAt);
    b[SerialLanAt] = SerialLan;
}

// Example: a sensitivity byte of 6 gives 6 & 0x03 = 2, plus TtlBit when Ttl is set.
uint8_t TQelmCfg::Apcr(uint8_t Sensitivity, bool Ttl)
{
    // The sensitivity lists hold three items; a stray higher value must not set the TTL bit.
    return uint8_t((Sensitivity & 0x03) + (Ttl ? TtlBit : 0));
}

std::optional<TQelmCfg::TSerialRegs> TQelmCfg::SerialRegs(uint8_t SerialLanMode)
{
    static constexpr std::array<uint8_t, SerialLanModes> Ptmr1 = {33, 41, 161, 169, 137};
    // A mode at or past SerialLanModes yields nothing; Store then leaves the registers untouched
    // but still writes the mode byte.
    if (SerialLanMode >= SerialLanModes)
        return std::nullopt;
    const bool aux422 = SerialLanMode == 4;
    // Mode 4 gives {2, 0, 137, 0, 8}; mode 1 gives {33, 0, 41, 0, 0}.
    return TSerialRegs{uint8_t(aux422 ? 2 : 33), 0, Ptmr1[SerialLanMode], 0, uint8_t(aux422 ? 8 : 0)};
}
