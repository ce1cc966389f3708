#include "links/dialogs/modem_cfg.h"

#include "core/byte_order.h"
#include "core/sys_utils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <array>

namespace {

QStringList modemCfgNumbers(int Max)
{
    QStringList l;
    l.reserve(Max + 1);
    for (int i = 0; i <= Max; ++i)
        l << QString::number(i);
    return l;
}

} // namespace

namespace ModemCfg {

QStringList FreqCodes()
{
    return {"0408", "0812", "1620", "2024", "2428", "0804", "1208", "2016",
            "2420", "2824", "0816", "1624", "2028", "1608", "2416", "2820"};
}

QStringList SyncCodes() { return FreqCodes().mid(0, 10); }
QStringList UsblCodes() { return FreqCodes(); }
QStringList DataCodes() { return FreqCodes().mid(0, 5); }
QStringList PsuTypes() { return {"9-30 VDC", "9-50 VDC", "22-26 VDC"}; }
QStringList TxPowers() { return {"No Transmit", "Custom Tx", "Low Power", "Med Power", "High Power"}; }
QStringList BitRates() { return {"25 Bps", "40 Bps", "100 Bps"}; }
QStringList AuxPortModes() { return {"Disabled", "Custom1"}; }
QStringList MiniUnitModes() { return {"Modem", "Navigation"}; }
QStringList Quor100UnitModes() { return {"Surface Modem", "SubSea Modem", "Responder", "Transponder"}; }

QStringList IdBitsItems(int Count)
{
    const QStringList all{"IdM0",     "IdM 1",     "IdM 1-3",   "IdM 1-7",   "IdM 1-15",   "IdM 1-31",
                          "IdM 1-63", "IdM 1-127", "IdM 1-255", "IdM 1-511", "IdM 1-1023"};
    return all.mid(0, Count);
}

int MiniMaxUnitId(int IdBits)
{
    return IdBits <= 0 ? 0 : (1 << std::min(IdBits, MiniIdBitsCount - 1)) - 1;
}

int Quor100MaxUnitId(int IdBits)
{
    static constexpr std::array<int, Quor100IdBitsCount> highest{0, 2, 4, 8, 16, 32, 64, 128, 255};
    return highest[size_t(std::clamp(IdBits, 0, Quor100IdBitsCount - 1))];
}

int MaxDataBits(int IdBits)
{
    return 32 - std::clamp(IdBits, 0, MiniIdBitsCount - 1);
}

int ItemOrFirst(int Stored, int Count)
{
    return Stored >= 0 && Stored < Count ? Stored : 0;
}

TIdLists IdLists(int MaxUnitId, int IdBits, int UnitId, int DataBits)
{
    TIdLists l;
    l.UnitIds = modemCfgNumbers(MaxUnitId);
    l.UnitIdIndex = ItemOrFirst(UnitId, int(l.UnitIds.size()));
    l.UnitIdEnabled = IdBits > 0;
    l.DataBits = modemCfgNumbers(MaxDataBits(IdBits));
    l.DataBitsIndex = ItemOrFirst(DataBits, int(l.DataBits.size()));
    return l;
}

QString ClockText(const TV4DateTime& Clock)
{
    int s = 0, m = 0, h = 0, d = 0, mo = 0, y = 0;
    const bool bcd = FromBcd(Clock.Seconds, s) && FromBcd(Clock.Minutes, m) && FromBcd(Clock.Hours, h)
                     && FromBcd(Clock.Day, d) && FromBcd(Clock.Month, mo) && FromBcd(Clock.Year, y);
    const QDate date(2000 + y, mo, d);
    const QTime time(h, m, s);
    if (!bcd || !date.isValid() || !time.isValid())
        return QStringLiteral("N/A");
    return QLocale::c().toString(QDateTime(date, time), QStringLiteral("ddd dd-MMM-yyyy hh:mm:ss"));
}

} // namespace ModemCfg

void TMiniModemCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    PsuType = b[47];
    TxPower = b[48];
    Master = b[49] != 0;
    UnitMode = b[50];
    SyncFCode = b[51];
    UsblFCode = b[52];
    DataFCode = b[53];
    BitRate = b[54];
    IdBits = b[55];
    PktBits = b[56];
    UnitId = LE::get16(b + 57);
    ForceV4Mode = b[59] != 0;
    ForceDefaults = b[60] != 0;
    ComRxTmo = b[61] != 0;
    AuxPortMode = b[62];
    NodeSlotTime = LE::get16(b + 63);
}

void TMiniModemCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    b[47] = PsuType;
    b[48] = TxPower;
    b[49] = Master ? 1 : 0;
    b[50] = UnitMode;
    b[51] = SyncFCode;
    b[52] = UsblFCode;
    b[53] = DataFCode;
    b[54] = BitRate;
    b[55] = IdBits;
    b[56] = PktBits;
    LE::put16(b + 57, UnitId);
    b[59] = ForceV4Mode ? 1 : 0;
    b[60] = ForceDefaults ? 1 : 0;
    b[61] = ComRxTmo ? 1 : 0;
    b[62] = AuxPortMode;
    LE::put16(b + 63, NodeSlotTime);
}

void TQuor100ModemCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    PsuType = b[47];
    TxPower = b[48];
    UnitMode = b[49];
    SyncFCode = b[50];
    UsblFCode = b[51];
    DataFCode = b[52];
    BitRate = b[53];
    IdBits = b[54];
    PktBits = b[55];
    UnitId = b[56];
    EnableStm = b[57] != 0;
    EnableRng = b[58] != 0;
    EnablePng = b[59] != 0;
    ForceV4Mode = b[60] != 0;
    ForceDefaults = b[61] != 0;
    ComRxTmo = b[62] != 0;
    AuxPortMode = b[63];
}

void TQuor100ModemCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    b[47] = PsuType;
    b[48] = TxPower;
    b[49] = UnitMode;
    b[50] = SyncFCode;
    b[51] = UsblFCode;
    b[52] = DataFCode;
    b[53] = BitRate;
    b[54] = IdBits;
    b[55] = PktBits;
    b[56] = UnitId;
    b[57] = EnableStm ? 1 : 0;
    b[58] = EnableRng ? 1 : 0;
    b[59] = EnablePng ? 1 : 0;
    b[60] = ForceV4Mode ? 1 : 0;
    b[61] = ForceDefaults ? 1 : 0;
    b[62] = ComRxTmo ? 1 : 0;
    b[63] = AuxPortMode;
}
