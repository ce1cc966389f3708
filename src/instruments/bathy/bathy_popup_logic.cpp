/*
 * Turns the bathy popups' edits into controller settings and the head's records into display
 * texts, with no widgets involved. Each setter checks a typed value against the header's limits,
 * and the alarm depths also against the other depth already stored on TConBathy. Only then does it
 * write through the controller, and it reports whether the value was stored; a rejected value
 * writes nothing. Offsets and cycle counts are rounded to whole units first, and OffsetMetres
 * reverses the millimetre scaling for display. The read-out builders fill fixed slots in the same
 * order as the header's label arrays.
 */
#include "instruments/bathy/bathy_popup_logic.h"

#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_records.h"
#include "instruments/bathy/con_bathy.h"

#include <cmath>

namespace BathyPopups {

int ModeIndex(TBathyMode Mode, bool Density)
{
    // bmMeasured and bmNull share index 1, so mapping bmNull to an index and back with ModeOfIndex
    // gives bmMeasured. An enumerator not listed here falls through to the -1 after the switch.
    switch (Mode) {
    case bmManual: return 0;
    case bmMean: return Density ? 1 : -1;
    case bmNull:
    case bmMeasured: return 1;
    }
    return -1;
}

bool ModeOfIndex(int Index, TBathyMode& Mode)
{
    if (Index == 0)
        Mode = bmManual;
    else if (Index == 1)
        Mode = bmMeasured;
    else
        return false;
    return true;
}

bool SetAlarmMin(TConBathy& Con, double Value)
{
    // The negated conjunction rejects NaN, which fails every comparison. Example: with
    // DepthAlarmMax 100, 99.5 is stored but 100 is not, because the On depth must stay strictly
    // below Off.
    if (!(AlarmMinLow <= Value && Value <= AlarmMinHigh && Value < Con.DepthAlarmMax))
        return false;
    Con.DepthAlarmMin = Value;
    return true;
}

bool SetAlarmMax(TConBathy& Con, double Value)
{
    // Off must be strictly above the stored On depth, so the two setters together keep Min < Max
    // whichever one is edited first.
    if (!(AlarmMaxLow <= Value && Value <= AlarmMaxHigh && Value > Con.DepthAlarmMin))
        return false;
    Con.DepthAlarmMax = Value;
    return true;
}

bool SetOffset(TConBathy& Con, TOffset Which, double Metres)
{
    if (!(OffsetLow <= Metres && Metres <= OffsetHigh))
        return false;
    // Example: -3.2 m becomes -3200 mm. Within -10..10 m the result stays within ±10000, which
    // fits qint16, so the narrowing for the two DQ setters cannot wrap.
    const auto mm = int(std::nearbyint(Metres * 1000));
    switch (Which) {
    case ofDQZero: Con.SetParamDQZero(qint16(mm)); break;
    case ofDQOffset: Con.SetParamDQOffset(qint16(mm)); break;
    case ofAltOffset: Con.SetParamAltOffset(mm); break;
    }
    return true;
}

double OffsetMetres(const TConBathy& Con, TOffset Which)
{
    switch (Which) {
    // The stored values are millimetres; dividing by 1000.0 keeps the fraction, so -3200 reads
    // back as -3.2.
    case ofDQZero: return Con.ParamDQZero() / 1000.0;
    case ofDQOffset: return Con.ParamDQOffset() / 1000.0;
    case ofAltOffset: break;
    }
    // ofAltOffset breaks out of the switch to reach this return, which also serves any value
    // outside the enum.
    return Con.ParamAltOffset() / 1000.0;
}

bool SetCycles(TConBathy& Con, TCycles Which, double Value)
{
    if (!(CyclesLow <= Value && Value <= CyclesHigh))
        return false;
    // The 1000..100000 check above keeps the rounded value inside quint32. Any Which other than
    // cyPress sets the temperature count.
    const auto n = quint32(std::nearbyint(Value));
    if (Which == cyPress)
        Con.SetParamDQPressN(n);
    else
        Con.SetParamDQTempN(n);
    return true;
}

QString General(double Value)
{
    // With 'g', trailing zeros are dropped and very large or very small magnitudes switch to
    // exponent form; 1.047 reads "1.047".
    return QString::number(Value, 'g', 15);
}

QStringList DQTexts(const TBathyCoeffsRec& Rec)
{
    // The order follows DQLabels, not the Dq(i) storage order, so the list and the labels must
    // change together.
    return {QString::number(Rec.DQSN()), General(Rec.Y1()), General(Rec.Y2()), General(Rec.Y3()),
            General(Rec.D1()), General(Rec.D2()), General(Rec.C1()), General(Rec.C2()), General(Rec.C3()),
            General(Rec.U0()), General(Rec.T1()), General(Rec.T2()), General(Rec.T3()), General(Rec.T4()),
            General(Rec.T5())};
}

QStringList CTTexts(const TBathyCoeffsRec& Rec)
{
    // K comes before Cl and Ch here to match CTLabels, although it is stored after them.
    return {QString::number(Rec.CTSN()), General(Rec.Tl()), General(Rec.Th()), General(Rec.K()),
            General(Rec.Cl()), General(Rec.Ch())};
}

std::array<QString, DiagCount> DiagTexts(const TBathyData& Data, const TBathyChain& Chain)
{
    const auto f = [](double v, int d) { return QString::number(v, 'f', d); };
    std::array<QString, DiagCount> t;
    t[dgDQSN] = QString::number(Data.DQSN());
    t[dgDQ_FT] = QString::number(Data.TempCounts());
    t[dgDQ_FP] = QString::number(Data.PressCounts());
    t[dgDQ_NT] = QString::number(Data.TempCycles());
    t[dgDQ_NP] = QString::number(Data.PressCycles());
    // The calculated pressure slots stay as default, empty QStrings unless the chain marked its
    // pressure valid.
    if (Chain.PressureValid) {
        t[dgDQ_CalcT] = f(Chain.DQTemperature, 5);
        t[dgDQ_CalcP] = f(Chain.AbsolutePsi, 5);
    }
    t[dgCTSN] = QString::number(Data.CTSN());
    t[dgCT_Cond] = QString::number(Data.CondCounts());
    t[dgCT_Temp] = QString::number(Data.CTTempCounts());
    t[dgCT_Zero] = QString::number(Data.ZeroCounts());
    t[dgCT_Full] = QString::number(Data.FullCounts());
    if (Chain.CTValid) {
        t[dgCT_CalcC] = f(Chain.Conductivity, 2);
        t[dgCT_CalcT] = f(Chain.Temperature, 2);
    }
    // NoEcho is the all-ones value the head sends when it has no echo.
    t[dgEcho] = Data.Echo() == TBathyData::NoEcho ? QStringLiteral("N/A") : QString::number(Data.Echo());
    // The raw value over 100, as the head's own tools show it.
    t[dgIntTemp] = f(Data.IntTemp() / 100.0, 2);
    t[dgDensity] = f(Data.Density(), 3);
    t[dgAtmosPress] = QString::number(Data.Mbar());
    t[dgAltOffset] = QString::number(Data.AltOffset());
    t[dgDQOffset] = QString::number(Data.DQOffset());
    t[dgTime] = QString::number(Data.HeadTime());
    return t;
}

} // namespace BathyPopups
