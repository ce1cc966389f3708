/*
 * Builds the Zoom Setup popup: two spin boxes filled from the settings' magnifier and written back
 * through editSettings. With no settings, nothing is filled and nothing is written.
 */
#include "sonar/popup_sonar_zoom.h"

#include "sonar/son_zoom.h"

#include <QSpinBox>

TfrmPopupSonarZoom::TfrmPopupSonarZoom(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Zoom Setup"));
    seZoomSize = spin(5, 50, "Size %");
    seZoomFactor = spin(1, 9, "Zoom Factor");
    addRow("Size %", seZoomSize);
    addRow("Factor", seZoomFactor);
    fill([this] {
        // this-> names the member, because the constructor's parameter of the same name hides it
        // and is not captured.
        if (!this->Settings)
            return;
        seZoomSize->setValue(this->Settings->Magnifier().ZoomSizePct());
        seZoomFactor->setValue(this->Settings->Magnifier().ZoomFactor());
    });
    connect(seZoomSize, &QSpinBox::valueChanged, this,
            [this](int v) { editSettings([v](TSonPlotSettings& s) { s.Magnifier().SetZoomSizePct(v); }); });
    connect(seZoomFactor, &QSpinBox::valueChanged, this,
            [this](int v) { editSettings([v](TSonPlotSettings& s) { s.Magnifier().SetZoomFactor(v); }); });
}
