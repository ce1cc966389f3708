#pragma once

// The FPGA calibration record as the configuration dialogs show it: a value and a quality
// figure per ADC channel, and whether the head is calibrated.

#include "core/head_records.h"

#include <QString>

class QTableWidget;

namespace CalibrationView {

constexpr int MaxChannels = 16;

int Channels(const TFpgaCalibrationData& Cal);   // the record's count, at most MaxChannels
int16_t Value(const TFpgaCalibrationData& Cal, int Channel);
int16_t Quality(const TFpgaCalibrationData& Cal, int Channel);
QString Status(const TFpgaCalibrationData& Cal);   // "Calibrated" or "NOT Calibrated !!"

// Columns "Adc Channel", "Value" and "Quality"; one row per ADC channel of the record.
void FillGrid(QTableWidget* Grid, const TFpgaCalibrationData& Cal);

} // namespace CalibrationView
