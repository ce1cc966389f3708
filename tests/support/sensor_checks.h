#pragma once

// For runs of mutated instrument lines through the sensor parsers (the seeded test runs and the
// fuzz target): a MiniAttSen calibration that loads, and the check that what a parser reports
// is a number.

#include "core/byte_order.h"
#include "sensors/mini_att_sen_processor.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace TestSupport {

inline bool AllFinite(std::initializer_list<double> Values)
{
    for (double v : Values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A calibration block that loads (gyro calibration on), so MiniAttSen lines are read.
inline QByteArray MiniAttCalibration()
{
    QByteArray b(TMiniAttSenProcessor::CalibrationSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    for (int i = 0; i < 12; ++i) {
        LE::put16(p + 62 + 2 * i, uint16_t(-1000));
        LE::put16(p + 86 + 2 * i, 1000);
    }
    LE::putF32(p + 134, 1.0f);
    LE::putF32(p + 146, 0.5f);
    return b;
}

} // namespace TestSupport
