/*
 * Maintenance pane over the node network. The constructor wires a setup client and a
 * hand-controller client to the same connection, clock, timer list and store, builds the grid, and
 * binds the setup client's events. An alive report adds a row for a new node; later reports and
 * timeouts refresh the existing row. Each row's action list is rebuilt from the node's state
 * whenever it drops down. RunAction runs one action at a time, and setBusy locks the tool bar, the
 * menu and every list meanwhile. The menu dialogs write their settings only while the affected
 * links are deactivated.
 */
#include "shell/setup/setup_form.h"

#include "core/con_exchange.h"
#include "core/con_vusk.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_setup.h"
#include "sensors/con_globals.h"
#include "shell/data_mod.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/setup/qelm_setup.h"
#include "shell/setup/system_bin_files.h"
#include "widgets/aled.h"
#include "widgets/shell_prompts.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace SetupRows;

namespace {

// One choice is shared by every pane. While it is empty, boot programming asks for the file
// through the file dialog.
TbaSetupForm::TBootFileChoice bootFileChoice;

// The Action cell: its list is made for the row's node each time it drops down.
class TActionCombo : public QComboBox
{
public:
    TActionCombo(TNodes nd, QWidget* parent) : QComboBox(parent), node(nd) {}
    void showPopup() override
    {
        // The list is rebuilt just before it opens, so it reflects the node's state at that
        // moment.
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
    void setState(bool ReadOnly, bool Busy)
    {
        // readOnly is kept so that setBusy can re-enable the list after a run without forgetting
        // that the node is read-only.
        readOnly = ReadOnly;
        setEnabled(!ReadOnly && !Busy);
    }
    const TNodes node;
    bool readOnly = true;   // no actions until the node's configuration has arrived
    std::function<void()> OnDropDown;
};

QTableWidgetItem* readOnlyItem(const QString& text = QString())
{
    auto* item = new QTableWidgetItem(text);
    // The grid also disables editing; clearing this flag keeps these cells read-only by themselves
    // as well.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

void TbaSetupForm::SetBootFileChoice(TBootFileChoice Choice)
{
    bootFileChoice = std::move(Choice);
}

TbaSetupForm::TbaSetupForm(const TAppFormArgs& Args, const TConsoleParts& Links)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    RegCtrl = Links.RegCtrl;
    SetupClient = new TConSetup(this);
    SetupClient->SetConnection(Links.Connection);
    SetupClient->TimeNow = Links.Clock;
    SetupClient->TimerList = Links.Timers;
    SetupClient->RegCtrl = Links.RegCtrl;
    VuskClient1 = new TConVusk(this);
    VuskClient1->SetConnection(Links.Connection);
    VuskClient1->TimeNow = Links.Clock;
    VuskClient1->TimerList = Links.Timers;
    VuskClient1->RegCtrl = Links.RegCtrl;

    // The menu and tool bar.
    auto* appBar = new QMenuBar(this);
    QMenu* setupMenu = appBar->addMenu(QStringLiteral("Setup"));
    actQelmCard = setupMenu->addAction(QStringLiteral("Qelm Card"), this, [this] { EditQelmCard(); });
    actBinFiles = setupMenu->addAction(QStringLiteral("Bin Files"), this, [this] { EditBinFiles(); });
    AppBar = appBar;
    auto* tools = new QToolBar(QStringLiteral("Setup"), this);
    ledMaster = new TALed(tools);
    ledMaster->setObjectName(QStringLiteral("ledMaster"));
    ledMaster->setToolTip(QStringLiteral("Led Master"));
    ledMaster->SetFalseColor(QColor(255, 0, 0));
    ledMaster->SetBlinkColor(QColor(0, 0, 0));
    ledMaster->SetTimerList(Links.Timers);
    tools->addWidget(ledMaster);
    actRebuild = tools->addAction(QStringLiteral("Rebuild"), this, [this] { Rebuild(); });
    actRebuild->setToolTip(QStringLiteral("Rebuild Node List"));
    actChoosePc = tools->addAction(QStringLiteral("Choose PC"), this, [this] { ChoosePc(); });
    lblPc = new QLabel(QStringLiteral("LOCAL"), tools);
    tools->addWidget(lblPc);
    actLocal = tools->addAction(QStringLiteral("Local"), this, [this] { Local(); });
    const bool service = TConGlobals::Current().ServiceMode();
    actChoosePc->setVisible(service);
    actLocal->setVisible(service);

    grNodes = new QTableWidget(0, ColumnCount, this);
    grNodes->setObjectName(QStringLiteral("grNodes"));
    grNodes->setHorizontalHeaderLabels({QStringLiteral("Node"), QStringLiteral("CPU ID"), QStringLiteral("Checksum"),
                                        QStringLiteral("Length"), QStringLiteral("Type"), QStringLiteral("Status"),
                                        QStringLiteral("Action")});
    grNodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNodes->setSelectionMode(QAbstractItemView::SingleSelection);
    grNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grNodes->verticalHeader()->hide();
    grNodes->setColumnWidth(colType, 120);
    grNodes->setColumnWidth(colStatus, 80);
    grNodes->setColumnWidth(colAction, 61);

    pbProgress = new QProgressBar(this);
    pbProgress->setTextVisible(false);
    sbSetup = new QStatusBar(this);
    for (QLabel*& p : panels) {
        p = new QLabel(sbSetup);
        sbSetup->addWidget(p);
    }
    // The first panel holds the programming text set by prgInfo.
    panels[0]->setFixedWidth(300);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(appBar);
    layout->addWidget(tools);
    layout->addWidget(grNodes, 1);
    layout->addWidget(pbProgress);
    layout->addWidget(sbSetup);

    // What discovery reports.
    SetupClient->OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) {
        const int row = FindRow(nd);
        // FindRow returns 0 for an unknown node, so a node's first alive report appends its row.
        UpdateRow(row != 0 ? row : addRow(nd), false);
    };
    // These events only refresh a row that already exists; when FindRow returns 0, UpdateRow
    // returns at once.
    auto update = [this](TNodes nd) { UpdateRow(FindRow(nd), false); };
    SetupClient->OnVersion = [update](TConHead*, TNodes nd, const TVersionInfo&) { update(nd); };
    SetupClient->OnFpgaVersion = [update](TConHead*, TNodes nd, const TFpgaVersionInfo&) { update(nd); };
    SetupClient->OnBBUser = [update](TConHead*, TNodes nd, const TUserCfg&) { update(nd); };
    SetupClient->OnTimeout = [this](TConHead*, TNodes nd) { UpdateRow(FindRow(nd), true); };
    SetupClient->OnPrgInfo = [this](TConHead*, TNodes nd, const QString& s, uint16_t pmin, uint16_t pmax) {
        prgInfo(nd, s, pmin, pmax);
    };
    // The bar is set to the raw position; its range comes from the last prgInfo call with a
    // nonzero maximum.
    SetupClient->OnPrgProgress = [this](TConHead*, TNodes, uint16_t curr) { pbProgress->setValue(curr); };

    SetupClient->Key = RegPath();
    if (RegCtrl && !RegPath().isEmpty()) {
        // Both flags default to false and are passed to OfferedActions each time a list drops
        // down.
        CanChangeBoardType = RegCtrl->ReadBool(RegPath(), QStringLiteral("CanChangeBoardType"), false);
        CanProgramBoot = RegCtrl->ReadBool(RegPath(), QStringLiteral("CanProgramBoot"), false);
    }
    if (TBasicConExchange* ex = SetupClient->Connection())
        ex->Shutdown();
    SetupClient->SetActive(true);
    VuskClient1->SetActive(true);
}

TbaSetupForm::~TbaSetupForm()
{
    // The clients are deactivated in the reverse order of their activation.
    VuskClient1->SetActive(false);
    SetupClient->SetActive(false);
}

// --- rows ------------------------------------------------------------------------------------

int TbaSetupForm::FindRow(TNodes nd) const
{
    // Rows are matched by the number in the Node column: node 12 in the third grid row returns 3.
    for (int r = 0; r < grNodes->rowCount(); ++r) {
        const QTableWidgetItem* item = grNodes->item(r, colNode);
        if (item && item->text().toInt() == nd)
            return r + 1;
    }
    return 0;
}

int TbaSetupForm::addRow(TNodes nd)
{
    const int r = grNodes->rowCount();
    grNodes->insertRow(r);
    QTableWidgetItem* node = readOnlyItem(QString::number(nd));
    node->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grNodes->setItem(r, colNode, node);
    // Columns CPU ID through Status get empty items so that UpdateRow can set their text without
    // null checks.
    for (int c = colCpuId; c <= colStatus; ++c)
        grNodes->setItem(r, c, readOnlyItem());
    auto* combo = new TActionCombo(nd, grNodes);
    // The list starts read-only until UpdateRow sees the node's state, and disabled if an action
    // is already running.
    combo->setState(true, busy);
    // Both handlers look up the row by node at the moment they run, not by the index the row had
    // when it was created.
    combo->OnDropDown = [this, nd] { PrepareActions(FindRow(nd)); };
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const QVariant action = combo->itemData(index);
        // The cell shows no selection between runs; the action was already read from the item data
        // above.
        combo->setCurrentIndex(-1);
        if (action.isValid())
            RunAction(FindRow(combo->node), TSetupAction(action.toInt()));
    });
    grNodes->setCellWidget(r, colAction, combo);
    return r + 1;
}

QComboBox* TbaSetupForm::ActionCombo(int Row) const
{
    return Row >= 1 && Row <= grNodes->rowCount() ? qobject_cast<QComboBox*>(grNodes->cellWidget(Row - 1, colAction))
                                                   : nullptr;
}

void TbaSetupForm::UpdateRow(int Row, bool TimedOut)
{
    if (Row < 1 || Row > grNodes->rowCount())
        return;
    const int r = Row - 1;
    // The Node column is parsed back; values outside 1..255, including unparsable text, which
    // gives 0, leave the row untouched.
    const int n = grNodes->item(r, colNode)->text().toInt();
    if (n <= 0 || n > 255)
        return;
    const TNodes nd = TNodes(n);
    const TNodeState state = NodeState(*SetupClient, nd, TimedOut);
    // A read-only state blanks CPU ID, checksum, length and type; the status text and colour are
    // always set.
    const bool readOnly = StateReadOnly(state);
    const TVersionInfo v = SetupClient->GetVersionInfo(nd);
    grNodes->item(r, colCpuId)->setText(readOnly ? QString() : CpuIdText(*SetupClient, nd));
    // Shown as four zero-padded uppercase hex digits: a checksum of 0x1a2 shows as "01A2".
    grNodes->item(r, colChecksum)->setText(readOnly ? QString() : QString::asprintf("%4.4X", v.Checksum));
    grNodes->item(r, colLength)->setText(readOnly ? QString() : QString::number(v.Second));
    grNodes->item(r, colType)->setText(readOnly ? QString() : SetupClient->GetTypeName(nd));
    QTableWidgetItem* status = grNodes->item(r, colStatus);
    status->setText(StateText(state));
    status->setBackground(StateColour(state));
    // Every Action cell holds a TActionCombo made by addRow, so this cast holds.
    if (auto* combo = static_cast<TActionCombo*>(ActionCombo(Row)))
        combo->setState(readOnly, busy);
}

QList<TSetupAction> TbaSetupForm::PrepareActions(int Row)
{
    QComboBox* combo = ActionCombo(Row);
    if (!combo)
        return {};
    const TNodes nd = static_cast<TActionCombo*>(combo)->node;
    // What OfferedActions returns depends on the node's state and the two permission flags read
    // from the store.
    const QList<TSetupAction> actions = OfferedActions(*SetupClient, nd, CanChangeBoardType, CanProgramBoot);
    combo->clear();
    // Each item carries the action's ordinal as data, which the activated handler in addRow turns
    // back into a TSetupAction.
    for (const TSetupAction a : actions)
        combo->addItem(ActionText(a), int(a));
    combo->setCurrentIndex(-1);
    return actions;
}

void TbaSetupForm::RunAction(int Row, TSetupAction Action)
{
    QComboBox* combo = ActionCombo(Row);
    // Only one action runs at a time, and only for a node whose user configuration has arrived.
    if (!combo || busy)
        return;
    const TNodes n = static_cast<TActionCombo*>(combo)->node;
    if (!SetupClient->HasUserCfg(n))
        return;
    const QPointer<TbaSetupForm> self(this);
    // The tool bar, the menu and every row's list stay locked while the action runs, including its
    // prompts.
    setBusy(true);
    bool ok = false;
    switch (Action) {
    case saSetup:
        // ok stays false for Setup, so the node is not rebooted afterwards.
        SetupClient->EditConfig(n);
        break;
    case saProgram:
        ok = SetupClient->ProgramHead(n);
        break;
    case saChangeNode: {
        QString text = QString::number(n);
        if (!Prompts().AskText(this, QStringLiteral("Program Node %1 As").arg(n), QStringLiteral("Enter New Node"), text))
            break;
        bool numeric = false;
        // ParseNewNode reports whether the text was a number. A numeric result of 0 sends nothing
        // and shows no message.
        const int newNode = ParseNewNode(text, numeric);
        if (!numeric)
            Prompts().Tell(this, QStringLiteral("\"%1\" is not a node number; nothing was sent").arg(text),
                           TShellPrompts::pkError);
        else if (newNode != 0)
            ok = SetupClient->ChangeNode(n, TNodes(newNode));
        break;
    }
    case saProgramFpga:
        ok = SetupClient->ProgramMainFpga(n);
        break;
    case saProgramDaughterFpga:
        ok = SetupClient->ProgramDaughterFpga(n);
        break;
    case saChangeBT: {
        QString text;
        if (!Prompts().AskText(this, QStringLiteral("Change Board Type of Node %1").arg(n),
                               QStringLiteral("Enter Ordinal of New BoardType"), text))
            break;
        bool numeric = false;
        // Any integer is passed on as the board type ordinal; only text that is not a number is
        // refused here.
        const int type = text.trimmed().toInt(&numeric);
        if (!numeric)
            Prompts().Tell(this, QStringLiteral("\"%1\" is not a board type; nothing was sent").arg(text),
                           TShellPrompts::pkError);
        else
            ok = SetupClient->ChangeBoardType(n, type);
        break;
    }
    case saProgramBoot: {
        // An installed chooser replaces the file dialog. An empty file name means cancelled, and
        // nothing is programmed.
        const QString file = bootFileChoice ? bootFileChoice(this)
                                            : QFileDialog::getOpenFileName(this, QString(), QStringLiteral("*.bin"),
                                                                           QStringLiteral("Bianry files (*.bin)"));
        if (!file.isEmpty())
            ok = SetupClient->ProgramBoot(n, file);
        break;
    }
    }
    // Closing the pane during the operation frees it; nothing of it is touched then.
    if (!self)
        return;
    setBusy(false);
    // The node is rebooted only after an action other than Setup whose call returned true.
    if (ok && Action != saSetup)
        SetupClient->RebootNode(n);
}

void TbaSetupForm::setBusy(bool Value)
{
    busy = Value;
    // These five entries stay disabled while busy, and each of their handlers also checks busy.
    for (QAction* a : {actRebuild, actChoosePc, actLocal, actBinFiles, actQelmCard})
        a->setEnabled(!Value);
    // Each list keeps its read-only state, so clearing busy re-enables only the lists of nodes
    // that were ready.
    for (int r = 1; r <= grNodes->rowCount(); ++r)
        if (auto* combo = static_cast<TActionCombo*>(ActionCombo(r)))
            combo->setState(combo->readOnly, Value);
}

void TbaSetupForm::prgInfo(TNodes nd, const QString& S, uint16_t pmin, uint16_t pmax)
{
    // An empty message leaves the panel text unchanged, and a zero maximum leaves the bar's range
    // and position unchanged.
    if (!S.isEmpty())
        panels[0]->setText(ProgressText(nd, S, pmin));
    if (pmax != 0) {
        // The bar is reset to 0 before the new range is set. A call with pmin 16 and pmax 512
        // leaves a bar from 16 to 512, within which later OnPrgProgress values move it.
        pbProgress->setMinimum(0);
        pbProgress->setValue(0);
        pbProgress->setMaximum(pmax);
        pbProgress->setMinimum(pmin);
    }
}

// --- tool bar and menu -----------------------------------------------------------------------

void TbaSetupForm::Rebuild()
{
    if (busy)
        return;
    // Removing all rows also deletes their action lists; rows come back as alive reports arrive.
    grNodes->setRowCount(0);
    SetupClient->RebuildNodeList();
}

void TbaSetupForm::ChoosePc()
{
    if (busy)
        return;
    QString name;
    // Cancel or a blank name leaves the connection as it is.
    if (!Prompts().AskText(this, QStringLiteral("Select a Computer"), QStringLiteral("Computer"), name)
        || name.trimmed().isEmpty())
        return;
    lblPc->setText(name.trimmed());
    // The client is deactivated while its address changes and then reactivated with the new one.
    SetupClient->SetActive(false);
    SetupClient->SetIP_Addr(name.trimmed());
    SetupClient->SetActive(true);
}

void TbaSetupForm::Local()
{
    if (busy)
        return;
    lblPc->setText(QStringLiteral("LOCAL"));
    SetupClient->SetActive(false);
    // Clears the address set by ChoosePc, matching the LOCAL label.
    SetupClient->SetIP_Addr(QString());
    SetupClient->SetActive(true);
}

void TbaSetupForm::EditBinFiles()
{
    if (busy)
        return;
    TfrmSystemBinFiles d(RegCtrl, this);
    // Nothing is written on Cancel. On OK the store is written while the setup client is
    // deactivated.
    if (d.exec() != QDialog::Accepted)
        return;
    SetupClient->SetActive(false);
    d.Store();
    SetupClient->SetActive(true);
}

void TbaSetupForm::EditQelmCard()
{
    if (busy)
        return;
    TfrmQelmSetup d(RegCtrl, this);
    if (d.exec() != QDialog::Accepted)
        return;
    // The card settings are written while both the console node's master and the setup client are
    // off; the node list is rebuilt afterwards.
    linksOff();
    d.Store();
    linksOn();
}

void TbaSetupForm::linksOff()
{
    TBasicConExchange* ex = SetupClient->Connection();
    // The master is looked up once and kept. The QPointer clears itself if that object is deleted,
    // and the next call then looks it up again.
    if (!cardMaster && ex)
        cardMaster = ex->GetMaster(NodeConsole);
    if (cardMaster)
        cardMaster->SetActive(false);
    SetupClient->SetActive(false);
}

void TbaSetupForm::linksOn()
{
    // Only a master found by linksOff is reactivated, and Rebuild then refreshes every row.
    if (cardMaster)
        cardMaster->SetActive(true);
    SetupClient->SetActive(true);
    Rebuild();
}
