#pragma once

// Barometer lines: "*0001" + value, "HPA" + value, or a value with "MBAR"; millibars. A line
// without a value is not valid and leaves the last pressure.

#include <QString>

#include <cstddef>
#include <cstdint>

class TBarometerProcessor
{
public:
    static constexpr double MinPressure = 900, MaxPressure = 1100;

    void ProcessSentence(const QString& Text);
    void ProcessSentence(const uint8_t* Data, size_t Len);   // raw line bytes

    double Pressure = 0;   // mbar, limited to MinPressure..MaxPressure
    bool Valid = false;
};
