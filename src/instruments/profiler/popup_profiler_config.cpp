/*
 * Turns the scanning head's Config popup into the profiler one. It retitles the popup and hides
 * resolution-table rows 1 and 2. It renames the column headers of the resolution, transmit-pulse
 * and range tables, and hides the Max Bins and Min ADI boxes along with their labels. All of this
 * runs once in the constructor, after the base popup has built its widgets.
 */
#include "instruments/profiler/popup_profiler_config.h"

#include "instruments/profiler/con_profiler.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

TfrmPopupProfilerConfig::TfrmPopupProfilerConfig(QWidget* Owner, QObject* Data) : TfrmPopupSonarConfig(Owner, Data)
{
    // Null when Data is not a TConProfiler; the title then falls back to "Profiler Config".
    auto* profiler = qobject_cast<TConProfiler*>(Data);
    const QString caption = profiler ? profiler->PopupCaption(TConProfiler::ppConfig) : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Profiler Config") : caption);
    // Only the steps row of the resolution table; bins per metre and sampling stay as loaded.
    grRes->hideRow(1);
    grRes->hideRow(2);
    grRes->setHorizontalHeaderLabels(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"), QStringLiteral("Ult")});
    grTxPulse->setHorizontalHeaderLabels(
        {QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Mul"), QStringLiteral("Ofs")});
    tsRanges->setHorizontalHeaderLabels({QStringLiteral("Range DM")});
    seMaxBins->hide();
    seMinADI->hide();
    // The labels are found by their text, so a base label whose wording differs from these two
    // strings stays visible.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QLatin1String("Max Bins") || l->text() == QLatin1String("Min ADI"))
            l->hide();
}
