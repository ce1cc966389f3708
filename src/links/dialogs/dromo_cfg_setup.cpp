/*
 * Builds the Dromo setup dialog: a board revision label above the standard save and load row.
 * CfgToControls runs the base first and then shows the board name. The form adds no field editing
 * of its own, and loading a file uses LoadLength.
 */
#include "links/dialogs/dromo_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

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
    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, ClientArea(), LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;
    top->addLayout(files.Row);
}

void TfrmDromoCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    panBoardRev->setText(CfgFields::BoardName(*this));
}
