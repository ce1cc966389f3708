#pragma once

// TBasicUserCfgSetupForm: the base of every node configuration dialog. It edits a working copy
// of the head's 250-byte user configuration (Cfg); the head stores it only when the dialog
// closes with OK. The base gives OK, Cancel and "Baud Rates" (the Comms Setup dialog on bytes
// 12-45), the FPGA line, and loading and saving the block as a ".UserBBCfg" file.
//
// Descendants put their controls in ClientArea(), load them in CfgToControls (calling the base
// first) and store them in ControlsToCfg. Hidden placeholder buttons named "btnPlaceOk" and
// "btnPlaceBaud" move the base's buttons to their places; a label named "panFpgaInfo" gets the
// FPGA line.

#include "core/user_cfg_form.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TBasicUserCfgSetupForm : public QDialog, public TUserCfgForm
{
    Q_OBJECT
public:
    // Chooses a configuration file to open (Save false) or to write; empty when cancelled.
    using TCfgFileChoice = std::function<QString(QWidget* Parent, bool Save)>;
    static void SetCfgFileChoice(TCfgFileChoice Choice);   // empty: the file dialogs

    static const QString FileFilter;   // "Configuration files (*.UserBBCfg)"

    explicit TBasicUserCfgSetupForm(QWidget* parent = nullptr);

    // --- TUserCfgForm -----------------------------------------------------------------------
    int ShowModal() override;
    int ModalResult() const override { return modalResult; }
    void SetModalResult(int Result) override;
    void CfgToControls() override;   // the base shows the FPGA line

    virtual void ShowFpgaInfo();
    virtual void ControlsToCfg() {}
    // Why the controls cannot be stored (a grid cell or edit that holds no valid value), or
    // empty. OK and Save Cfg tell it to the operator and keep the dialog open, Cfg unchanged.
    virtual QString ControlsError() { return {}; }

    // The first widget below Parent, in order and depth first, whose name equals Name ignoring
    // case; null when none.
    static QWidget* FindNamedControl(const QString& Name, QWidget* Parent);

    // True when a file of the same head type (and generic subtype) replaced Cfg. A short,
    // foreign or unreadable file leaves Cfg as it was and says why.
    bool LoadCfgFile();
    // Writes what the controls show (through ControlsToCfg on the working copy only).
    bool SaveCfgFile();
    void btnBaudRatesClick();

    QWidget* ClientArea() const { return client; }

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnBaudRates;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void reject() override;

private:
    void DoCreate();   // once, before the first show: the placeholders
    void PlaceOkCancel(QWidget* Place);
    void PlaceBaudRates(QWidget* Place);
    QString chooseFile(bool Save);
    bool controlsStorable();

    QWidget* client;
    QLabel* fpgaInfo = nullptr;
    int modalResult = mrNone;
    bool created = false;
};
