/*
 * Builds the Port Setup dialog's widgets and acts as the view that TPortSetup drives. The logic
 * pushes values in through ShowPorts, ShowAux and ShowAuxPort, and pulls the three ports back with
 * ReadPorts. User actions on the aux group go straight to the logic. OK and Cancel pass through
 * done, which lets the logic refuse the close and, on OK, apply the ports first. ShowPortSetup
 * runs the dialog modally and saves the channels once it is gone.
 */
#include "pellix/port_setup/system_setup_form.h"

#include "links/dc_com_port.h"
#include "pellix/channels/channel_manager.h"
#include "shell/main_window_host.h"
#include "widgets/shell_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Pellix {

namespace {

// The entries follow the TBaudRate order from br110 to LastBaudIndex, and ShowPorts and ReadPorts
// move the stored baud values as positions in this list.
QComboBox* baudList(QWidget* Parent)
{
    auto* c = new QComboBox(Parent);
    for (int b = br110; b <= int(LastBaudIndex); ++b)
        c->addItem(QString::fromLatin1(BaudRateName(TBaudRate(b))));
    return c;
}

// QSpinBox clamps setValue to this range, so a stored port outside it is shown, and read back, as
// the nearer end.
QSpinBox* portField(QWidget* Parent)
{
    auto* s = new QSpinBox(Parent);
    s->setRange(MinPortNumber, MaxPortNumber);
    return s;
}

} // namespace

// logic gets *this as its view in the initialiser list, before the body creates the widgets that
// the view methods touch.
TfrmSystemSetup::TfrmSystemSetup(TChannelManager* Channels, TRegistryCtrl* Store, QWidget* Parent)
    : QDialog(Parent), logic(*this, Channels, Store)
{
    setWindowTitle(QStringLiteral("Port Setup"));
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* sonar = new QGroupBox(QStringLiteral("Sonar COM Port"), this);
    auto* sonarForm = new QFormLayout(sonar);
    sePort = portField(sonar);
    cmbComBaud = baudList(sonar);
    sonarForm->addRow(QStringLiteral("Port"), sePort);
    sonarForm->addRow(QStringLiteral("Baud"), cmbComBaud);
    top->addWidget(sonar);

    // Takes the member pointers by reference so that each group's new widgets land in the dialog's
    // fields; unlike the sonar group, these groups have an Enabled box.
    const auto portGroup = [&](const QString& Title, QCheckBox*& Enabled, QComboBox*& Baud, QSpinBox*& Port) {
        auto* g = new QGroupBox(Title, this);
        auto* f = new QFormLayout(g);
        Enabled = new QCheckBox(QStringLiteral("Enabled"), g);
        Baud = baudList(g);
        Port = portField(g);
        f->addRow(Enabled);
        f->addRow(QStringLiteral("Port"), Port);
        f->addRow(QStringLiteral("Baud"), Baud);
        top->addWidget(g);
    };
    portGroup(QStringLiteral("GPS COM Port"), cbGpsPortEnabled, cmbGpsBaud, seGpsPort);
    portGroup(QStringLiteral("Navigation COM Port"), cbNavPortEnabled, cmbNavBaud, seNavPort);

    gbAux = new QGroupBox(QStringLiteral("Auxiliary Output Port"), this);
    auto* auxForm = new QFormLayout(gbAux);
    cbAuxPortEnabled = new QCheckBox(QStringLiteral("Enabled"), gbAux);
    edAuxPort = new QLineEdit(gbAux);
    edAuxPort->setReadOnly(true);
    btnSetupChan1 = new QPushButton(QStringLiteral("Setup"), gbAux);
    cmbAuxType = new QComboBox(gbAux);
    // The entry positions are the aux type indexes passed to AuxTypeChanged and taken by ShowAux;
    // there are three, the same as the settings' AuxTypeCount.
    cmbAuxType->addItems({QStringLiteral("Sonar Aux"), QStringLiteral("Cursor"), QStringLiteral("Aux + Cursor")});
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(edAuxPort);
    portRow->addWidget(btnSetupChan1);
    auxForm->addRow(cbAuxPortEnabled);
    auxForm->addRow(QStringLiteral("Port"), portRow);
    auxForm->addRow(QStringLiteral("Type"), cmbAuxType);
    top->addWidget(gbAux);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The aux port acts at once, whichever way the dialog closes.
    connect(cbAuxPortEnabled, &QCheckBox::clicked, this, [this](bool on) { logic.AuxEnabledClicked(on); });
    connect(btnSetupChan1, &QPushButton::clicked, this, [this] { logic.AuxSetupClicked(); });
    // activated, like QCheckBox::clicked, is emitted only for user actions, so the setCurrentIndex
    // and setChecked calls in ShowAux do not feed back into the logic.
    connect(cmbAuxType, &QComboBox::activated, this, [this](int i) { logic.AuxTypeChanged(i); });
}

void TfrmSystemSetup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore from minimised; only the
    // program's own show or exec makes the logic fill the dialog.
    if (!e->spontaneous())
        logic.Show();
}

void TfrmSystemSetup::done(int r)
{
    // When the logic refuses, the base done is skipped, so the dialog stays open for OK and Cancel
    // alike, and for Escape through reject.
    if (!logic.CloseQuery())
        return;
    // Accept runs before QDialog::done, while the widgets still hold the edited values.
    if (r == QDialog::Accepted)
        logic.Accept();
    QDialog::done(r);
}

void TfrmSystemSetup::SetOkEnabled(bool Enabled)
{
    btnOK->setEnabled(Enabled);
}

void TfrmSystemSetup::ShowPorts(const TPortSetupValues& V)
{
    sePort->setValue(V.SonarPort);
    cmbComBaud->setCurrentIndex(V.SonarBaud);
    cbGpsPortEnabled->setChecked(V.GpsEnabled);
    cmbGpsBaud->setCurrentIndex(V.GpsBaud);
    seGpsPort->setValue(V.GpsPort);
    cbNavPortEnabled->setChecked(V.NavEnabled);
    cmbNavBaud->setCurrentIndex(V.NavBaud);
    seNavPort->setValue(V.NavPort);
}

void TfrmSystemSetup::ReadPorts(TPortSetupValues& V) const
{
    V.SonarPort = sePort->value();
    V.SonarBaud = uint8_t(cmbComBaud->currentIndex());
    V.GpsEnabled = cbGpsPortEnabled->isChecked();
    V.GpsBaud = uint8_t(cmbGpsBaud->currentIndex());
    V.GpsPort = seGpsPort->value();
    V.NavEnabled = cbNavPortEnabled->isChecked();
    V.NavBaud = uint8_t(cmbNavBaud->currentIndex());
    V.NavPort = seNavPort->value();
}

void TfrmSystemSetup::ShowAux(bool Enabled, bool Open, const QString& PortText, int AuxType)
{
    // Disabling the group box also disables every child in it, including the Enabled box and the
    // Setup button.
    gbAux->setEnabled(Enabled);
    cbAuxPortEnabled->setChecked(Open);
    edAuxPort->setText(PortText);
    cmbAuxType->setCurrentIndex(AuxType);
}

void TfrmSystemSetup::ShowAuxPort(const QString& PortText)
{
    edAuxPort->setText(PortText);
}

void TfrmSystemSetup::FocusAux()
{
    gbAux->setFocus();
}

void TfrmSystemSetup::ShowError(const QString& Text)
{
    Prompts().Tell(this, Text, TShellPrompts::pkError);
}

bool ShowPortSetup(TChannelManager& Channels, QWidget* Parent)
{
    bool ok = false;
    {
        // The dialog lives in its own block so that it and its logic are destroyed before the
        // channels are saved; a null Parent falls back to the main window's dialog parent.
        TfrmSystemSetup dialog(&Channels, Channels.RegCtrl(), Parent ? Parent : MainWindowDialogParent());
        ok = dialog.exec() == QDialog::Accepted;
    }
    // Runs on OK and Cancel alike, after the dialog is gone.
    Channels.SaveAllChannels();
    return ok;
}

} // namespace Pellix
