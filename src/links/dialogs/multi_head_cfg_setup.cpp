/*
 * Shows a multi-head unit's sub-head table, Show Info and, for subtype 24, the comms fields, and
 * writes them back through TMultiHeadCfg. Every read starts from mh.Load(Cfg), so ReadControls
 * overwrites only what the controls give, and a refused node keeps the block's value.
 * ControlsError and ControlsToCfg run the same read. The first keeps only the check's message; the
 * second stores whatever was read, whatever the check found.
 */
#include "links/dialogs/multi_head_cfg_setup.h"

#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Node cells accept 0..255, the range of the stored byte.
constexpr int MhNodeMax = 255;

} // namespace

TfrmMultiHeadCfgSetup::TfrmMultiHeadCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("MultiHead Setup"));
    QWidget* area = ClientArea();

    panBoardRev = CfgWidgets::Panel(area, QStringLiteral("panBoardRev"));

    grHeads = new QTableWidget(TMultiHeadCfg::Entries, 3, area);
    grHeads->setObjectName(QStringLiteral("grHeads"));
    grHeads->setHorizontalHeaderLabels({QStringLiteral("Class"), QStringLiteral("Node"), QStringLiteral("Enabled")});
    QStringList rows;
    for (int i = 1; i <= TMultiHeadCfg::Entries; ++i)
        rows << QString::number(i);
    grHeads->setVerticalHeaderLabels(rows);   // so a refusal names the row as shown
    grHeads->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grHeads->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Columns are kept at least as wide as "Transponder", the longest class name, plus a margin.
    grHeads->horizontalHeader()->setMinimumSectionSize(
        grHeads->fontMetrics().horizontalAdvance(QStringLiteral("Transponder")) + 24);
    // The Class column is edited through a list of ClassNames(), so its text normally matches an
    // entry that ClassIndex finds.
    grHeads->setItemDelegateForColumn(colClass, new CfgWidgets::TListCellDelegate(TMultiHeadCfg::ClassNames(), grHeads));

    chkShowInfo = CfgWidgets::Check(area, QStringLiteral("chkShowInfo"), QStringLiteral("Show Info"));

    gbCommsMode = new QGroupBox(QStringLiteral("Comms Mode"), area);
    gbCommsMode->setObjectName(QStringLiteral("gbCommsMode"));
    seAuxCommRate = CfgWidgets::Spin(gbCommsMode, QStringLiteral("seAuxCommRate"), TMultiHeadCfg::MinAuxRate, TMultiHeadCfg::MaxAuxRate);
    cbCommsModeMainTF = CfgWidgets::List(gbCommsMode, QStringLiteral("cbCommsModeMainTF"), TMultiHeadCfg::CommsModeNames());
    auto* comms = new QHBoxLayout(gbCommsMode);
    comms->addWidget(cbCommsModeMainTF);
    comms->addWidget(new QLabel(QStringLiteral("Aux Rate"), gbCommsMode));
    comms->addWidget(seAuxCommRate);
    comms->addStretch();
    // The group stays hidden until CfgToControls finds subtype 24.
    gbCommsMode->hide();

    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), area);
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), area);
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] { LoadCfg(); });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });

    auto* files = new QHBoxLayout;
    files->addWidget(chkShowInfo);
    files->addStretch();
    files->addWidget(btnLoadCfg);
    files->addWidget(btnSaveCfg);
    auto* top = new QVBoxLayout(area);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(panBoardRev);
    top->addWidget(grHeads);
    top->addLayout(files);
    top->addWidget(gbCommsMode);
}

bool TfrmMultiHeadCfgSetup::LoadCfg()
{
    return CfgWidgets::LoadStamped(*this, LoadedCfgLength);
}

void TfrmMultiHeadCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    TMultiHeadCfg mh;
    mh.Load(Cfg);

    gbCommsMode->setVisible(mh.HasCommsMode());
    if (mh.HasCommsMode()) {
        const uint8_t mode = mh.CommsModeIndex();
        // A mode outside the list shows no selection.
        cbCommsModeMainTF->setCurrentIndex(mode == TMultiHeadCfg::NoCommsMode ? -1 : mode);
        // The block holds what the list shows from here on.
        Cfg.Bytes[TMultiHeadCfg::CommsModeAt] = mode;
        seAuxCommRate->setValue(mh.AuxRate);   // shown at the nearest bound
        // For subtype 24 the sub-head table can be edited only in service mode; other subtypes
        // leave the table's enabled state as it is.
        grHeads->setEnabled(ServiceModeOn());
    }
    chkShowInfo->setChecked(mh.ShowInfo);
    panBoardRev->setText(CfgFields::BoardName(*this));
    for (int i = 0; i < TMultiHeadCfg::Entries; ++i) {
        const TMultiHeadCfg::TEntry& e = mh.Heads[i];
        CfgWidgets::Cell(grHeads, i, colClass)->setText(TMultiHeadCfg::ClassText(e.Class));
        CfgWidgets::Cell(grHeads, i, colNode)->setText(QString::number(e.Node));
        QTableWidgetItem* enabled = CfgWidgets::Cell(grHeads, i, colEnabled);
        // Without ItemIsEditable the cell acts only as a checkbox, and its text cannot be edited.
        enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        enabled->setCheckState(e.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    // Every entry in view, without scrolling.
    grHeads->resizeColumnsToContents();
    grHeads->resizeRowsToContents();
    // frameWidth covers one side, so it is counted twice.
    const int frame = 2 * grHeads->frameWidth();
    // The width is the row header plus all columns and the height is the column header plus all
    // rows, so all eight entries show with scroll bars off.
    grHeads->setFixedSize(grHeads->verticalHeader()->sizeHint().width() + grHeads->horizontalHeader()->length() + frame,
                          grHeads->horizontalHeader()->sizeHint().height() + grHeads->verticalHeader()->length() + frame);
}

void TfrmMultiHeadCfgSetup::ReadControls(TMultiHeadCfg& Mh, TCfgInputCheck& Check) const
{
    if (Mh.HasCommsMode()) {
        Mh.AuxRate = uint16_t(seAuxCommRate->value());
        const int mode = cbCommsModeMainTF->currentIndex();
        // No selection is stored as 255, the value Store writes for a mode outside the list.
        Mh.CommsMode = mode < 0 ? TMultiHeadCfg::NoCommsMode : uint8_t(mode);
    }
    Mh.ShowInfo = chkShowInfo->isChecked();
    for (int i = 0; i < TMultiHeadCfg::Entries; ++i) {
        TMultiHeadCfg::TEntry& e = Mh.Heads[i];
        const QTableWidgetItem* cls = grHeads->item(i, colClass);
        e.Class = TMultiHeadCfg::ClassIndex(cls ? cls->text() : QString());
        const QTableWidgetItem* node = grHeads->item(i, colNode);
        // A blank node cell stores 0 without going through the check.
        if (!node || node->text().trimmed().isEmpty())
            e.Node = 0;
        else if (const std::optional<int64_t> v = Check.Cell(grHeads, i, colNode, 0, MhNodeMax))
            e.Node = uint8_t(*v);
        const QTableWidgetItem* enabled = grHeads->item(i, colEnabled);
        // A missing item counts as unchecked.
        e.Enabled = enabled && enabled->checkState() == Qt::Checked;
    }
}

QString TfrmMultiHeadCfgSetup::ControlsError()
{
    TMultiHeadCfg mh;
    mh.Load(Cfg);
    TCfgInputCheck check;
    ReadControls(mh, check);
    // The values read are thrown away; only the check's verdict matters here.
    return check.Ok() ? QString() : check.Error();
}

void TfrmMultiHeadCfgSetup::ControlsToCfg()
{
    TMultiHeadCfg mh;
    mh.Load(Cfg);
    TCfgInputCheck check;
    // The check's result is ignored here; ControlsError is where a refused node is reported.
    ReadControls(mh, check);
    mh.Store(Cfg);
}
