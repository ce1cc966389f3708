/*
 * Decodes the FPGA calibration record from its raw bytes: byte 0 is the calibrated flag, byte 1
 * the channel count, then two tables of little-endian 16-bit numbers, values from byte 2 and
 * quality figures from byte 34.
 */
#include "links/dialogs/calibration_view.h"

#include "core/byte_order.h"

#include <QTableWidget>

#include <algorithm>

namespace CalibrationView {

namespace {
// 16 channels of 2 bytes from byte 2 end at byte 34, where the quality table starts.
constexpr int CountAt = 1, ValuesAt = 2, QualityAt = 34;
}

int Channels(const TFpgaCalibrationData& Cal)
{
    // A count of 20 in the record gives 16 rows.
    return std::min<int>(Cal.Bytes[CountAt], MaxChannels);
}

int16_t Value(const TFpgaCalibrationData& Cal, int Channel)
{
    return LE::getI16(Cal.Bytes.data() + ValuesAt + 2 * Channel);
}

int16_t Quality(const TFpgaCalibrationData& Cal, int Channel)
{
    return LE::getI16(Cal.Bytes.data() + QualityAt + 2 * Channel);
}

QString Status(const TFpgaCalibrationData& Cal)
{
    return Cal.Bytes[0] != 0 ? QStringLiteral("Calibrated") : QStringLiteral("NOT Calibrated !!");
}

void FillGrid(QTableWidget* Grid, const TFpgaCalibrationData& Cal)
{
    const int rows = Channels(Cal);
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Adc Channel"), QStringLiteral("Value"), QStringLiteral("Quality")});
    Grid->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const QString cells[3] = {QString::number(i), QString::number(Value(Cal, i)), QString::number(Quality(Cal, i))};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(i, c, item);
        }
    }
}

} // namespace CalibrationView
