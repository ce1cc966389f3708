#include "links/dialogs/comms_setup.h"

#include "core/core_prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace CommsSlots {

const std::array<TSlot, Count> Slots = {{
    {"cbLoLanBaud", skIndex}, {"cbHiLanBaud", skIndex}, {"cbLoSens", skIndex},   {"cbHiSens", skIndex},
    {"cbETmo", skIndex},      {"cbLoBaud0", skBaud},    {"cbHiBaud0", skBaud},   {"cbLoParity0", skIndex},
    {"cbHiParity0", skIndex}, {"cbLoData0", skIndex},   {"cbHiData0", skIndex},  {"cbLoBaud1", skBaud},
    {"cbHiBaud1", skBaud},    {"cbLoParity1", skIndex}, {"cbHiParity1", skIndex}, {"cbLoData1", skIndex},
    {"cbHiData1", skIndex},
}};

int ItemOf(TKind Kind, uint8_t Stored, int Items)
{
    if (Kind == skBaud)
        return std::clamp(int(Stored) - BaudOffset, 0, Items - 1);
    return Stored;
}

uint8_t StoredOf(TKind Kind, int Item)
{
    return uint8_t(Kind == skBaud ? Item + BaudOffset : Item);
}

} // namespace CommsSlots

namespace {

using namespace CommsSlots;

enum Slot {
    LoLanBaud, HiLanBaud, LoSens, HiSens, ETmo, LoBaud0, HiBaud0, LoParity0, HiParity0, LoData0, HiData0,
    LoBaud1, HiBaud1, LoParity1, HiParity1, LoData1, HiData1
};

const QStringList LanBauds = {"2500", "1250", "625", "312", "156", "78"};
const QStringList Sensitivities = {"Increase", "Decrease", "Neutral"};
const QStringList Timeouts = {"00", "01", "10", "11 ( Normal)"};
const QStringList Bauds = {"4800", "9600", "19200", "38400", "57600", "115200"};
const QStringList Parities = {"None", "Odd", "Even", "Mark", "Space"};
const QStringList DataBits = {"8 Bits", "7 Bits"};

const QStringList& itemsOf(int slot)
{
    switch (slot) {
    case LoLanBaud: case HiLanBaud: return LanBauds;
    case LoSens: case HiSens: return Sensitivities;
    case ETmo: return Timeouts;
    case LoBaud0: case HiBaud0: case LoBaud1: case HiBaud1: return Bauds;
    case LoParity0: case HiParity0: case LoParity1: case HiParity1: return Parities;
    default: return DataBits;
    }
}

bool isHub(uint8_t subtype)
{
    return subtype == 13 || subtype == 19 || subtype == 27;
}

} // namespace

TfrmCommsSetup::TfrmCommsSetup(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Comms Setup"));
    for (int i = 0; i < Count; ++i) {
        auto* cb = new QComboBox(this);
        cb->setObjectName(QLatin1String(Slots[size_t(i)].Name));
        cb->addItems(itemsOf(i));
        // Only the baud rates may be changed; the rest are shown and written back as they are.
        const bool baud = Slots[size_t(i)].Kind == skBaud || i == LoLanBaud || i == HiLanBaud;
        cb->setEnabled(baud);
        combos[size_t(i)] = cb;
    }
    connect(cbHiLanBaud(), &QComboBox::activated, this, [this] { cbHiLanBaudChange(); });

    auto asyncGroup = [this](const QString& title, int base) {
        auto* g = new QGroupBox(title, this);
        auto* grid = new QGridLayout(g);
        grid->addWidget(new QLabel(QStringLiteral("Lo Speed"), g), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Hi Speed"), g), 0, 2);
        const char* rows[] = {"Baud", "Parity", "Data"};
        for (int r = 0; r < 3; ++r) {
            grid->addWidget(new QLabel(QLatin1String(rows[r]), g), r + 1, 0);
            grid->addWidget(combos[size_t(base + 2 * r)], r + 1, 1);
            grid->addWidget(combos[size_t(base + 2 * r + 1)], r + 1, 2);
        }
        return g;
    };
    auto* arcnet = new QGroupBox(QStringLiteral("ARCNET"), this);
    auto* ag = new QGridLayout(arcnet);
    ag->addWidget(new QLabel(QStringLiteral("Lo Speed"), arcnet), 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("Hi Speed"), arcnet), 0, 2);
    ag->addWidget(new QLabel(QStringLiteral("Baud"), arcnet), 1, 0);
    ag->addWidget(combos[LoLanBaud], 1, 1);
    ag->addWidget(combos[HiLanBaud], 1, 2);
    ag->addWidget(new QLabel(QStringLiteral("Sensitivity"), arcnet), 2, 0);
    ag->addWidget(combos[LoSens], 2, 1);
    ag->addWidget(combos[HiSens], 2, 2);
    ag->addWidget(new QLabel(QStringLiteral("ETmo"), arcnet), 3, 0);
    ag->addWidget(combos[ETmo], 3, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QVBoxLayout(this);
    top->addWidget(asyncGroup(QStringLiteral("Async 0 (Serial LAN AUX 1)"), LoBaud0));
    top->addWidget(asyncGroup(QStringLiteral("Async 1 (Head Aux/ Qelm Vusk)"), LoBaud1));
    top->addWidget(arcnet);
    top->addWidget(buttons);
}

QComboBox* TfrmCommsSetup::cbHiLanBaud() const
{
    return combos[HiLanBaud];
}

void TfrmCommsSetup::SetRecord(const TRecord& Record, uint8_t Subtype)
{
    record = Record;
    subtype = Subtype;
}

void TfrmCommsSetup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    for (int i = 0; i < Count; ++i) {
        QComboBox* cb = combos[size_t(i)];
        // An index the list does not hold selects nothing and is written back unchanged.
        cb->setCurrentIndex(ItemOf(Slots[size_t(i)].Kind, record[size_t(2 * i)], cb->count()));
    }
    if (subtype == 27)
        for (int i : {LoBaud0, HiBaud0, LoBaud1, HiBaud1, LoLanBaud})
            combos[size_t(i)]->setEnabled(false);
}

void TfrmCommsSetup::done(int r)
{
    if (r == QDialog::Accepted) {
        for (int i = 0; i < Count; ++i) {
            const int item = combos[size_t(i)]->currentIndex();
            if (item >= 0)
                record[size_t(2 * i)] = StoredOf(Slots[size_t(i)].Kind, item);
        }
    }
    QDialog::done(r);
}

void TfrmCommsSetup::cbHiLanBaudChange()
{
    QComboBox* cb = cbHiLanBaud();
    const QString rate = cb->currentText();
    if (!isHub(subtype) || rate == "78" || rate == "156" || rate == "312")
        return;
    CorePrompts().Tell(QStringLiteral("78,156,312kBaud are the only possible options with this device. Resetting to 156kBaud default..."),
                       windowTitle(), TCorePrompts::pkInformation);
    cb->setCurrentIndex(cb->findText(QStringLiteral("156")));
}
