#include "links/dialogs/mini_modem_cfg_setup.h"

#include "core/byte_order.h"
#include "core/service_mode.h"
#include "core/sys_utils.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int MiniModemDiverLocator = 28, MiniModemTransponder = 29;

QWidget* miniModemPage(QTabWidget* Pages, const char* Name, const QString& Caption)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QLatin1String(Name));
    Pages->addTab(page, Caption);
    return page;
}

} // namespace

TfrmMiniModemV2CfgSetup::TfrmMiniModemV2CfgSetup(TConHead* Head, QWidget* parent)
    : TModemCfgSetupForm({ModemCfg::MiniIdBitsCount, ModemCfg::MiniUnitModes(), &ModemCfg::MiniMaxUnitId,
                          TMiniModemCfg::PktBitsAt},
                         parent)
{
    setWindowTitle(QStringLiteral("MiniModemV2 Cfg Setup"));
    pcMiniModem = new QTabWidget(ClientArea());
    pcMiniModem->setObjectName(QStringLiteral("pcMiniModem"));
    tsMiniModem = miniModemPage(pcMiniModem, "tsMiniModem", QStringLiteral("MiniModem"));
    tsTransponder = miniModemPage(pcMiniModem, "tsTransponder", QStringLiteral("Transponder"));
    tsDiverLocator = miniModemPage(pcMiniModem, "tsDiverLocator", QStringLiteral("Diver Locator"));
    Settings()->setParent(tsMiniModem);
    (new QVBoxLayout(tsMiniModem))->addWidget(Settings());

    ck_Master = CfgWidgets::Check(Settings(), QStringLiteral("ck_Master"), QStringLiteral("Master"));
    SettingsLayout()->insertRow(2, ck_Master);   // after the transmitter power, as in the block
    seNodeSlotTime = CfgWidgets::Spin(Settings(), QStringLiteral("seNodeSlotTime"), 0, 10000);
    seNodeSlotTime->setSuffix(QStringLiteral(" ms"));
    SettingsLayout()->addRow(QStringLiteral("Node Slot Time"), seNodeSlotTime);

    panBoardRev = new QLabel(ClientArea());
    panBoardRev->setObjectName(QStringLiteral("panBoardRev"));
    panDateTime = CfgWidgets::Panel(ClientArea(), QStringLiteral("panDateTime"));
    btnSetDateTime = NewButton(QStringLiteral("btnSetDateTime"), QStringLiteral("Set DateTime"));
    btnGetDateTime = NewButton(QStringLiteral("btnGetDateTime"), QStringLiteral("Get DateTime"));
    btnLoadCfg = NewButton(QStringLiteral("btnLoadCfg"), QStringLiteral("Load Cfg"));
    btnSaveCfg = NewButton(QStringLiteral("btnSaveCfg"), QStringLiteral("Save Cfg"));

    auto* side = new QGridLayout;
    side->addWidget(new QLabel(QStringLiteral("Board Rev"), ClientArea()), 0, 0);
    side->addWidget(panBoardRev, 0, 1);
    side->addWidget(panDateTime, 1, 0, 1, 2);
    side->addWidget(btnSetDateTime, 2, 0);
    side->addWidget(btnGetDateTime, 2, 1);
    side->addWidget(btnLoadCfg, 3, 0);
    side->addWidget(btnSaveCfg, 3, 1);
    side->setRowStretch(4, 1);
    auto* top = new QHBoxLayout(ClientArea());
    top->addWidget(pcMiniModem, 1);
    top->addLayout(side);

    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TMiniModemCfg::Length);
    });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
    connect(btnGetDateTime, &QPushButton::clicked, this, [this] {
        if (clockHead)
            clockHead->GetDateTime();
    });
    connect(btnSetDateTime, &QPushButton::clicked, this, [this] {
        if (clockHead)
            clockHead->SetDateTime(clockHead->GetNow());
    });

    this->Head = Head;
    clockHead = Head;
    if (Head) {
        // The head's own handler rests while the dialog shows the clock.
        keptDateTime = std::move(Head->OnDateTime);
        Head->OnDateTime = [this](TConHead*, TNodes, const TV4DateTime& Clock, TDateTime) {
            panDateTime->setText(ModemCfg::ClockText(Clock));
        };
        Head->GetDateTime();
    }
}

TfrmMiniModemV2CfgSetup::~TfrmMiniModemV2CfgSetup()
{
    if (clockHead)
        clockHead->OnDateTime = std::move(keptDateTime);
}

void TfrmMiniModemV2CfgSetup::CfgToControls()
{
    TModemCfgSetupForm::CfgToControls();
    const int subtype = Cfg.GenericSubtype();
    panBoardRev->setText(CfgFields::BoardName(*this));
    pcMiniModem->setTabVisible(pcMiniModem->indexOf(tsTransponder), subtype == MiniModemTransponder);
    pcMiniModem->setTabVisible(pcMiniModem->indexOf(tsDiverLocator), subtype == MiniModemDiverLocator);
    pcMiniModem->setCurrentWidget(tsMiniModem);
    tsMiniModem->setEnabled(ServiceModeOn());

    TMiniModemCfg c;
    c.Load(Cfg);
    LoadShared(c);
    ck_Master->setChecked(c.Master);
    seNodeSlotTime->setValue(c.NodeSlotTime);
}

void TfrmMiniModemV2CfgSetup::ControlsToCfg()
{
    TMiniModemCfg c;
    StoreShared(c);
    c.Master = ck_Master->isChecked();
    c.NodeSlotTime = uint16_t(seNodeSlotTime->value());
    c.Store(Cfg);
}
