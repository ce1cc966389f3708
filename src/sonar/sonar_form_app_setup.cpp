/*
 * A setup popup for the Sonar pane. It adds menu-visibility boxes from a table, four pane
 * checkboxes and a Zero button. Two boxes write the pane as soon as they toggle, and all four are
 * written again when the popup is destroyed. Every access goes through Form, which is null when
 * the data object is not a TbaSonarForm; then the boxes start unchecked and nothing is written.
 */
#include "sonar/sonar_form_app_setup.h"

#include "sonar/sonar_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One entry per box that AddPaneBoxes builds in grpMenuVisibility, in this order.
constexpr TMenuFlagBoxes::TDef SonarAppSetupFlags[] = {
    {"chkCursorFormEnable", "Cursor", "CursorFormEnable"},
    {"chkMarker1FormEnable", "Markers1", "MarkerFormEnable"},
    {"chkMarker2FormEnable", "Markers2", "MarkerFormEnable2"},
    {"chkMarker3FormEnable", "Markers3", "MarkerFormEnable3"},
    {"chkMarker4FormEnable", "Markers4", "MarkerFormEnable4"},
    {"chkAcoZoomFormEnable", "Aco Zoom", "AcoZoomFormEnable"},
    {"chkZoomEnable", "Zoom", "ZoomEnable"},
    {"chkfZoomFormEnable", "Zoom Setup", "ZoomFormEnable"},
    {"chkPositionFormEnable", "Position", "PositionFormEnable"},
    {"chkDisplayFormEnable", "Display", "DisplayFormEnable"},
    {"chkSetupFormEnable", "Setup", "SonarSetupFormEnable"},
    {"chkConfigFormEnable", "Config", "SonarConfigFormEnable"},
    {"chkFilterFormEnable", "Filter", "FilterFormEnable"},
    {"chkInterpolateFormEnable", "Interpolate", "InterpolateFormEnable"},
    {"chkCompassFormEnable", "Compass", "SonarCompassFormEnable"},
    {"chkShipFormEnable", "Ship", "ShipFormEnable"},
    {"chkShipSetupFormEnable", "Ship Setup", "ShipSetupFormEnable"},
    {"chkFrequencyFormEnable", "Frequency", "SonarFrequencyFormEnable"},
    {"chkOverlayFormEnable", "Overlay", "OverlayFormEnable"},
};

} // namespace

TfrmPopupSonarAppSetup::TfrmPopupSonarAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupSonarAppSetup")),
      Form(qobject_cast<TbaSonarForm*>(Data))
{
    TSonarPane* pane = Form ? &Form->Pane() : nullptr;
    AddPaneBoxes(Form, QStringLiteral("grpMenuVisibility"), SonarAppSetupFlags);

    chkIsGlobalCompass = NewSetupBox(this, QStringLiteral("chkIsGlobalCompass"),
                                     QStringLiteral("SonarAux is Global Compass"), pane && pane->SubCompassIsGlobal);
    chkIsGlobalAttitude = NewSetupBox(this, QStringLiteral("chkIsGlobalAttitude"),
                                      QStringLiteral("SonarAux is Global Attitude"), pane && pane->AttitudeIsGlobal);
    chkIsGlobalCTD = NewSetupBox(this, QStringLiteral("chkIsGlobalCTD"), QStringLiteral("SonarAux is Global CTD"),
                                 pane && pane->CTDIsGlobal);
    // CTD and the depth offset take effect at once; compass and attitude reach the pane only
    // through writeBack.
    connect(chkIsGlobalCTD, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().CTDIsGlobal = On;
    });
    chkAttitudeDepthOffset = NewSetupBox(this, QStringLiteral("chkAttitudeDepthOffset"),
                                         QStringLiteral("AttSen Depth Offset"), pane && pane->AuxMiniAttSenApplyOfs);
    connect(chkAttitudeDepthOffset, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().AuxMiniAttSenApplyOfs = On;
    });
    butZero = new QPushButton(QStringLiteral("Zero"), this);
    butZero->setObjectName(QStringLiteral("but_ZeroMiniAttSenDepth"));
    connect(butZero, &QPushButton::clicked, this, [this] {
        // Checking the box first turns the offset on through its toggled handler, and only then is
        // the depth zeroed.
        chkAttitudeDepthOffset->setChecked(true);
        if (Form)
            Form->Pane().ZeroMiniAttDepth();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{chkIsGlobalCompass, chkIsGlobalAttitude, chkIsGlobalCTD,
                                                      chkAttitudeDepthOffset, butZero})
        column->addWidget(w);
    // Sized to fit its widgets, then the client area is set to that height less the caption.
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupSonarAppSetup::~TfrmPopupSonarAppSetup()
{
    // Destruction writes every box back to the pane, overriding any change made to those fields
    // while the popup was open.
    writeBack();
}

void TfrmPopupSonarAppSetup::writeBack()
{
    if (!Form)
        return;
    TSonarPane& pane = Form->Pane();
    pane.SubCompassIsGlobal = chkIsGlobalCompass->isChecked();
    pane.AttitudeIsGlobal = chkIsGlobalAttitude->isChecked();
    pane.CTDIsGlobal = chkIsGlobalCTD->isChecked();
    pane.AuxMiniAttSenApplyOfs = chkAttitudeDepthOffset->isChecked();
}
