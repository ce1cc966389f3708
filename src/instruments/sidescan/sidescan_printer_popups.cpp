/*
 * Two popups that work on the TSidescanPrinter passed as Data, held through a QPointer that goes
 * null if the printer is destroyed first. The printer popup drives SetEnabled and SetAldenOn from
 * its box and radio buttons, then always reads the printer's state back through UpdateFromPrinter;
 * Loaded hooks that method into PopupUpdate so changes made elsewhere show too, and the destructor
 * unhooks it. The Alden popup writes each control straight into Settings() while Ready is set, and
 * fills its controls with Ready cleared so the fill writes nothing back.
 * RegisterSidescanPrinterPopups installs both classes in the printer's static table, shared by
 * every printer.
 */
#include "instruments/sidescan/sidescan_printer_popups.h"

#include "instruments/sidescan/sidescan_printer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

// --- "Sidescan Printer" -------------------------------------------------------------------------

TfrmPopupSidescanPrinter::TfrmPopupSidescanPrinter(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Printer(qobject_cast<TSidescanPrinter*>(Data))
{
    setWindowTitle(QStringLiteral("Sidescan Printer"));
    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    rbEPC = new QRadioButton(QStringLiteral("EPC"), this);
    rbAlden = new QRadioButton(QStringLiteral("Alden"), this);
    grpPrinter = new QButtonGroup(this);
    grpPrinter->addButton(rbEPC, 0);
    grpPrinter->addButton(rbAlden, 1);
    butAldenSetup = new QPushButton(QStringLiteral("Alden Setup"), this);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    lblStatus->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    grid->addWidget(chkEnabled, 0, 0);
    grid->addWidget(butAldenSetup, 0, 1);
    grid->addWidget(rbEPC, 1, 0);
    grid->addWidget(rbAlden, 1, 1);
    grid->addWidget(lblStatus, 2, 0, 1, 2);

    // The box is read back after SetEnabled, so an enabling that fails unchecks it again and shows
    // the printer's Status.
    connect(chkEnabled, &QCheckBox::toggled, this, [this](bool on) {
        if (Ready && Printer)
            Printer->SetEnabled(on);
        UpdateFromPrinter();
    });
    // idClicked comes only from a user's click, never from setChecked, so the read-back in
    // UpdateFromPrinter cannot loop back here.
    connect(grpPrinter, &QButtonGroup::idClicked, this, [this](int id) {
        if (!Ready || !Printer)
            return;
        Printer->SetAldenOn(id == 1);
        // Changes nothing while the box agrees with the printer: the kind counts at the next start.
        Printer->SetEnabled(chkEnabled->isChecked());
        UpdateFromPrinter();
    });
    connect(butAldenSetup, &QPushButton::clicked, this, [this] {
        if (Printer)
            Printer->ToggleAldenSetupForm();
    });
}

// Without this the printer would keep a callback into a destroyed popup.
TfrmPopupSidescanPrinter::~TfrmPopupSidescanPrinter()
{
    if (Printer)
        Printer->PopupUpdate = nullptr;
}

void TfrmPopupSidescanPrinter::Loaded()
{
    TfrmPopup::Loaded();
    // From here on the printer's OnChange path refreshes this popup; it is cleared again in the
    // destructor.
    if (Printer)
        Printer->PopupUpdate = [this] { UpdateFromPrinter(); };
    UpdateFromPrinter();
}

void TfrmPopupSidescanPrinter::UpdateFromPrinter()
{
    if (!Printer)
        return;
    // Blocks toggled so that mirroring the printer does not call SetEnabled a second time.
    const QSignalBlocker block(chkEnabled);
    chkEnabled->setChecked(Printer->Enabled());
    (Printer->AldenOn() ? rbAlden : rbEPC)->setChecked(true);
    butAldenSetup->setEnabled(Printer->AldenOn());
    lblStatus->setText(Printer->Status());
    // A hidden label takes no room in the grid, so the popup has no empty row while the status is
    // empty.
    lblStatus->setVisible(!Printer->Status().isEmpty());
}

// --- "Alden Printer Setup" ----------------------------------------------------------------------

TfrmPopupSidescanAlden::TfrmPopupSidescanAlden(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Printer(qobject_cast<TSidescanPrinter*>(Data))
{
    setWindowTitle(QStringLiteral("Alden Printer Setup"));
    cxOpMode = new QComboBox(this);
    cxOpMode->addItems({QStringLiteral("Dual Chan"), QStringLiteral("Left Chan"), QStringLiteral("Right Chan")});
    chkNegative = new QCheckBox(QStringLiteral("Negative"), this);
    cxLineRepeat = new QComboBox(this);
    cxLineRepeat->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("Output"), this), 0, 0);
    grid->addWidget(cxOpMode, 0, 1);
    grid->addWidget(chkNegative, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Line Repeat"), this), 2, 0);
    grid->addWidget(cxLineRepeat, 2, 1);

    // A combo box reports -1 when it has no current item; that index is skipped rather than
    // stored.
    connect(cxOpMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Ready && Printer && i >= 0)
            Printer->Settings().OpMode = uint8_t(i);
    });
    connect(chkNegative, &QCheckBox::toggled, this, [this](bool on) {
        if (Ready && Printer)
            Printer->Settings().Negative = on;
    });
    connect(cxLineRepeat, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Ready && Printer && i >= 0)
            Printer->Settings().LineRepeat = uint16_t(i);
    });
}

TfrmPopupSidescanAlden::~TfrmPopupSidescanAlden()
{
    StoreControls();
}

void TfrmPopupSidescanAlden::Loaded()
{
    TfrmPopup::Loaded();
    LoadControls();
}

void TfrmPopupSidescanAlden::LoadControls()
{
    if (!Printer)
        return;
    // Ready is restored rather than set, so a call made before Loaded leaves the handlers off.
    const bool was = Ready;
    Ready = false;
    const TAldenSettings& s = Printer->Settings();
    // Out-of-range values only change what is shown: a LineRepeat of 7 shows "3", and
    // StoreControls writes 3 back when the popup closes.
    cxOpMode->setCurrentIndex(s.OpMode <= 2 ? s.OpMode : 0);
    chkNegative->setChecked(s.Negative);
    cxLineRepeat->setCurrentIndex(std::min<int>(s.LineRepeat, 3));
    Ready = was;
}

void TfrmPopupSidescanAlden::StoreControls()
{
    if (!Printer)
        return;
    TAldenSettings& s = Printer->Settings();
    // A missing selection (-1) is stored as 0, "Dual Chan" or no repeat.
    s.OpMode = uint8_t(std::max(cxOpMode->currentIndex(), 0));
    s.Negative = chkNegative->isChecked();
    s.LineRepeat = uint16_t(std::max(cxLineRepeat->currentIndex(), 0));
}

// Every printer's popup toggles open these classes from now on.
void RegisterSidescanPrinterPopups()
{
    TSidescanPrinter::SetPopupClass<TfrmPopupSidescanPrinter>(TSidescanPrinter::ppPrinter);
    TSidescanPrinter::SetPopupClass<TfrmPopupSidescanAlden>(TSidescanPrinter::ppAldenSetup);
}
