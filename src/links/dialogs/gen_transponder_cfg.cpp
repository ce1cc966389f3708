/*
 * Maps TGenTransponderCfg to and from the raw user configuration bytes at fixed offsets, with
 * multi-byte values little-endian. Load fills every field from Cfg.Bytes. Store writes them back
 * into the same buffer, so any byte it does not touch keeps what the buffer already held. Store
 * relies on the Subtype read by Load to decide whether the voltage byte is written, so Load must
 * run on the buffer first.
 */
#include "links/dialogs/gen_transponder_cfg.h"

#include "core/byte_order.h"

void TGenTransponderCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    Subtype = Cfg.GenericSubtype();
    // The three 29-byte receiver records sit back to back at 61, 90 and 119, ending at 148, where
    // the first timing block starts.
    for (int k = 0; k < Receivers; ++k)
        Rx[size_t(k)] = TChannelRecord::Load(b + RxRecordAt[size_t(k)], RxRecordSize);
    TxFStart = LE::get32(b + 47);
    TxFEnd = LE::get32(b + 51);
    TxPulseLen = LE::get32(b + 55);
    TxDuty = b[59];
    TxVoltage = b[60];
    for (int k = 0; k < Receivers; ++k)
        Timing[size_t(k)] = TTransponderTiming::Load(b + TimingAt[size_t(k)]);
    TxPulseInterval = LE::get32(b + 160);
    NTxPulses = b[164];
    RxGain1 = b[199] != 0;
    RxGain2 = b[200] != 0;
    // A mode byte of Modes (3) or more loads as 0. For example, a stored 7 becomes DDS instead of
    // an index past the mode list.
    TxMode = b[TxModeAt] < Modes ? b[TxModeAt] : 0;
    InhibitMk1 = b[202] != 0;
    Mk1OverWrite = b[203] != 0;
    SendStatusOnPing = b[204] != 0;
    InhibitRx = b[205] != 0;
    HalfDuplex = b[206] != 0;
    DebugTestMode = b[207] != 0;
    DebugShowInfo = b[208] != 0;
    EnablePinger = b[209] != 0;
    PingerTMOTime = LE::get32(b + 210);
    PingerIntervalTime = LE::get32(b + 214);
    StartupDelay = LE::get16(b + 218);
}

void TGenTransponderCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    for (int k = 0; k < Receivers; ++k)
        Rx[size_t(k)].Store(b + RxRecordAt[size_t(k)], false, RxRecordSize);
    LE::put32(b + 47, TxFStart);
    LE::put32(b + 51, TxFEnd);
    LE::put32(b + 55, TxPulseLen);
    b[59] = TxDuty;
    // For subtypes other than 5 and 6, byte 60 keeps the value it already had.
    if (HasVoltage(Subtype))
        b[60] = TxVoltage;
    // The timing blocks are 17 bytes apart (148, 165, 182, ending at 199). After each block's own
    // Store, offsets 12 to 16 are set: the DDS block gets the pulse interval and count, and the
    // other two get zero bytes.
    for (int k = 0; k < Receivers; ++k) {
        uint8_t* t = b + TimingAt[size_t(k)];
        Timing[size_t(k)].Store(t);
        if (k == 0) {
            LE::put32(t + 12, TxPulseInterval);
            t[16] = NTxPulses;
        } else {
            LE::putF32(t + 12, 0.0f);   // the look-up tables have no pulse train
            t[16] = 0;
        }
    }
    b[199] = RxGain1;
    b[200] = RxGain2;
    b[TxModeAt] = TxMode;
    b[202] = InhibitMk1;
    b[203] = Mk1OverWrite;
    b[204] = SendStatusOnPing;
    b[205] = InhibitRx;
    b[206] = HalfDuplex;
    b[207] = DebugTestMode;
    b[208] = DebugShowInfo;
    b[209] = EnablePinger;
    LE::put32(b + 210, PingerTMOTime);
    LE::put32(b + 214, PingerIntervalTime);
    LE::put16(b + 218, StartupDelay);
}
