/*
 * Reads the length-prefixed text of aux payloads and parses each line into the shared TAuxDataRec,
 * and for CTD lines into the owned TAuxCTDProcessor. ParseSentence screens the characters and
 * checksum, clears every flag, splits the upper-cased line and dispatches on its first field. DBT
 * gives altitude, RMC heading, STA a probe line run through the CTD chain, YSI sonde code/value
 * pairs, CTA a turns count, and a lone field an altitude, pressure or turns reading. Values
 * persist between lines; only the flags say which ones the latest line set.
 */
#include "sensors/aux_processor.h"

#include "core/text_fields.h"
#include "sensors/nmea_checksum.h"

#include <QLocale>

#include <cmath>

using namespace TextFields;

namespace {

constexpr int AuxPayloadAt = ConMsgOffset::Payload;
constexpr int ProbeLineLength = 41, ProbeFieldCount = 12, RmcFieldCount = 12;

bool acceptedChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '\n' || u == '\r'
           || u == ' ' || u == '$' || u == '*' || u == '+' || u == ',' || u == '-' || u == '.' || u == '@';
}

// A value read from Text into V and its flag; an unreadable one is 0 and not valid, an empty one
// (no value sent) leaves V as it was.
void take(QStringView Text, double& V, bool& Valid, uint8_t& Flags, uint8_t Bit)
{
    Valid = ReadFloat(Text, V);
    if (Valid)
        Flags |= Bit;
    else if (!Text.trimmed().isEmpty())
        V = 0;
}

} // namespace

bool ReadAuxPayload(std::span<const uint8_t> Payload, QString& Text)
{
    if (Payload.size() < 2)
        return false;
    // The count is little-endian, so bytes 05 00 then five characters give a five-character line;
    // a count of 0 gives empty text and True. The size check above keeps size − 2 from wrapping.
    const size_t said = size_t(Payload[0] | Payload[1] << 8);
    if (said > Payload.size() - 2)
        return false;
    Text = FromBytes(Payload.data() + 2, said);
    return true;
}

bool ReadAuxText(const TConMsgView& Msg, QString& Text)
{
    if (!Msg.valid())
        return false;
    // The payload runs from the fixed offset to the message's stated length.
    return ReadAuxPayload({Msg.data() + AuxPayloadAt, size_t(Msg.Length() - AuxPayloadAt)}, Text);
}

QString AuxReadout(const TAuxDataRec& Rec, const std::function<double(double Psi)>& PressureToDepth)
{
    const QLocale c = QLocale::c();
    QString text;
    // Each later valid reading overwrites the text, which is what ranks heading over depth over
    // altitude.
    if (Rec.AltitudeValid)
        text = c.toString(Rec.Altitude, 'f', 3) + QLatin1Char('m');
    if (Rec.PressureValid && PressureToDepth)
        text = c.toString(PressureToDepth(Rec.Pressure), 'f', 2) + QLatin1Char('m');
    if (Rec.HeadingValid)
        text = c.toString(Rec.Heading, 'f', 1) + QChar(0x00B0);
    return text;
}

bool TAuxProcessor::ProcessAux(std::span<const uint8_t> Payload, TDateTime TimeStamp)
{
    QString text;
    if (!ReadAuxPayload(Payload, text))
        return false;
    // The time stamp is kept even when the sentence is then refused.
    timeStamp = TimeStamp;
    return ParseSentence(text);
}

bool TAuxProcessor::HasData() const
{
    return !Rec.Text.isEmpty() || Rec.AltitudeValid || Rec.HeadingValid || Rec.PressureValid || Rec.TurnsValid;
}

bool TAuxProcessor::ParseSentence(const uint8_t* Data, size_t Len)
{
    return ParseSentence(FromBytes(Data, Len));
}

bool TAuxProcessor::ParseSentence(const QString& S)
{
    for (QChar c : S)
        if (!acceptedChar(c))
            return false;
    if (NmeaChecksumWrong(S))
        return false;
    // From here on the line is accepted: its text replaces the last one and every flag is cleared,
    // while the values keep their numbers until a field sets them.
    Rec.Text = S;
    Rec.AltitudeValid = Rec.HeadingValid = Rec.PressureValid = Rec.TurnsValid = false;
    Rec.Flags = 0;

    // Fields come from an upper-cased copy, so tags match in any case; S keeps its own case for
    // the length checks and cuts.
    const QStringList f = SplitCommaText(S.toUpper());
    if (f.size() == 1) {
        singleField(S, f[0]);
        return true;
    }
    // An empty line gives no fields; it, and a line with an empty first field, is kept as text
    // carrying no values.
    if (f.size() < 2 || f[0].isEmpty())
        return true;
    const QString& first = f[0];
    if (first.endsWith(u"DBT")) {
        // The value is the field before the first one that is exactly "M":
        // "$SDDBT,10.5,f,3.2,M,1.7,F" gives 3.2.
        const qsizetype m = f.indexOf(QStringLiteral("M"));
        if (m > 0)
            take(f[m - 1], Rec.Altitude, Rec.AltitudeValid, Rec.Flags, TAuxDataRec::AltitudeBit);
    } else if (first.endsWith(u"RMC")) {
        // A standard RMC sentence has 12 fields with the track angle at index 8; other counts are
        // ignored.
        if (f.size() == RmcFieldCount)
            take(f[8], Rec.Heading, Rec.HeadingValid, Rec.Flags, TAuxDataRec::HeadingBit);
    } else if (first.endsWith(u"STA")) {
        ctdProbeLine(S, f);
    } else if (first.endsWith(u"YSI")) {
        sondeLine(f);
    } else if (first.startsWith(u"CTA") || f[1].startsWith(u"CTA")) {
        // The tag is sought in the first six characters. A line opening with CTA takes its third
        // field up to the last '@', while "XX,CTA,12.5" matches by its ending and takes 12.5
        // whole. Any other layout, or a missing third field, sets no turns.
        const QString head = S.left(6).toUpper();
        QStringView turns = f.size() > 2 ? QStringView(f[2]) : QStringView();
        if (head.startsWith(u"CTA")) {
            const qsizetype at = turns.lastIndexOf(u'@');
            if (at >= 0)
                turns = turns.first(at);
        } else if (!head.endsWith(u"CTA")) {
            return true;
        }
        take(turns, Rec.Turns, Rec.TurnsValid, Rec.Flags, TAuxDataRec::TurnsBit);
    }
    return true;
}

void TAuxProcessor::singleField(const QString& S, const QString& F)
{
    bool pressureLine = F.startsWith(u"*00");
    // A short line ending in M is an altitude and never a pressure: "12.3M" finds M at index 4 and
    // takes 12.3.
    if (S.size() < 11 && F.endsWith(u'M')) {
        pressureLine = false;
        const qsizetype m = F.indexOf(u'M');
        if (m >= 2)   // an "M" in third place or later
            take(QStringView(F).first(m), Rec.Altitude, Rec.AltitudeValid, Rec.Flags, TAuxDataRec::AltitudeBit);
    }
    if (pressureLine && S.size() > 4) {
        const bool bar = F.endsWith(u"BAR");
        // The field's first five characters are skipped and anything past its last digit or point
        // is dropped. A BAR reading is converted to psi, the unit Rec.Pressure and AuxReadout use.
        take(UpToLastDigitOrPoint(F).mid(5), Rec.Pressure, Rec.PressureValid, Rec.Flags, TAuxDataRec::PressureBit);
        if (Rec.PressureValid && bar)
            Rec.Pressure *= TAuxCTDProcessor::PsiPerBar;
    }
    if (F.startsWith(u'L')) {
        take(Cut(S, 2, 7), Rec.Turns, Rec.TurnsValid, Rec.Flags, TAuxDataRec::TurnsBit);
        if (Rec.TurnsValid)
            Rec.Turns = std::nearbyint(Rec.Turns / 1000.0 * 100.0) / 100.0;
    }
}

void TAuxProcessor::ctdProbeLine(const QString& S, const QStringList& F)
{
    // Only a 41-character, 12-field line, with coefficients loaded and fields 2 to 4 filled, is
    // used.
    if (S.size() != ProbeLineLength || F.size() != ProbeFieldCount || !ctd.CoefficientsLoaded || F[2].isEmpty()
        || F[3].isEmpty() || F[4].isEmpty())
        return;
    // Updated is set before the conversions, so a line whose counts fail still marks the probe as
    // updated, with values partly left from earlier lines.
    ctd.Updated = true;
    if (!ctd.SetRawPressure(F[2]))
        return;
    ctd.CalcSeaPressure();
    // Conductivity is field 4 and temperature field 3, and a failed conductivity leaves the
    // temperature unread. Each later step reads what the one before it wrote, so the order is
    // fixed.
    if (!ctd.SetRawConductivity(F[4]) || !ctd.SetRawTemperature(F[3]))
        return;
    ctd.CalcSalinity();
    ctd.CalcSoundVelocity();
    ctd.CalcDensity();
    ctd.UpdateDensityProfile();
    ctd.CalcDepth();
}

void TAuxProcessor::sondeLine(const QStringList& F)
{
    // The fields after the tag are code/value pairs. A non-integer code, or a missing or
    // unreadable value, stops the line and keeps the pairs already taken; an unknown code skips
    // its value.
    for (qsizetype i = 1; i < F.size(); i += 2) {
        int code = 0;
        if (!ReadInt(F[i], code))
            return;
        if (code != 1 && code != 6 && code != 12 && code != 20 && code != 22 && code != 32)
            continue;
        double v = 0;
        if (i + 1 >= F.size() || !ReadFloat(F[i + 1], v))
            return;
        ctd.Updated = true;
        switch (code) {
        case 1: ctd.SetTemperature(v); break;
        case 6: ctd.SetConductivity(v); break;
        case 12: ctd.SetSalinity(v); break;
        // The sonde pressure arrives in psi and is stored in bar.
        case 20: ctd.SetPressurePsi(v); break;
        case 22: ctd.SetDepth(v); break;
        // The value is divided by 1000 to match the g/cm³ that Density holds.
        case 32: ctd.SetDensity(v / 1000.0); break;
        }
    }
}
