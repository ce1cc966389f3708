#pragma once

// TbaSetupForm: the Setup application's pane, the console's maintenance view of the node
// network. One grid row per node heard, with its firmware identity and whether firmware and
// FPGA match the files in the firmware folder; per node the configuration dialog, firmware and
// FPGA programming, renumbering, board-type change and bootstrap programming. Its menu edits
// the firmware file names and the ISA card settings.
//
// While an action runs the other actions, "Rebuild", "Choose PC", "Local", "Bin Files" and
// "Qelm Card" are disabled; rows go on updating.

#include "shell/app_form_classes.h"
#include "shell/console_parts.h"
#include "shell/setup/setup_rows.h"

#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTableWidget;
class TALed;
class TBasicConExchange;
class TConNode;
class TConSetup;
class TConVusk;
class TRegistryCtrl;
class TTimeNow;
class TTimerList;

class TbaSetupForm : public TBasicAppForm
{
    Q_OBJECT
public:
    enum TColumn { colNode, colCpuId, colChecksum, colLength, colType, colStatus, colAction, ColumnCount };

    // Chooses a bootstrap image to program; empty when cancelled.
    using TBootFileChoice = std::function<QString(QWidget* Parent)>;
    static void SetBootFileChoice(TBootFileChoice Choice);   // empty: the file dialog

    // Parts: what its node discovery and hand controller run on (the exchange, clock, tick list
    // and settings store).
    TbaSetupForm(const TAppFormArgs& Args, const TConsoleParts& Parts);
    ~TbaSetupForm() override;

    // --- rows (numbered from 1; 0 is none) --------------------------------------------------
    int FindRow(TNodes nd) const;
    void UpdateRow(int Row, bool TimedOut);
    QComboBox* ActionCombo(int Row) const;
    // Fills the row's action list for its node, as opening the drop-down does.
    QList<SetupRows::TSetupAction> PrepareActions(int Row);
    void RunAction(int Row, SetupRows::TSetupAction Action);

    // --- tool bar and menu ------------------------------------------------------------------
    void Rebuild();
    void ChoosePc();
    void Local();
    void EditBinFiles();
    void EditQelmCard();

    bool Busy() const { return busy; }
    bool CanChangeBoardType = false;
    bool CanProgramBoot = false;

    TConSetup* SetupClient;
    // The hand controller, on the same links: active while the pane exists, nothing bound to it.
    TConVusk* VuskClient1;
    QTableWidget* grNodes;
    QProgressBar* pbProgress;
    QStatusBar* sbSetup;
    QLabel* StatusPanel(int i) const { return panels[size_t(i)]; }
    TALed* ledMaster;
    QAction* actRebuild;
    QAction* actChoosePc;
    QAction* actLocal;
    QAction* actBinFiles;
    QAction* actQelmCard;
    QLabel* lblPc;

private:
    int addRow(TNodes nd);
    void setBusy(bool Value);
    void linksOff();
    void linksOn();
    void prgInfo(TNodes nd, const QString& S, uint16_t pmin, uint16_t pmax);

    std::array<QLabel*, 3> panels{};
    QPointer<TConNode> cardMaster;   // the master of node 255 while the links are off
    bool busy = false;
};
