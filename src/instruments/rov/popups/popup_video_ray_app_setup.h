#pragma once

// TfrmPopupVideoRayAppSetup: the ROV pane's setup popup, a thin form over TRovSetup: "Show
// Hints", the joystick page (product, type, the ten mapping boxes, the control panel button,
// which stays disabled: the system has none) and the test page, updated every 100 ms while shown.
// Its data object is the pane's form, which implements TRovSetupHost; the popup reaches it only
// while the form lives.

#include "instruments/rov/popups/rov_setup.h"
#include "widgets/popup.h"

#include <QTimer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class TfrmPopupVideoRayAppSetup : public TfrmPopup, public TRovSetupView
{
    Q_OBJECT
public:
    // Data should implement TRovSetupHost (else nothing loads, saves or goes back).
    TfrmPopupVideoRayAppSetup(QWidget* Owner, QObject* Data);
    // Saves the map.
    ~TfrmPopupVideoRayAppSetup() override;

    TRovSetup& Setup() { return *setup; }
    QComboBox* Box(int Index) const { return boxes[size_t(Index)]; }
    QLabel* TestLabel(int Index) const { return testLabels[size_t(Index)]; }
    QTabWidget* PageCtrl() const { return pageCtrl; }
    const QTimer& Timer() const { return timer; }
    QCheckBox* HintsBox() const { return ck_Hints; }
    QPushButton* ControlPanelButton() const { return CtrlPnl_bt; }

    // --- TRovSetupView --------------------------------------------------------------------------
    void ShowHints(bool On) override;
    void ShowDevice(const QString& Product, const QString& Type) override;
    void ShowBox(int Index, const QStringList& Items, int Chosen) override;
    void ShowControlPanelEnabled(bool On) override;
    void RunTestTimer(bool On) override;
    void ShowTestValue(int Label, const QString& Text) override;

private:
    struct THostGuard;

    std::unique_ptr<THostGuard> host;
    std::unique_ptr<TRovSetup> setup;
    QTimer timer;
    QCheckBox* ck_Hints = nullptr;
    QTabWidget* pageCtrl = nullptr;
    QLabel* ProductName_lbl = nullptr;
    QLabel* DevType_lbl = nullptr;
    QPushButton* CtrlPnl_bt = nullptr;
    std::array<QComboBox*, TRovSetup::BoxCount> boxes{};
    std::array<QLabel*, TRovSetup::TestLabelCount> testLabels{};
};
