/*
 * Turns one barometer line into a millibar pressure: the byte overload converts to text, the text
 * overload upper-cases it, picks the value by its prefix ("*00", "HPA" or an "MBAR" marker), reads
 * it as a float and clamps it to MinPressure..MaxPressure, setting Valid only then.
 */
#include "sensors/barometer_processor.h"

#include "core/text_fields.h"

#include <algorithm>

using namespace TextFields;

void TBarometerProcessor::ProcessSentence(const uint8_t* Data, size_t Len)
{
    ProcessSentence(FromBytes(Data, Len));
}

void TBarometerProcessor::ProcessSentence(const QString& Text)
{
    // A line that holds no value leaves the last pressure; one that holds an unreadable value
    // clears it.
    Valid = false;
    if (Text.isEmpty())
        return;
    const QString s = Text.toUpper();
    QString value;
    if (s.startsWith(u"*00")) {
        if (s.size() > 4)
            value = UpToLastDigitOrPoint(s).mid(5).toString();
    } else if (s.startsWith(u"HPA")) {
        if (s.size() > 7)
            value = s.mid(3);
    } else {
        value = s.trimmed();
        const qsizetype at = value.indexOf(u"MBAR");
        if (at >= 0 && value.size() > 7)
            value.remove(at, 4);
    }
    if (value.trimmed().isEmpty())
        return;
    double v = 0;
    // E.g. "HPA1500.0" yields 1500.0, stored as 1100 after clamping.
    if (ReadFloat(value, v)) {
        Pressure = std::clamp(v, MinPressure, MaxPressure);
        Valid = true;
    } else {
        Pressure = 0;
    }
}
