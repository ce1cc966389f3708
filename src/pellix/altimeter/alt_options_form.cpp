/*
 * Qt form for TAltOptions. It builds two group boxes of combo boxes and a check box, fills the
 * lists from the item functions, and forwards each control's change to the logic, which stores the
 * setting in the altimeter. The logic sets the controls back through ShowAltOptions and
 * SetGatingEnabled. RunAltOptions runs the dialog modally on the stack, so it is destroyed when
 * exec returns.
 */
#include "pellix/altimeter/alt_options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pellix {

namespace {

QComboBox* makeList(QWidget* Parent, const char* Name, const QStringList& Items, const char* Hint)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(QLatin1String(Name));
    box->addItems(Items);
    // A null hint leaves the list with no tool tip, as for the LED colour list.
    if (Hint)
        box->setToolTip(QLatin1String(Hint));
    return box;
}

}  // namespace

TfrmAltOptions::TfrmAltOptions(TAltimeter& Altimeter, QWidget* Parent)
    : QDialog(Parent, Qt::Tool), logic(*this, Altimeter)
{
    setObjectName(QStringLiteral("frmAltOptions"));
    setWindowTitle(QStringLiteral("Altimeter Options"));

    auto* processing = new QGroupBox(QStringLiteral(" Data Processing "), this);
    cbGating = makeList(processing, "cbGating", GatingItems(),
                        "Altitude valid within +/- Gating of last valid altitude ");
    cbLastHold = makeList(processing, "cbLastHold", HoldItems(), "Number of samples to hold last valid altitude");
    cbAveraging = makeList(processing, "cbAveraging", AveragingItems(),
                           "Number of samples used to calculate an average altitude");
    auto* p = new QFormLayout(processing);
    p->addRow(QStringLiteral("Gating"), cbGating);
    p->addRow(QStringLiteral("Hold Last Value"), cbLastHold);
    p->addRow(QStringLiteral("Averaging"), cbAveraging);

    auto* display = new QGroupBox(QStringLiteral("Digital Altitude Display"), this);
    cbLedColour = makeList(display, "cbLedColour", LedColourItems(), nullptr);
    cbLedEnabled = new QCheckBox(QStringLiteral("Enabled"), display);
    cbLedEnabled->setObjectName(QStringLiteral("cbLedEnabled"));
    auto* d = new QFormLayout(display);
    d->addRow(QStringLiteral("LED Colour"), cbLedColour);
    d->addRow(cbLedEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(processing);
    layout->addWidget(display);

    // Start runs before any connection exists, so filling the controls from the stored settings
    // triggers no change handler.
    logic.Start();
    connect(cbGating, &QComboBox::currentIndexChanged, this, [this](int i) { logic.GatingChanged(i); });
    connect(cbLastHold, &QComboBox::currentIndexChanged, this, [this](int i) { logic.HoldChanged(i); });
    connect(cbAveraging, &QComboBox::currentIndexChanged, this, [this](int i) { logic.AveragingChanged(i); });
    connect(cbLedColour, &QComboBox::currentIndexChanged, this, [this](int i) { logic.LedColourChanged(i); });
    connect(cbLedEnabled, &QCheckBox::toggled, this, [this](bool on) { logic.LedEnabledChanged(on); });
}

void TfrmAltOptions::ShowAltOptions(const TAltSettings& Settings)
{
    const auto show = [](QComboBox* Box, int Index) {
        // Blocking signals stops setCurrentIndex from reporting back into the logic and rewriting
        // the settings.
        const QSignalBlocker quiet(Box);
        // A stored index outside the list shows no selection; for example, an LED colour of 7
        // leaves the list empty.
        Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
    };
    show(cbGating, Settings.Gating);
    show(cbLastHold, Settings.Hold);
    show(cbAveraging, Settings.Averaging);
    show(cbLedColour, Settings.LedColour);
    // The blocker lasts until the function returns, covering setChecked.
    const QSignalBlocker quiet(cbLedEnabled);
    cbLedEnabled->setChecked(Settings.LedEnabled);
}

void TfrmAltOptions::SetGatingEnabled(bool Enabled)
{
    cbGating->setEnabled(Enabled);
}

void RunAltOptions(TAltimeter& Altimeter, QWidget* Parent)
{
    TfrmAltOptions dialog(Altimeter, Parent);
    // exec blocks until the dialog closes. Each change has already been applied, so the result is
    // not needed.
    dialog.exec();
}

}  // namespace Pellix
