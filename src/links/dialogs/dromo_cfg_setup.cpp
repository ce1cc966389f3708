#include "links/dialogs/dromo_cfg_setup.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDromoCfgSetup::TfrmDromoCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Dromo Setup"));
    auto* top = new QVBoxLayout(ClientArea());
    auto* form = new QFormLayout;
    panBoardRev = new QLabel(ClientArea());
    panBoardRev->setObjectName(QStringLiteral("panBoardRev"));
    form->addRow(QStringLiteral("Board Rev"), panBoardRev);
    top->addLayout(form);
    auto* files = new QHBoxLayout;
    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), ClientArea());
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), ClientArea());
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    files->addWidget(btnSaveCfg);
    files->addWidget(btnLoadCfg);
    files->addStretch();
    top->addLayout(files);
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, LoadLength);
    });
}

void TfrmDromoCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    panBoardRev->setText(CfgFields::BoardName(*this));
}
