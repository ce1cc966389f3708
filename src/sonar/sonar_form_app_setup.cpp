#include "sonar/sonar_form_app_setup.h"

#include "sonar/sonar_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FlagDef
{
    const char* name;
    const char* caption;
    const char* flag;
};

constexpr FlagDef MenuFlags[] = {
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

QCheckBox* box(QWidget* parent, const char* Name, const char* Caption, bool Value)
{
    auto* b = new QCheckBox(QLatin1String(Caption), parent);
    b->setObjectName(QLatin1String(Name));
    b->setChecked(Value);
    return b;
}

} // namespace

TfrmPopupSonarAppSetup::TfrmPopupSonarAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaSonarForm*>(Data))
{
    setWindowTitle(QStringLiteral("App Setup"));
    setObjectName(QStringLiteral("TfrmPopupSonarAppSetup"));
    TSonarPane* pane = Form ? &Form->Pane() : nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, CaptionHeight + 4, 4, 4);

    chkHints = box(this, "chkHints", "Hints", pane ? pane->ShowHints : true);
    connect(chkHints, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    layout->addWidget(chkHints);

    grpMenu = new QGroupBox(QStringLiteral("Menu Visibility"), this);
    grpMenu->setObjectName(QStringLiteral("grpMenuVisibility"));
    auto* grid = new QGridLayout(grpMenu);
    int i = 0;
    for (const FlagDef& d : MenuFlags) {
        const QString flag = QLatin1String(d.flag);
        QCheckBox* b = box(grpMenu, d.name, d.caption, pane && pane->FormEnabled(flag));
        grid->addWidget(b, i / 2, i % 2);
        flags.push_back({b, flag});
        ++i;
    }
    grpMenu->setEnabled(pane && pane->ServiceMode());
    layout->addWidget(grpMenu);

    chkIsGlobalCompass = box(this, "chkIsGlobalCompass", "SonarAux is Global Compass", pane && pane->SubCompassIsGlobal);
    chkIsGlobalAttitude = box(this, "chkIsGlobalAttitude", "SonarAux is Global Attitude", pane && pane->AttitudeIsGlobal);
    chkIsGlobalCTD = box(this, "chkIsGlobalCTD", "SonarAux is Global CTD", pane && pane->CTDIsGlobal);
    connect(chkIsGlobalCTD, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().CTDIsGlobal = On;
    });
    chkAttitudeDepthOffset = box(this, "chkAttitudeDepthOffset", "AttSen Depth Offset", pane && pane->AuxMiniAttSenApplyOfs);
    connect(chkAttitudeDepthOffset, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().AuxMiniAttSenApplyOfs = On;
    });
    butZero = new QPushButton(QStringLiteral("Zero"), this);
    butZero->setObjectName(QStringLiteral("but_ZeroMiniAttSenDepth"));
    connect(butZero, &QPushButton::clicked, this, [this] {
        chkAttitudeDepthOffset->setChecked(true);
        if (Form)
            Form->Pane().ZeroMiniAttDepth();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{chkIsGlobalCompass, chkIsGlobalAttitude, chkIsGlobalCTD,
                                                      chkAttitudeDepthOffset, butZero})
        layout->addWidget(w);
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupSonarAppSetup::~TfrmPopupSonarAppSetup()
{
    writeBack();
}

void TfrmPopupSonarAppSetup::writeBack()
{
    if (!Form)
        return;
    TSonarPane& pane = Form->Pane();
    pane.ShowHints = chkHints->isChecked();
    for (const FlagBox& f : flags)
        pane.SetFormEnabled(f.Flag, f.Box->isChecked());
    pane.SubCompassIsGlobal = chkIsGlobalCompass->isChecked();
    pane.AttitudeIsGlobal = chkIsGlobalAttitude->isChecked();
    pane.CTDIsGlobal = chkIsGlobalCTD->isChecked();
    pane.AuxMiniAttSenApplyOfs = chkAttitudeDepthOffset->isChecked();
}

QCheckBox* TfrmPopupSonarAppSetup::Box(const QString& Name) const
{
    return findChild<QCheckBox*>(Name);
}
