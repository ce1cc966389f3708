#pragma once

// TfrmPopupQuorNavAppSetup: the positioning window's "Nav Setup" popup, a thin form over
// TQuorNavAppSetup. Its data object is the window, which implements TQuorNavAppSetupHost; the
// node and the window take the popup's values as it is released. Another window with the same
// popup derives from it and hands the logic a host of its own.

#include "positioning/popups/quor_nav_app_setup.h"
#include "shell/app_setup_boxes.h"

#include <QPointer>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;

class TfrmPopupQuorNavAppSetup : public TfrmPopupAppSetup, public TQuorNavAppSetupView
{
    Q_OBJECT
public:
    // Data must implement TQuorNavAppSetupHost.
    TfrmPopupQuorNavAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupQuorNavAppSetup() override;

    TQuorNavAppSetup& Setup() { return *setup; }

    // --- widgets, for the tests ---------------------------------------------------------------
    QCheckBox* HintsBox() const { return chkHints; }
    QGroupBox* TransponderGroup() const { return ckgrp_Xpdrs; }
    const std::vector<QCheckBox*>& TransponderBoxes() const { return xpdrBoxes; }
    int TransponderColumns() const { return xpdrColumns; }
    QComboBox* IdCodeBox() const { return cb_IDBitCodes; }
    QCheckBox* ResponderBox() const { return ck_Resp; }
    QCheckBox* BeepBox() const { return ck_BeepOnPingOk; }

    // --- TQuorNavAppSetupView -----------------------------------------------------------------
    void ShowHints(bool On) override;
    void ShowIdCodes(const QStringList& Names, int Index, bool Enabled) override;
    void ShowTransponderList(bool Visible, int Columns, const QStringList& Items) override;
    void ShowSelection(bool Responder, const std::vector<bool>& Transponders) override;
    void ShowResponderEnabled(bool On) override;
    void ShowTransponderGroupEnabled(bool On) override;
    void ShowBeepOnPingOk(bool On) override;

protected:
    // Named Name and titled Caption; Host (none: the defaults show and nothing goes back) is what
    // the logic reaches of the window.
    TfrmPopupQuorNavAppSetup(QWidget* Owner, QObject* Data, const QString& Name, const QString& Caption,
                             std::unique_ptr<TQuorNavAppSetupHost> Host);

private:
    // The window, while it lives.
    struct THostGuard;
    static std::unique_ptr<TQuorNavAppSetupHost> windowHost(QObject* Data);
    std::unique_ptr<TQuorNavAppSetupHost> host;
    std::unique_ptr<TQuorNavAppSetup> setup;
    QGroupBox* ckgrp_Xpdrs = nullptr;
    QGridLayout* xpdrGrid = nullptr;
    std::vector<QCheckBox*> xpdrBoxes;
    int xpdrColumns = 0;
    QGroupBox* gb_Select = nullptr;
    QComboBox* cb_IDBitCodes = nullptr;
    QCheckBox* ck_Resp = nullptr;
    QCheckBox* ck_BeepOnPingOk = nullptr;
};
