/*
 * Builds the Zoom Setup popup: size (5 to 50 percent) and factor (1 to 20) spin boxes, loaded from
 * the plot through fill and written back one value at a time through edit.
 */
#include "instruments/profiler/popup_profiler_zoom.h"

#include <QSpinBox>

TfrmPopupProfilerZoom::TfrmPopupProfilerZoom(QWidget* Owner, QObject* Data) : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Zoom Setup"));
    seZoomSize = spin(5, 50, "Size %");
    seZoomFactor = spin(1, 20, "Zoom Factor");
    addRow("Size %", seZoomSize);
    addRow("Factor", seZoomFactor);
    fill([this](TPrfPlot& p) {
        seZoomSize->setValue(p.ZoomSizePct());
        seZoomFactor->setValue(p.ZoomFactor());
    });
    connect(seZoomSize, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TPrfPlot& p) { p.SetZoomSizePct(v); }); });
    connect(seZoomFactor, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TPrfPlot& p) { p.SetZoomFactor(v); }); });
}
