/*
 * Builds the SBP Setup popup's three checkboxes, each bound by name to a bit of a head control
 * parameter, and captions each one by its current state. Every box's OnChanged calls ShowCaptions,
 * and Loaded calls it too, so the captions match the head from the first load onward.
 */
#include "sonar/popup_sonar_sbp_setup.h"

#include "widgets/head_controls.h"

#include <QVBoxLayout>

TfrmPopupSonarSBPSetup::TfrmPopupSonarSBPSetup(QWidget* Owner, QObject* Data) : TfrmPopupHead(Owner, Data)
{
    setWindowTitle(QStringLiteral("SBP Setup"));
    auto* layout = new QVBoxLayout(this);
    const std::pair<THeadBitCheckbox**, std::pair<const char*, const char*>> boxes[] = {
        {&cb_Dual, {"HeadControls", "toggleadcmux"}},
        {&cb_Chan2, {"HeadControls", "chan2"}},
        {&cb_Ctl2_ForceCh2Detects, {"HeadControls2", "CTL2_ForceCh2Detects"}}};
    for (const auto& [box, names] : boxes) {
        *box = new THeadBitCheckbox(this);
        (*box)->DispProp.BitParam = QString::fromLatin1(names.first);
        (*box)->DispProp.Bit = QString::fromLatin1(names.second);
        (*box)->OnChanged = [this](QObject*) { ShowCaptions(); };
        layout->addWidget(*box);
    }
}

void TfrmPopupSonarSBPSetup::Loaded()
{
    TfrmPopupHead::Loaded();
    ShowCaptions();
}

void TfrmPopupSonarSBPSetup::ShowCaptions()
{
    const bool chan2 = cb_Chan2->isChecked();
    cb_Dual->setText(cb_Dual->isChecked() ? QStringLiteral("HF + LF") : QStringLiteral("HF or LF"));
    cb_Chan2->setText(chan2 ? QStringLiteral("Ch2 HF") : QStringLiteral("Ch1 LF"));
    // The detects caption reads HF Det when this box is checked or when channel 2 is selected.
    cb_Ctl2_ForceCh2Detects->setText(cb_Ctl2_ForceCh2Detects->isChecked() || chan2 ? QStringLiteral("HF Det")
                                                                                     : QStringLiteral("LF Det"));
}
