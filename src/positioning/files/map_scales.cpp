/*
 * Builds the scale boxes' texts once from the denominator tables, and looks up 3-D denominators by
 * index.
 */
#include "positioning/files/map_scales.h"

namespace {

// Thousands grouped by commas from 100,000 up, as the boxes have always shown them.
template <size_t N>
QStringList textsOf(const std::array<double, N>& scales)
{
    QStringList out;
    for (const double s : scales) {
        QString digits = QString::number(qint64(s));
        // Commas start at 100,000: 10000 shows as 1:10000, 100000 as 1:100,000 and 10000000 as
        // 1:10,000,000.
        if (s >= 100000) {
            for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
                digits.insert(at, QLatin1Char(','));
        }
        out.append(QLatin1String("1:") + digits);
    }
    return out;
}

} // namespace

namespace MapScales {

const QStringList& ChartScaleTexts()
{
    // A function-local static builds the list once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const QStringList texts = textsOf(ChartScales);
    return texts;
}

const QStringList& WorldScaleTexts()
{
    static const QStringList texts = textsOf(WorldScales);
    return texts;
}

double WorldScaleOf(int Index)
{
    return Index >= 0 && Index < int(WorldScales.size()) ? WorldScales[size_t(Index)] : 0.0;
}

} // namespace MapScales
