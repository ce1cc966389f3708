/*
 * Base for dialogs that edit store values. The constructor lays out only OK and Cancel, and
 * SetContent places a subclass's layout above them. Each show enables OK and calls the subclass's
 * Load, but only when a store is present.
 */
#include "shell/setup/settings_dialog.h"

#include "core/registry_ctrl.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TSettingsDialog::TSettingsDialog(TRegistryCtrl* Reg, const QString& Caption, QWidget* parent) : QDialog(parent), reg(Reg)
{
    setWindowTitle(Caption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    // OK stays disabled when there is no store, so such a dialog can only be cancelled.
    btnOK->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addWidget(buttons);
}

void TSettingsDialog::SetContent(QLayout* Content)
{
    // Index 0 puts the content above the button box. The cast relies on layout() being the
    // QVBoxLayout built in the constructor.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, Content);
}

void TSettingsDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!reg)
        return;
    btnOK->setEnabled(true);
    Load();
}
