#pragma once

// The acoustic modems' part of the board-user block, without widgets: the MiniModem V2 and the
// Quor100 modem, their shared lists, the rules that tie the unit-identity and data-bits lists
// to the ID bits, and the text of a clock answer.

#include "core/head_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct TV4DateTime;

namespace ModemCfg {

QStringList FreqCodes();      // the 16 frequency codes, in the modems' order
QStringList SyncCodes();      // "RxHdr  Code": the first 10
QStringList UsblCodes();      // "NavTxCode": all 16
QStringList DataCodes();      // "Data Code": the first 5
QStringList PsuTypes();
QStringList TxPowers();
QStringList BitRates();
QStringList AuxPortModes();
QStringList MiniUnitModes();
QStringList Quor100UnitModes();

constexpr int MiniIdBitsCount = 11, Quor100IdBitsCount = 9;
QStringList IdBitsItems(int Count);   // the first Count of "IdM0" .. "IdM 1-1023"

int MiniMaxUnitId(int IdBits);      // 2^a - 1
int Quor100MaxUnitId(int IdBits);   // 0, 2, 4, 8 .. 128, 255
int MaxDataBits(int IdBits);        // 32 - a

// Index shown for a stored index in a list of Count items: the first item when it is not there.
int ItemOrFirst(int Stored, int Count);

// The unit-identity and data-bits lists for ID bits a: identities "0" .. MaxUnitId, kept at
// UnitId when it is still offered; data bits "0" .. 32 - a at DataBits when offered.
struct TIdLists {
    QStringList UnitIds;
    int UnitIdIndex = 0;
    bool UnitIdEnabled = false;   // a single "0" is no choice
    QStringList DataBits;
    int DataBitsIndex = 0;
};
TIdLists IdLists(int MaxUnitId, int IdBits, int UnitId, int DataBits);

// "ddd dd-MMM-yyyy hh:mm:ss" in English; "N/A" when the record is no BCD date and time.
QString ClockText(const TV4DateTime& Clock);

} // namespace ModemCfg

// MiniModem V2: bytes 47-64.
struct TMiniModemCfg {
    static constexpr uint16_t Length = 65;   // set by a successful Load Cfg
    static constexpr int First = 47, Last = 64;

    uint8_t PsuType = 0;
    uint8_t TxPower = 0;
    bool Master = false;
    uint8_t UnitMode = 0;
    uint8_t SyncFCode = 0;
    uint8_t UsblFCode = 0;
    uint8_t DataFCode = 0;
    uint8_t BitRate = 0;
    uint8_t IdBits = 0;
    uint8_t PktBits = 0;
    uint16_t UnitId = 0;
    bool ForceV4Mode = false;
    bool ForceDefaults = false;
    bool ComRxTmo = false;
    uint8_t AuxPortMode = 0;
    uint16_t NodeSlotTime = 0;   // ms

    static constexpr int PktBitsAt = 56;

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;
};

// Quor100 modem: bytes 47-63.
struct TQuor100ModemCfg {
    static constexpr uint16_t Length = 64;
    static constexpr int First = 47, Last = 63;

    uint8_t PsuType = 0;
    uint8_t TxPower = 0;
    uint8_t UnitMode = 0;
    uint8_t SyncFCode = 0;
    uint8_t UsblFCode = 0;
    uint8_t DataFCode = 0;
    uint8_t BitRate = 0;
    uint8_t IdBits = 0;
    uint8_t PktBits = 0;
    uint8_t UnitId = 0;
    bool EnableStm = false;
    bool EnableRng = false;
    bool EnablePng = false;
    bool ForceV4Mode = false;
    bool ForceDefaults = false;
    bool ComRxTmo = false;
    uint8_t AuxPortMode = 0;

    static constexpr int PktBitsAt = 55;

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;
};
