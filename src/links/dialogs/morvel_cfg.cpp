/*
 * Copies TMorvelCfg's fields between the user block's bytes and plain values. Load reads every
 * field, daughter-board ones included, whatever the subtype. Store writes the hub bytes always and
 * the daughter-board bytes only for the USBL subtype. It never writes the shown-only fields or the
 * subtype byte.
 */
#include "links/dialogs/morvel_cfg.h"

#include "core/byte_order.h"

void TMorvelCfg::Load(const TUserCfg& Cfg)
{
    const auto& b = Cfg.Bytes;
    Subtype = Cfg.GenericSubtype();
    PortAMode = b[PortAModeAt];
    PortBMode = b[PortBModeAt];
    PortCMode = b[PortCModeAt];
    PortDMode = b[PortDModeAt];
    AvrAuxMode = b[AvrAuxModeAt];
    Brightness = b[BrightnessAt];
    // Inverted: byte 0 means TTL, and any other value means Normal Analog.
    ArcnetTtl = b[ArcnetLevelAt] == 0;
    DaughterFitted = b[DaughterFittedAt] != 0;
    LedsOn = b[LedsOnAt] != 0;
    DaughterSubtype = b[DaughterSubtypeAt];
    HasTransmit = b[HasTransmitAt] != 0;
    AttSensor = b[AttSensorAt];
    for (int i = 0; i < ReceiverCount; ++i)
        Receivers[size_t(i)] = b[ReceiversAt] & (2u << i);
    for (int x = 0; x < XdcrCount; ++x)
        for (int a = 0; a < AxisCount; ++a)
            Xdcrs[size_t(x)][size_t(a)] = LE::getF32(b.data() + XdcrAt(x, a));
}

void TMorvelCfg::Store(TUserCfg& Cfg) const
{
    auto& b = Cfg.Bytes;
    b[PortAModeAt] = PortAMode;
    b[PortBModeAt] = PortBMode;
    b[PortCModeAt] = PortCMode;
    b[PortDModeAt] = PortDMode;
    b[AvrAuxModeAt] = AvrAuxMode;
    b[BrightnessAt] = Brightness;
    b[ArcnetLevelAt] = ArcnetTtl ? 0 : 1;
    b[LedsOnAt] = LedsOn ? 1 : 0;
    // For other subtypes the daughter-board bytes are left as they are.
    if (!HasDaughterBoard())
        return;
    b[HasTransmitAt] = HasTransmit ? 1 : 0;
    b[AttSensorAt] = AttSensor;
    b[ReceiversAt] = ReceiverBits(Receivers);
    for (int x = 0; x < XdcrCount; ++x)
        for (int a = 0; a < AxisCount; ++a)
            LE::putF32(b.data() + XdcrAt(x, a), Xdcrs[size_t(x)][size_t(a)]);
}

// The inverse of Load's mask: Rx0 and Rx2 set give 0x02 | 0x08 = 0x0A.
uint8_t TMorvelCfg::ReceiverBits(const std::array<bool, ReceiverCount>& Rx)
{
    uint8_t bits = 0;
    for (int i = 0; i < ReceiverCount; ++i)
        if (Rx[size_t(i)])
            bits |= uint8_t(2u << i);
    return bits;
}
