#include "instruments/sidescan/sidescan_form_app_setup.h"

#include "instruments/sidescan/sidescan_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

constexpr TMenuFlagBoxes::TDef SidescanAppSetupFlags[] = {
    {"chkCursor", "Cursor", "CursorFormEnable"},       {"chkDisplay", "Display", "DisplayFormEnable"},
    {"chkPlotter", "Plotter", "PrinterFormEnable"},    {"chkConfig", "Config", "SonarConfigFormEnable"},
    {"chkSetup", "Setup", "SonarSetupFormEnable"},     {"chkSidescan", "Sidescan", "SidescanSetupFormEnable"},
    {"chkPosition", "Position", "PositionFormEnable"},
};

} // namespace

TfrmPopupSidescanAppSetup::TfrmPopupSidescanAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupSidescanAppSetup")),
      Form(qobject_cast<TbaSidescanForm*>(Data))
{
    TSidescanPane* pane = Form ? &Form->Pane() : nullptr;

    chkHints = NewHintsBox(this, pane ? pane->ShowHints : true, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    column->addWidget(chkHints);

    menuFlags.emplace(this, QStringLiteral("gbMenu"));
    menuFlags->AddFlags(
        SidescanAppSetupFlags, [pane](const QString& Flag) { return pane && pane->FormEnabled(Flag); },
        [this](const QString& Flag, bool On) { Form->Pane().SetFormEnabled(Flag, On); });
    menuFlags->Group()->setEnabled(pane && pane->ServiceMode());
    column->addWidget(menuFlags->Group());
    SetClientSize(QSize(ClientWidth, ClientHeight));
}

TfrmPopupSidescanAppSetup::~TfrmPopupSidescanAppSetup()
{
    writeBack();
}

void TfrmPopupSidescanAppSetup::writeBack()
{
    if (!Form)
        return;
    TSidescanPane& pane = Form->Pane();
    pane.ShowHints = chkHints->isChecked();
    menuFlags->WriteBack();
}
