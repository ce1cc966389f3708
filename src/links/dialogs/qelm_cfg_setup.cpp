/*
 * Builds the interface card's "Qelm Setup" dialog and moves its settings between the block and the
 * controls. The constructor lays out the controls shown on every card and the groups shown only on
 * the PCI card, then calls checkPciCard once; that records pciMode and lanRev from the head's
 * connection for the dialog's whole life. CfgToControls loads the block into fields, shows or
 * hides groups by pciMode and Node, and fills the controls. ControlsToCfg starts from a copy of
 * fields and overwrites it from the controls. A control that shows nothing keeps the value last
 * loaded, so CfgToControls must run before ControlsToCfg.
 */
#include "links/dialogs/qelm_cfg_setup.h"

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "links/con_qelm_group.h"
#include "links/con_qelm_wdm.h"
#include "links/dialogs/cfg_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds a group box named Name with one radio button per item, stacked in that order, and fills
// Buttons in place. The array reference makes N the item count, so an item list whose size differs
// from the Buttons array does not compile. Each button is named Name plus its index, for example
// "rgSerialLan0" to "rgSerialLan4", and its id in the button group is its index, so checkedId is
// the stored list index.
template <size_t N>
QGroupBox* qelmRadioGroup(QWidget* Parent, const char* Name, const QString& Caption, const char* const (&Items)[N],
                          std::array<QRadioButton*, N>& Buttons)
{
    auto* g = new QGroupBox(Caption, Parent);
    g->setObjectName(QLatin1String(Name));
    auto* l = new QVBoxLayout(g);
    // Parenting the button group to the box gives it the box's lifetime; qelmCheckItem and
    // qelmCheckedItem reach it through Buttons[0]->group(), so Buttons[0] must exist.
    auto* exclusive = new QButtonGroup(g);
    for (size_t i = 0; i < N; ++i) {
        Buttons[i] = new QRadioButton(QLatin1String(Items[i]), g);
        Buttons[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(Name)).arg(i));
        exclusive->addButton(Buttons[i], int(i));
        l->addWidget(Buttons[i]);
    }
    return g;
}

// A stored item the group does not hold shows none checked.
template <size_t N>
void qelmCheckItem(std::array<QRadioButton*, N>& Buttons, uint8_t Index)
{
    QButtonGroup* exclusive = Buttons[0]->group();
    // In an exclusive group Qt refuses to uncheck the checked button, so exclusivity is off while
    // the loop runs. That lets an index outside 0..N-1, such as 7 among 5 modes, leave every
    // button unchecked.
    exclusive->setExclusive(false);
    for (size_t i = 0; i < N; ++i)
        Buttons[i]->setChecked(i == Index);
    exclusive->setExclusive(true);
}

// checkedId is -1 when no button is checked, and then Kept is returned. A stored index the group
// cannot show therefore goes back into the block unchanged.
template <size_t N>
uint8_t qelmCheckedItem(const std::array<QRadioButton*, N>& Buttons, uint8_t Kept)
{
    const int id = Buttons[0]->group()->checkedId();
    return id >= 0 ? uint8_t(id) : Kept;
}

} // namespace

TfrmQelmCfgSetup::TfrmQelmCfgSetup(TConHead* head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("Qelm Setup"));
    // Two columns: on the left the controls of every card, on the right the PCI card's groups.
    auto* top = new QHBoxLayout(ClientArea());

    // --- every card -------------------------------------------------------------------------
    auto* card = new QVBoxLayout;
    // Shown only when the dialog's node is the split card's node, 254 (see CfgToControls).
    gbSplitQelm = new QGroupBox(QStringLiteral("SplitQelm (JBox)"), ClientArea());
    gbSplitQelm->setObjectName(QStringLiteral("gbSplitQelm"));
    auto* split = new QGridLayout(gbSplitQelm);
    // The 0-255 range matches the one-byte AuxNode field.
    seAuxNode = CfgWidgets::Spin(gbSplitQelm, QStringLiteral("seAuxNode"), 0, 255);
    split->addWidget(new QLabel(QStringLiteral("Aux Node"), gbSplitQelm), 0, 0);
    split->addWidget(seAuxNode, 0, 1);
    chkAux1Sec = CfgWidgets::Check(gbSplitQelm, QStringLiteral("chkAux1Sec"), QStringLiteral("Aux 1 Sec"));
    split->addWidget(chkAux1Sec, 1, 0, 1, 2);
    card->addWidget(gbSplitQelm);
    // Shown only on the card's own node, 255.
    chkEnableBaro = CfgWidgets::Check(ClientArea(), QStringLiteral("chkEnableBaro"), QStringLiteral("EnableBaro"));
    card->addWidget(chkEnableBaro);
    card->addStretch();
    top->addLayout(card);

    // --- the PCI card -----------------------------------------------------------------------
    auto* pci = new QVBoxLayout;
    // Index 0 is "Normal Analog" and index 1 is "TTL"; ControlsToCfg reads Ttl from button 1.
    static const char* const arcnetItems[] = {"Normal Analog", "TTL"};
    rgArcnetMode = qelmRadioGroup(ClientArea(), "rgArcnetMode", QStringLiteral("ARCNET"), arcnetItems, rbArcnetMode);
    pci->addWidget(rgArcnetMode);

    // Holds the comms speed group and the Async 3 lists, so hiding it for a non-PCI card hides
    // both.
    panQelmV4 = new QWidget(ClientArea());
    panQelmV4->setObjectName(QStringLiteral("panQelmV4"));
    auto* v4 = new QVBoxLayout(panQelmV4);
    v4->setContentsMargins(0, 0, 0, 0);
    static const char* const speedItems[] = {"Lo Speed", "Hi Speed"};
    rgCommsSpeed = qelmRadioGroup(panQelmV4, "rgCommsSpeed", QStringLiteral("Comms Speed"), speedItems, rbCommsSpeed);
    v4->addWidget(rgCommsSpeed);
    auto* async = new QGroupBox(QStringLiteral("Async 3"), panQelmV4);
    auto* lists = new QGridLayout(async);
    // A list's row number is the index stored in the block, so reordering these items changes what
    // the stored bytes mean.
    const QStringList bauds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    const QStringList parities = {"None", "Odd", "Even", "Mark", "Space"};
    const QStringList dataBits = {"8 Bits", "7 Bits"};
    cbLoBaud0 = CfgWidgets::List(async, "cbLoBaud0", bauds);
    cbLoParity0 = CfgWidgets::List(async, "cbLoParity0", parities);
    cbLoData0 = CfgWidgets::List(async, "cbLoData0", dataBits);
    // The high-speed lists take the low-speed lists' items.
    auto sameItems = [](const QComboBox* From) {
        QStringList items;
        for (int i = 0; i < From->count(); ++i)
            items << From->itemText(i);
        return items;
    };
    cbHiBaud0 = CfgWidgets::List(async, "cbHiBaud0", sameItems(cbLoBaud0));
    cbHiParity0 = CfgWidgets::List(async, "cbHiParity0", sameItems(cbLoParity0));
    cbHiData0 = CfgWidgets::List(async, "cbHiData0", sameItems(cbLoData0));
    // Parity and data bits are shown but cannot be changed. ControlsToCfg still reads them, so
    // they write back what they loaded, or the kept value.
    for (QComboBox* cb : {cbLoParity0, cbHiParity0, cbLoData0, cbHiData0})
        cb->setEnabled(false);
    lists->addWidget(new QLabel(QStringLiteral("Lo Speed"), async), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Hi Speed"), async), 0, 2);
    const char* rows[] = {"Baud", "Parity", "Data"};
    // One row per setting, low speed in column 1 and high speed in column 2, under the header
    // labels in row 0.
    const std::array<std::array<QComboBox*, 2>, 3> cells = {{{cbLoBaud0, cbHiBaud0}, {cbLoParity0, cbHiParity0}, {cbLoData0, cbHiData0}}};
    for (int r = 0; r < 3; ++r) {
        lists->addWidget(new QLabel(QLatin1String(rows[r]), async), r + 1, 0);
        lists->addWidget(cells[size_t(r)][0], r + 1, 1);
        lists->addWidget(cells[size_t(r)][1], r + 1, 2);
    }
    v4->addWidget(async);
    pci->addWidget(panQelmV4);

    gbLanRev = new QGroupBox(QStringLiteral("Lan Rev"), ClientArea());
    gbLanRev->setObjectName(QStringLiteral("gbLanRev"));
    auto* rev = new QVBoxLayout(gbLanRev);
    panLanRev = new QLabel(gbLanRev);
    panLanRev->setObjectName(QStringLiteral("panLanRev"));
    rev->addWidget(panLanRev);
    pci->addWidget(gbLanRev);

    gbPciSettings = new QGroupBox(QStringLiteral("PCI Settings"), ClientArea());
    gbPciSettings->setObjectName(QStringLiteral("gbPciSettings"));
    auto* settings = new QVBoxLayout(gbPciSettings);
    chkPciAutoBaud = CfgWidgets::Check(gbPciSettings, QStringLiteral("chkPciAutoBaud"), QStringLiteral("Auto Baud"));
    settings->addWidget(chkPciAutoBaud);
    static const char* const lanItems[] = {"AUX 1 232, AUX 2 232", "AUX 1 485, AUX 2 232", "AUX 1 232, AUX 2 485",
                                           "AUX 1 485, AUX 2 485", "AUX 1 422, AUX 2 N/A"};
    rgSerialLan = qelmRadioGroup(gbPciSettings, "rgSerialLan", QStringLiteral("PCI QELM Serial LAN"), lanItems, rbSerialLan);
    settings->addWidget(rgSerialLan);
    pci->addWidget(gbPciSettings);
    pci->addStretch();
    top->addLayout(pci);

    // The probe runs only here; the visibility it decides is applied later, in CfgToControls.
    checkPciCard();
}

// Starts from non-PCI and follows the chain head, connection, master of node 255 cast to the card
// group, then the group's PCI link. A missing head or connection, a master that is not a
// TConQelmGroup, no link or an inactive link all leave pciMode false and lanRev 0.
void TfrmQelmCfgSetup::checkPciCard()
{
    pciMode = false;
    lanRev = 0;
    TBasicConExchange* ex = Head ? Head->Connection() : nullptr;
    auto* group = ex ? qobject_cast<TConQelmGroup*>(ex->GetMaster(TQelmCfg::CardNode)) : nullptr;
    TConQelmWdm* link = group ? group->PciLink() : nullptr;
    if (link && link->Active()) {
        pciMode = true;
        lanRev = uint8_t(link->LanRevision());
    }
}

void TfrmQelmCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    fields.Load(Cfg);

    // The four PCI-only parts follow pciMode together. Without the card only the split box and the
    // EnableBaro check can remain, each depending on Node.
    for (QWidget* w : std::initializer_list<QWidget*>{rgArcnetMode, panQelmV4, gbLanRev, gbPciSettings})
        w->setVisible(pciMode);
    // Two uppercase hex digits, for example a revision of 10 shows as "0A".
    panLanRev->setText(QStringLiteral("%1").arg(lanRev, 2, 16, QLatin1Char('0')).toUpper());
    gbSplitQelm->setVisible(Node == TQelmCfg::SplitQelmNode);
    chkEnableBaro->setVisible(Node == TQelmCfg::CardNode);
    // Set even while the group is hidden, so ControlsToCfg reads HiSpeed back as loaded.
    rbCommsSpeed[fields.HiSpeed ? 1 : 0]->setChecked(true);
    // Only the speed choice depends on the speed switch; the Async 3 lists stay visible.
    rgCommsSpeed->setVisible(fields.SpeedSwitch);

    rbArcnetMode[fields.Ttl ? 1 : 0]->setChecked(true);
    chkPciAutoBaud->setChecked(fields.AutoBaud);
    seAuxNode->setValue(fields.AuxNode);
    chkAux1Sec->setChecked(fields.Aux1Sec);
    chkEnableBaro->setChecked(fields.EnableBaro);
    CfgWidgets::SelectStored(cbLoBaud0, fields.LoBaud);
    CfgWidgets::SelectStored(cbHiBaud0, fields.HiBaud);
    CfgWidgets::SelectStored(cbLoParity0, fields.LoParity);
    CfgWidgets::SelectStored(cbHiParity0, fields.HiParity);
    CfgWidgets::SelectStored(cbLoData0, fields.LoData);
    CfgWidgets::SelectStored(cbHiData0, fields.HiData);
    // Goes through qelmCheckItem because a stored mode outside 0..4 must show no button checked.
    qelmCheckItem(rbSerialLan, fields.SerialLan);
    // Without the PCI card's groups the dialog is only as wide as what it still shows.
    adjustSize();
}

void TfrmQelmCfgSetup::ControlsToCfg()
{
    // The copy keeps fields that no control edits, such as SpeedSwitch, as they were loaded.
    TQelmCfg f = fields;
    f.Ttl = rbArcnetMode[1]->isChecked();
    f.AutoBaud = chkPciAutoBaud->isChecked();
    f.AuxNode = uint8_t(seAuxNode->value());
    f.Aux1Sec = chkAux1Sec->isChecked();
    f.EnableBaro = chkEnableBaro->isChecked();
    f.HiSpeed = rbCommsSpeed[1]->isChecked();
    // Each list falls back to its last loaded index when it has no selection.
    f.LoBaud = CfgWidgets::SelectedOr(cbLoBaud0, fields.LoBaud);
    f.HiBaud = CfgWidgets::SelectedOr(cbHiBaud0, fields.HiBaud);
    f.LoParity = CfgWidgets::SelectedOr(cbLoParity0, fields.LoParity);
    f.HiParity = CfgWidgets::SelectedOr(cbHiParity0, fields.HiParity);
    f.LoData = CfgWidgets::SelectedOr(cbLoData0, fields.LoData);
    f.HiData = CfgWidgets::SelectedOr(cbHiData0, fields.HiData);
    f.SerialLan = qelmCheckedItem(rbSerialLan, fields.SerialLan);
    // Store also derives byte 46 from the chosen speed's sensitivity and bytes 68-72 from the
    // serial LAN mode.
    f.Store(Cfg);
}
