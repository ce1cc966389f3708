/*
 * Edits the ISA card's enable flag, I/O base and interrupt under the store's system key. The base
 * class calls Load each time the dialog is shown, which fills the controls from the store. accept
 * keeps the dialog open until the base text parses as non-negative hexadecimal. The owner calls
 * Store after exec returns Accepted; Store checks the base again and writes nothing if it fails.
 */
#include "shell/setup/qelm_setup.h"

#include "core/bin_files.h"
#include "core/registry_ctrl.h"
#include "widgets/shell_prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString LanEnabled = QStringLiteral("LanEnabled");
const QString IoBase = QStringLiteral("IoBase");
const QString Irq = QStringLiteral("Irq");
} // namespace

TfrmQelmSetup::TfrmQelmSetup(TRegistryCtrl* Reg, QWidget* parent)
    : TSettingsDialog(Reg, QStringLiteral("Qelm Setup"), parent)
{
    auto* group = new QGroupBox(QStringLiteral(" ISA QELM Card "), this);
    meQelmBase = new QLineEdit(group);
    meQelmBase->setObjectName(QStringLiteral("meQelmBase"));
    meQelmBase->setToolTip(QStringLiteral("Qelm Card Io Base (def = 330)"));
    seQelmIrq = new QSpinBox(group);
    seQelmIrq->setObjectName(QStringLiteral("seQelmIrq"));
    // The spin box clamps any value outside 9..15, so a stored interrupt of 5 is shown as 9.
    seQelmIrq->setRange(9, 15);
    seQelmIrq->setValue(DefaultIrq);
    seQelmIrq->setToolTip(QStringLiteral("Qelm Card Irq No (def = 10)"));
    cbQelmEnabled = new QCheckBox(QStringLiteral("Enabled"), group);
    cbQelmEnabled->setObjectName(QStringLiteral("cbQelmEnabled"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Io Base"), group), 0, 0);
    grid->addWidget(meQelmBase, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hex"), group), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Irq"), group), 1, 0);
    grid->addWidget(seQelmIrq, 1, 1);
    grid->addWidget(cbQelmEnabled, 2, 1);
    auto* content = new QVBoxLayout;
    content->addWidget(group);
    SetContent(content);
}

void TfrmQelmSetup::Load()
{
    cbQelmEnabled->setChecked(reg->ReadBool(BinFiles::SystemKey, LanEnabled, false));
    // The base is shown zero-padded to at least three lowercase hex digits: the default 0x330
    // reads "330", and a stored 42 (0x2a) reads "02a".
    meQelmBase->setText(QString::asprintf("%3.3x", unsigned(reg->ReadInteger(BinFiles::SystemKey, IoBase, DefaultIoBase))));
    seQelmIrq->setValue(reg->ReadInteger(BinFiles::SystemKey, Irq, DefaultIrq));
}

bool TfrmQelmSetup::ioBase(int& Value) const
{
    bool ok = false;
    // The trimmed text is read in base 16. "-10" parses as -16 and is then refused by the sign
    // check; text that is not hexadecimal gives ok false.
    Value = meQelmBase->text().trimmed().toInt(&ok, 16);
    return ok && Value >= 0;
}

void TfrmQelmSetup::accept()
{
    int base = 0;
    // On a bad base the error is shown and the dialog stays open with the user's edits intact.
    if (!ioBase(base)) {
        Prompts().Tell(this, QStringLiteral("\"%1\" is not a hexadecimal I/O base").arg(meQelmBase->text()),
                       TShellPrompts::pkError);
        return;
    }
    QDialog::accept();
}

void TfrmQelmSetup::Store()
{
    int base = 0;
    if (!reg || !ioBase(base))
        return;
    reg->WriteBool(BinFiles::SystemKey, LanEnabled, cbQelmEnabled->isChecked());
    reg->WriteInteger(BinFiles::SystemKey, IoBase, base);
    reg->WriteInteger(BinFiles::SystemKey, Irq, seQelmIrq->value());
}
