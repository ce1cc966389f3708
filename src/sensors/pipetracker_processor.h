#pragma once

// Pipe tracker lines: ":I+", ":I-" and ":T " with four 4-character fields in centimetres, ":S "
// with four 5-character fields in centimetres, or a blank-led line with metres in fixed columns.
// A blank field is no value: its bit stays clear and the last number stays.

#include "sensors/sensor_records.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class TPipetrackerProcessor
{
public:
    void ProcessSentence(const QString& Text);
    void ProcessSentence(const uint8_t* Data, size_t Len);   // raw line bytes
    bool HasData() const { return Rec.Flags != 0; }

    TPipetrackerRec Rec;

private:
    // Characters From..From+Count-1 (from 1) divided by Divisor into V and its bit.
    void take(const QString& S, int From, int Count, double Divisor, double& V, uint8_t Bit);
};
