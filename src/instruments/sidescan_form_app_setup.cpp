/*
 * Builds the Sidescan pane's App Setup popup. The Hints box sets the pane's ShowHints as soon as
 * it is toggled. Below it is a two-column grid of menu-visibility boxes, made from the table below
 * and read from the pane's FormEnabled flags. The grid can be edited only when the pane is in
 * service mode. The flag boxes reach the pane only when the popup is destroyed, through writeBack,
 * which also writes ShowHints again.
 */
#include "instruments/sidescan_form_app_setup.h"

#include "instruments/sidescan_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// One menu-visibility box: its object name, its caption and the pane flag name it reads and
// writes.
struct SidescanAppSetupFlag
{
    const char* name;
    const char* caption;
    const char* flag;
};

constexpr SidescanAppSetupFlag SidescanAppSetupFlags[] = {
    {"chkCursor", "Cursor", "CursorFormEnable"},       {"chkDisplay", "Display", "DisplayFormEnable"},
    {"chkPlotter", "Plotter", "PrinterFormEnable"},    {"chkConfig", "Config", "SonarConfigFormEnable"},
    {"chkSetup", "Setup", "SonarSetupFormEnable"},     {"chkSidescan", "Sidescan", "SidescanSetupFormEnable"},
    {"chkPosition", "Position", "PositionFormEnable"},
};

} // namespace

TfrmPopupSidescanAppSetup::TfrmPopupSidescanAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaSidescanForm*>(Data))
{
    setWindowTitle(QStringLiteral("App Setup"));
    setObjectName(QStringLiteral("TfrmPopupSidescanAppSetup"));
    // Null when Data is not a TbaSidescanForm. The hints box then starts checked, the flag boxes
    // start unchecked, and the grid is disabled.
    TSidescanPane* pane = Form ? &Form->Pane() : nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, CaptionHeight + 4, 4, 4);

    chkHints = new QCheckBox(QStringLiteral("Hints"), this);
    chkHints->setObjectName(QStringLiteral("chkHints"));
    chkHints->setChecked(pane ? pane->ShowHints : true);
    // Form is checked at each toggle because the form may be gone while the popup is still open.
    connect(chkHints, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    layout->addWidget(chkHints);

    gbMenu = new QGroupBox(QStringLiteral("Menu Visibility"), this);
    gbMenu->setObjectName(QStringLiteral("gbMenu"));
    auto* grid = new QGridLayout(gbMenu);
    int i = 0;
    for (const SidescanAppSetupFlag& d : SidescanAppSetupFlags) {
        const QString flag = QLatin1String(d.flag);
        auto* b = new QCheckBox(QLatin1String(d.caption), gbMenu);
        b->setObjectName(QLatin1String(d.name));
        b->setChecked(pane && pane->FormEnabled(flag));
        // Table order sets the position: entry i goes to row i / 2, column i % 2, so Position (i =
        // 6) sits alone at row 3, column 0.
        grid->addWidget(b, i / 2, i % 2);
        // Kept with its flag name so that writeBack can set each flag from its own box.
        flags.push_back({b, flag});
        ++i;
    }
    gbMenu->setEnabled(pane && pane->ServiceMode());
    layout->addWidget(gbMenu);
    SetClientSize(QSize(ClientWidth, ClientHeight));
}

TfrmPopupSidescanAppSetup::~TfrmPopupSidescanAppSetup()
{
    // Flag changes made in the grid take effect only here. With no form left, writeBack does
    // nothing.
    writeBack();
}

void TfrmPopupSidescanAppSetup::writeBack()
{
    if (!Form)
        return;
    TSidescanPane& pane = Form->Pane();
    pane.ShowHints = chkHints->isChecked();
    for (const FlagBox& f : flags)
        pane.SetFormEnabled(f.Flag, f.Box->isChecked());
}

QCheckBox* TfrmPopupSidescanAppSetup::Box(const QString& Name) const
{
    // Searches all descendants, so it also finds the flag boxes inside the group box.
    return findChild<QCheckBox*>(Name);
}
