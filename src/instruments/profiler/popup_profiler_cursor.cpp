/*
 * Shows the picture's cursor as two text read-outs, filled by TPrfPlot::FormatCursor once at
 * construction and again on every CursorChanged.
 */
#include "instruments/profiler/popup_profiler_cursor.h"

#include <QGridLayout>
#include <QLabel>

TfrmPopupProfilerCursor::TfrmPopupProfilerCursor(QWidget* Owner, QObject* Data) : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Cursor"));
    panX = readout("");
    panY = readout("");
    grid->addWidget(panX, 0, 0);
    grid->addWidget(panY, 0, 1);
    if (Plot)
        connect(Plot.data(), &TPrfPlot::CursorChanged, this, [this] { CursorMoved(); });
    CursorMoved();
}

void TfrmPopupProfilerCursor::CursorMoved()
{
    // With no picture, both labels keep their last text.
    if (!Plot)
        return;
    QString x, y;
    Plot->FormatCursor(x, y);
    panX->setText(x);
    panY->setText(y);
}
