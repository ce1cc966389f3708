/*
 * Reads pipe tracker lines in three fixed-column layouts into Rec, setting one flag bit for each
 * number read. Flags are cleared at the start of each line, so HasData tells whether the latest
 * line gave any number. Values without a bit keep what earlier lines left. The byte overload
 * converts the line to text and goes the same way.
 */
#include "sensors/pipetracker_processor.h"

#include "core/text_fields.h"

using namespace TextFields;

void TPipetrackerProcessor::ProcessSentence(const uint8_t* Data, size_t Len)
{
    ProcessSentence(FromBytes(Data, Len));
}

void TPipetrackerProcessor::take(const QString& S, int From, int Count, double Divisor, double& V, uint8_t Bit)
{
    // A blank field (or one past the end of a short line) is no value: the last one stays.
    const QStringView field = Cut(S, From, Count);
    // Example: on a ":T " line, columns 4 to 7 holding "1234" with Divisor 100 give 12.34 and set
    // the bit.
    double v = 0;
    if (ReadFloat(field, v)) {
        V = v / Divisor;
        Rec.Flags |= Bit;
    } else if (!field.trimmed().isEmpty()) {
        // A non-blank field that does not parse sets the value to 0 but leaves its bit clear.
        V = 0;
    }
}

void TPipetrackerProcessor::ProcessSentence(const QString& S)
{
    // Lines of two characters or fewer leave Rec untouched, flags included, because the reset
    // comes after this check.
    if (S.size() <= 2)
        return;
    Rec.Flags = 0;
    const QStringView tag = QStringView(S).mid(1, 2);
    if (S[0] == u':' && (tag == u"I+" || tag == u"I-" || tag == u"T ")) {
        take(S, 4, 4, 100, Rec.Lateral, TPipetrackerRec::LateralBit);
        take(S, 8, 4, 100, Rec.Vertical, TPipetrackerRec::VerticalBit);
        take(S, 12, 4, 100, Rec.Altitude, TPipetrackerRec::AltitudeBit);
        take(S, 16, 4, 100, Rec.Burial, TPipetrackerRec::BurialBit);
    } else if (S[0] == u':' && tag == u"S ") {
        take(S, 4, 5, 100, Rec.Lateral, TPipetrackerRec::LateralBit);
        take(S, 9, 5, 100, Rec.Vertical, TPipetrackerRec::VerticalBit);
        take(S, 14, 5, 100, Rec.Altitude, TPipetrackerRec::AltitudeBit);
        take(S, 19, 5, 100, Rec.Burial, TPipetrackerRec::BurialBit);
    } else if (S.startsWith(u"  ")) {
        // In this layout the fields are already in metres (divisor 1), and altitude sits after
        // burial in the columns.
        take(S, 37, 5, 1, Rec.Lateral, TPipetrackerRec::LateralBit);
        take(S, 46, 4, 1, Rec.Vertical, TPipetrackerRec::VerticalBit);
        take(S, 54, 5, 1, Rec.Burial, TPipetrackerRec::BurialBit);
        take(S, 65, 5, 1, Rec.Altitude, TPipetrackerRec::AltitudeBit);
    }
}
