/*
 * Builds the Interpolate popup over the TSonarInterpolator passed as Data. A single box writes
 * InterpolateOn. FillControls reads the flag back and shows the no-steps label when HasGapsToFill
 * is false. FillControls runs at construction and on each StepsChanged signal, with Ready cleared
 * so the refill's setChecked is not written back.
 */
#include "sonar/popup_sonar_interpolate.h"

#include "sonar/sonar_interpolator.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TfrmPopupSonarInterpolate::TfrmPopupSonarInterpolate(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Interpolator(qobject_cast<TSonarInterpolator*>(Data))
{
    setWindowTitle(QStringLiteral("Interpolate"));
    chkInterploateOn = new QCheckBox(QStringLiteral("Interpolated"), this);
    lblNoSteps = new QLabel(QStringLiteral("No step sizes for this head"), this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(chkInterploateOn);
    box->addWidget(lblNoSteps);
    FillControls();
    if (Interpolator)
        connect(Interpolator, &TSonarInterpolator::StepsChanged, this, &TfrmPopupSonarInterpolate::FillControls);
    // toggled also fires on setChecked, hence the Ready check; the QPointer test covers an
    // interpolator already destroyed.
    connect(chkInterploateOn, &QCheckBox::toggled, this, [this](bool on) {
        if (Ready && Interpolator)
            Interpolator->InterpolateOn = on;
    });
}

void TfrmPopupSonarInterpolate::FillControls()
{
    if (!Interpolator)
        return;
    Ready = false;
    chkInterploateOn->setChecked(Interpolator->InterpolateOn);
    lblNoSteps->setVisible(!Interpolator->HasGapsToFill());
    Ready = true;
}
