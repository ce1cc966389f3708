#include "links/dialogs/modem_cfg_setup.h"

#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QComboBox* modemCfgCombo(QWidget* Parent, const char* Name)
{
    auto* b = new QComboBox(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setSizeAdjustPolicy(QComboBox::AdjustToContents);   // the lists come at show time
    return b;
}

void modemCfgFill(QComboBox* Box, const QStringList& Items)
{
    const QSignalBlocker quiet(Box);
    Box->clear();
    Box->addItems(Items);
}

} // namespace

TModemCfgSetupForm::TModemCfgSetupForm(const TModemKind& Kind, QWidget* parent)
    : TBasicUserCfgSetupForm(parent), kind(Kind)
{
    settings = new QWidget(ClientArea());
    settingsLayout = new QFormLayout(settings);
    cb_PSUType = modemCfgCombo(settings, "cb_PSUType");
    cb_TXPower = modemCfgCombo(settings, "cb_TXPower");
    cb_UnitMode = modemCfgCombo(settings, "cb_UnitMode");
    cb_SyncFCode = modemCfgCombo(settings, "cb_SyncFCode");
    cb_USBLFCode = modemCfgCombo(settings, "cb_USBLFCode");
    cb_DataFCode = modemCfgCombo(settings, "cb_DataFCode");
    cb_BitRate = modemCfgCombo(settings, "cb_BitRate");
    cb_IDBits = modemCfgCombo(settings, "cb_IDBits");
    cb_PktBits = modemCfgCombo(settings, "cb_PktBits");
    cb_UnitID = modemCfgCombo(settings, "cb_UnitID");
    ck_ForceV4Mode = CfgWidgets::Check(settings, "ck_ForceV4Mode", QStringLiteral("Force V4 Mode"));
    ck_ForceDefaults = CfgWidgets::Check(settings, "ck_ForceDefaults", QStringLiteral("Force Defaults"));
    ck_ComRxTMO = CfgWidgets::Check(settings, "ck_ComRxTMO", QStringLiteral("COM Rx Timeout"));
    cb_AuxPortMode = modemCfgCombo(settings, "cb_AuxPortMode");

    settingsLayout->addRow(QStringLiteral("PSU Type"), cb_PSUType);
    settingsLayout->addRow(QStringLiteral("Tx Power"), cb_TXPower);
    settingsLayout->addRow(QStringLiteral("Unit Mode"), cb_UnitMode);
    settingsLayout->addRow(QStringLiteral("RxHdr  Code"), cb_SyncFCode);
    settingsLayout->addRow(QStringLiteral("NavTxCode"), cb_USBLFCode);
    settingsLayout->addRow(QStringLiteral("Data Code"), cb_DataFCode);
    settingsLayout->addRow(QStringLiteral("Bit Rate"), cb_BitRate);
    settingsLayout->addRow(QStringLiteral("ID Bits"), cb_IDBits);
    settingsLayout->addRow(QStringLiteral("Data Bits"), cb_PktBits);
    settingsLayout->addRow(QStringLiteral("ID Code"), cb_UnitID);
    settingsLayout->addRow(ck_ForceV4Mode);
    settingsLayout->addRow(ck_ForceDefaults);
    settingsLayout->addRow(ck_ComRxTMO);
    settingsLayout->addRow(QStringLiteral("Aux Port Mode"), cb_AuxPortMode);

    connect(cb_IDBits, &QComboBox::currentIndexChanged, this, [this] { idBitsChanged(); });
}

QPushButton* TModemCfgSetupForm::NewButton(const QString& Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption, ClientArea());
    b->setObjectName(Name);
    b->setAutoDefault(false);
    return b;
}

void TModemCfgSetupForm::showEvent(QShowEvent* e)
{
    fillLists();
    TBasicUserCfgSetupForm::showEvent(e);
}

void TModemCfgSetupForm::fillLists()
{
    modemCfgFill(cb_PSUType, ModemCfg::PsuTypes());
    modemCfgFill(cb_TXPower, ModemCfg::TxPowers());
    modemCfgFill(cb_UnitMode, kind.UnitModes);
    modemCfgFill(cb_SyncFCode, ModemCfg::SyncCodes());
    modemCfgFill(cb_USBLFCode, ModemCfg::UsblCodes());
    modemCfgFill(cb_DataFCode, ModemCfg::DataCodes());
    modemCfgFill(cb_BitRate, ModemCfg::BitRates());
    modemCfgFill(cb_IDBits, ModemCfg::IdBitsItems(kind.IdBitsCount));
    modemCfgFill(cb_AuxPortMode, ModemCfg::AuxPortModes());
}

void TModemCfgSetupForm::setItem(QComboBox* Box, int Stored)
{
    Box->setCurrentIndex(ModemCfg::ItemOrFirst(Stored, Box->count()));
}

uint8_t TModemCfgSetupForm::itemOf(const QComboBox* Box)
{
    return uint8_t(std::max(0, Box->currentIndex()));
}

int TModemCfgSetupForm::unitIdShown() const
{
    return std::max(0, cb_UnitID->currentIndex());
}

void TModemCfgSetupForm::setChecks(bool ForceV4, bool ForceDefaults, bool ComRxTmo)
{
    ck_ForceV4Mode->setChecked(ForceV4);
    ck_ForceDefaults->setChecked(ForceDefaults);
    ck_ComRxTMO->setChecked(ComRxTmo);
}

void TModemCfgSetupForm::getChecks(bool& ForceV4, bool& ForceDefaults, bool& ComRxTmo) const
{
    ForceV4 = ck_ForceV4Mode->isChecked();
    ForceDefaults = ck_ForceDefaults->isChecked();
    ComRxTmo = ck_ComRxTMO->isChecked();
}

void TModemCfgSetupForm::showIdBits(int IdBits, int UnitId)
{
    {
        const QSignalBlocker quiet(cb_IDBits);
        setItem(cb_IDBits, IdBits);
    }
    showIdLists(UnitId);
}

void TModemCfgSetupForm::idBitsChanged()
{
    showIdLists(cb_UnitID->currentIndex());
}

void TModemCfgSetupForm::showIdLists(int UnitId)
{
    const int a = std::max(0, cb_IDBits->currentIndex());
    const ModemCfg::TIdLists l = ModemCfg::IdLists(kind.MaxUnitId(a), a, UnitId, Cfg.Bytes[size_t(kind.PktBitsAt)]);
    modemCfgFill(cb_UnitID, l.UnitIds);
    cb_UnitID->setCurrentIndex(l.UnitIdIndex);
    cb_UnitID->setEnabled(l.UnitIdEnabled);
    modemCfgFill(cb_PktBits, l.DataBits);
    cb_PktBits->setCurrentIndex(l.DataBitsIndex);
}
