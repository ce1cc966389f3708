/*
 * Edits one channel's serial settings under the key it is given. The constructor builds the form
 * and, when a store is present, fills it from that key. accept writes all four values back before
 * closing, and Cancel writes nothing. Without a store the controls keep their initial values and
 * OK only closes the dialog.
 */
#include "shell/setup/qelm_setup_form.h"

#include "core/registry_ctrl.h"
#include "links/dc_com_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

TQelmSetupForm::TQelmSetupForm(QWidget* Parent, const QString& Key, TRegistryCtrl* Store)
    : QDialog(Parent), key(Key), store(Store)
{
    setWindowTitle(QStringLiteral("QelmSetupForm"));
    auto* form = new QFormLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);
    cbBaud = new QComboBox(this);
    // Item i is the name of TBaudRate(br110 + i). The combo index is therefore exactly what is
    // read from and written to the store as the baud byte.
    for (int b = br110; b <= brUser; ++b)
        cbBaud->addItem(QString::fromLatin1(BaudRateName(TBaudRate(b))));
    cbV3Mode = new QCheckBox(this);
    seRxSleep = new QSpinBox(this);
    seRxSleep->setRange(0, 1000);
    seRxSleep->setToolTip(QStringLiteral("Rx Thread Sleep time"));
    cbUseEventChar = new QCheckBox(this);
    form->addRow(QStringLiteral("Baud"), cbBaud);
    form->addRow(QStringLiteral("V3 Mode"), cbV3Mode);
    form->addRow(QStringLiteral("Rx Sleep"), seRxSleep);
    form->addRow(QStringLiteral("Use Event Char"), cbUseEventChar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (store) {
        const uint8_t baud = store->ReadByte(key, QStringLiteral("Baud"), br115200);
        // A stored byte above brUser has no matching item, so the selection falls back to
        // br115200.
        cbBaud->setCurrentIndex(baud <= brUser ? int(baud) : int(br115200));
        cbV3Mode->setChecked(store->ReadBool(key, QStringLiteral("ComV3Mode"), false));
        // Stored values outside 0..1000 are clamped by the spin box.
        seRxSleep->setValue(store->ReadInteger(key, QStringLiteral("ComRxSleepTime"), 1));
        cbUseEventChar->setChecked(store->ReadBool(key, QStringLiteral("ComUseEventChar"), false));
    }
}

uint8_t TQelmSetupForm::Baud() const
{
    return uint8_t(cbBaud->currentIndex());
}

// Only OK stores: Cancel leaves the channel as it was.
void TQelmSetupForm::accept()
{
    if (store) {
        store->WriteBool(key, QStringLiteral("ComUseEventChar"), cbUseEventChar->isChecked());
        store->WriteByte(key, QStringLiteral("Baud"), Baud());
        store->WriteBool(key, QStringLiteral("ComV3Mode"), cbV3Mode->isChecked());
        store->WriteInteger(key, QStringLiteral("ComRxSleepTime"), seRxSleep->value());
    }
    QDialog::accept();
}
