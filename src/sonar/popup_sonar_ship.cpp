/*
 * Builds two popups for the ship outline on the display. Ship has an on switch and a heading in
 * whole degrees. Ship Setup has the centre offset, length, width and bow length, shown in metres
 * while the display keeps tenths. Each popup fills its boxes from the display inside fill before
 * connecting them, and every change goes through edit, so the display is written only when Ready
 * and still alive.
 */
#include "sonar/popup_sonar_ship.h"

#include "core/sonar_units.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpinBox>

TfrmPopupSonarShip::TfrmPopupSonarShip(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings) : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Ship"));
    chkShipOn = check("Ship On", "Toggle Ship");
    seShipHeading = spin(0, 359, "Ship Heading (degs)");
    grid->addWidget(chkShipOn, 0, 0, 1, 2);
    addRow("Heading", seShipHeading);
    fill([this] {
        if (!Plot)
            return;
        chkShipOn->setChecked(Plot->ShipOn());
        // The heading is rounded to fit the box's 0 to 359 whole degrees.
        seShipHeading->setValue(RoundInt(Plot->ShipHeading()));
    });
    bindSwitch(chkShipOn, &TBasicSonPlot::SetShipOn);
    connect(seShipHeading, &QSpinBox::valueChanged, this,
            [this](int v) { edit([&] { Plot->SetShipHeading(float(v)); }); });
}

TfrmPopupSonarShipSetup::TfrmPopupSonarShipSetup(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings) : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Ship Setup"));
    seCentreX = floatSpin(-100, 100, 0.1, "Centre X");
    seCentreY = floatSpin(-100, 100, 0.1, "Centre Y");
    seLength = floatSpin(0.1, 100, 0.1, "Ship Length");
    seWidth = floatSpin(0.1, 20, 0.1, "Ship Width");
    seBow = floatSpin(0.1, 20, 0.1, "Bow Length");
    addRow("Centre", seCentreX);
    // Centre Y has no label: it sits in column 1 of its own row, under Centre X.
    grid->addWidget(seCentreY, grid->rowCount(), 1);
    addRow("Length", seLength);
    addRow("Width", seWidth);
    addRow("Bow", seBow);
    fill([this] {
        if (!Plot)
            return;
        // The display keeps tenths, so 125 shows as 12.5 metres.
        seCentreX->SetValue(Plot->ShipCentre().x() / 10.0);
        seCentreY->SetValue(Plot->ShipCentre().y() / 10.0);
        seLength->SetValue(Plot->ShipLength() / 10.0);
        seWidth->SetValue(Plot->ShipWidth() / 10.0);
        seBow->SetValue(Plot->ShipBow() / 10.0);
    });
    // Converts metres to tenths with rounding: 2.34 becomes 23.
    auto tenths = [](double metres) { return RoundInt(metres * 10); };
    auto centre = [this, tenths](double) {
        edit([&] { Plot->SetShipCentre(QPoint(tenths(seCentreX->value()), tenths(seCentreY->value()))); });
    };
    connect(seCentreX, &QDoubleSpinBox::valueChanged, this, centre);
    connect(seCentreY, &QDoubleSpinBox::valueChanged, this, centre);
    // The three size boxes share one handler shape and differ only in the setter called.
    const std::pair<TFloatSpinEdit*, void (TBasicSonPlot::*)(uint32_t)> sizes[] = {
        {seLength, &TBasicSonPlot::SetShipLength},
        {seWidth, &TBasicSonPlot::SetShipWidth},
        {seBow, &TBasicSonPlot::SetShipBow}};
    for (const auto& [box, set] : sizes)
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, set = set, tenths](double v) { edit([&] { (Plot->*set)(uint32_t(tenths(v))); }); });
}
