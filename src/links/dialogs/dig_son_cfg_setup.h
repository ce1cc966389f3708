#pragma once

// "Digital Sonar Setup": the board-user block of the digital sonar heads. Two channel pages
// (receiver, detector, phase, DDS or PSBP transmitter, ADC gain), the scanning axes, the comms
// modes and the FPGA calibration. The receive filters are recomputed through the head whenever
// a filter edit changes, but only once the controls are loaded.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/dig_son_cfg.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TfrmDigSonV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmDigSonV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    void DoGenerate();               // the receive filters from the filter edits
    void chkDualFilterClick();
    void rgTxDriveClick();
    void cbCommsModeMainClick();
    void btnCalibrateClick();
    void btnZeroCalibrateClick();
    void btnLoadCfgClick();
    void btnSaveCfgClick();

    bool PsbpMode() const;

private:
    struct TChannelControls {
        QWidget* page = nullptr;
        QSpinBox* seRxFStart = nullptr;
        QSpinBox* seRxFEnd = nullptr;
        QSpinBox* seRxFiltLen = nullptr;
        QDoubleSpinBox* seRxFiltAlpha = nullptr;
        QSpinBox* seTvgSlope = nullptr;
        QLabel* panRxFrequency = nullptr;
        QLabel* panMAC_Blocks = nullptr;
        QLabel* panTaps = nullptr;
        QLabel* panMacTime = nullptr;
        QSpinBox* sePhaseLimit = nullptr;
        QSpinBox* sePhaseScaler = nullptr;
        QSpinBox* seRssiOffset = nullptr;
        QSpinBox* seRxThreshold = nullptr;
        QSpinBox* seRxDetectWidth = nullptr;
        QSpinBox* seRxDetectOffset = nullptr;
        QSpinBox* seTxFStart = nullptr;
        QSpinBox* seTxFEnd = nullptr;
        QSpinBox* seTxPulseLen = nullptr;
        QSpinBox* seTxDuty = nullptr;
        QLabel* lblTxVoltage = nullptr;
        QComboBox* cmbTxVoltage = nullptr;
        QComboBox* cbADC8100 = nullptr;
        QGroupBox* gbPhase = nullptr;
        QGroupBox* gbTxDds = nullptr;
        QGroupBox* gbTx = nullptr;
        QGroupBox* gbAdc = nullptr;
    };

    QWidget* buildChannelPage(int Ch);
    void loadChannel(int Ch, const TChannelRecord& R);
    void storeChannel(int Ch, TChannelRecord& R) const;
    void applyTxDriveState();
    void applyHalfDuplexRule(bool Stored);
    void showFilterInvalid(int Ch);

    std::array<TChannelControls, 2> ch;
    QGroupBox* gbTxPsbp;
    QSpinBox* seTxPsbpHFStart1;
    QSpinBox* seTxPsbpLFStart1;
    QSpinBox* seTxPsbpLFEnd1;
    QSpinBox* seTxPsbpLFInc1;
    QSpinBox* seTxPsbpLFLen1;

    QTabWidget* pcPages;
    QWidget* tsCalibration;
    QLabel* panBoardRev;
    QLabel* panFpgaInfo;
    QCheckBox* chkHalfDuplex;
    QCheckBox* chkHasMotor;
    QCheckBox* chkDualFilter;
    QTableWidget* grAxis;
    QGroupBox* gbCommsMode;
    QComboBox* cbCommsModeMain;
    QComboBox* cbCommsModeAux;
    QGroupBox* rgTxDrive;
    QButtonGroup* txDriveButtons;
    QSpinBox* seAuxCommRate;
    QTableWidget* grCalibrationData;
    QLabel* panCalStatus;

    DigSonCfg::TDigSonCfg loaded;           // the block as CfgToControls found it
    std::array<uint8_t, 2> macBlocks{};     // what each channel filters with
    std::array<uint32_t, 2> sampleRate{};   // the last generated rate, for the record
    std::array<double, 2> alphaShown{};     // the alpha edits as loaded
    bool generateReleased = false;
    bool channelsEditable = false;
};
