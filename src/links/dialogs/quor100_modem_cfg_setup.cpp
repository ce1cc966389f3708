/*
 * Builds the Quor100 modem dialog on the shared modem form and adds three enable checks and file
 * buttons. CfgToControls loads a fresh TQuor100ModemCfg, fills the shared controls through
 * LoadShared, then the checks. ControlsToCfg fills a fresh one through StoreShared and the checks,
 * and stores it.
 */
#include "links/dialogs/quor100_modem_cfg_setup.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Passes the base form the identity bit count, unit modes, maximum unit id function and packet bit
// offset of this modem.
TfrmQuor100ModemCfgSetup::TfrmQuor100ModemCfgSetup(TConHead* Head, QWidget* parent)
    : TModemCfgSetupForm({ModemCfg::Quor100IdBitsCount, ModemCfg::Quor100UnitModes(), &ModemCfg::Quor100MaxUnitId,
                          TQuor100ModemCfg::PktBitsAt},
                         parent)
{
    setWindowTitle(QStringLiteral("Quor100ModemCfgSetup"));
    this->Head = Head;
    grModemSettings = new QGroupBox(QStringLiteral("Modem Settings"), ClientArea());
    grModemSettings->setObjectName(QStringLiteral("grModemSettings"));
    // Moves the base form's settings panel into the "Modem Settings" box, so disabling the box
    // disables every setting.
    Settings()->setParent(grModemSettings);
    (new QVBoxLayout(grModemSettings))->addWidget(Settings());

    ck_EnableSTM = CfgWidgets::Check(Settings(), "ck_EnableSTM", QStringLiteral("Test Msg (STM)"));
    ck_EnableRNG = CfgWidgets::Check(Settings(), "ck_EnableRNG", QStringLiteral(" Ranging (RNG)"));
    ck_EnablePNG = CfgWidgets::Check(Settings(), "ck_EnablePNG", QStringLiteral(" Responder (PNG)"));
    // After the unit identity, as in the block.
    const int at = SettingsLayout()->rowCount() - 4;
    SettingsLayout()->insertRow(at, ck_EnableSTM);
    SettingsLayout()->insertRow(at + 1, ck_EnableRNG);
    SettingsLayout()->insertRow(at + 2, ck_EnablePNG);
    // Shown but never editable on this modem.
    ck_ForceDefaults->setEnabled(false);

    btnLoadCfg = NewButton(QStringLiteral("btnLoadCfg"), QStringLiteral("Load Cfg"));
    btnSaveCfg = NewButton(QStringLiteral("btnSaveCfg"), QStringLiteral("Save Cfg"));
    auto* side = new QVBoxLayout;
    side->addWidget(btnLoadCfg);
    side->addWidget(btnSaveCfg);
    side->addStretch();
    auto* top = new QHBoxLayout(ClientArea());
    top->addWidget(grModemSettings, 1);
    top->addLayout(side);

    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        // Only after a successful load, the block's length field is set to this modem's length.
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TQuor100ModemCfg::Length);
    });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
}

void TfrmQuor100ModemCfgSetup::CfgToControls()
{
    TModemCfgSetupForm::CfgToControls();
    // Outside service mode the settings are shown but cannot be changed.
    grModemSettings->setEnabled(ServiceModeOn());
    TQuor100ModemCfg c;
    c.Load(Cfg);
    LoadShared(c);
    ck_EnableSTM->setChecked(c.EnableStm);
    ck_EnableRNG->setChecked(c.EnableRng);
    ck_EnablePNG->setChecked(c.EnablePng);
}

void TfrmQuor100ModemCfgSetup::ControlsToCfg()
{
    TQuor100ModemCfg c;
    StoreShared(c);
    c.EnableStm = ck_EnableSTM->isChecked();
    c.EnableRng = ck_EnableRNG->isChecked();
    c.EnablePng = ck_EnablePNG->isChecked();
    c.Store(Cfg);
}
