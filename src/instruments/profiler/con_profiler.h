#pragma once

// TConProfiler: the controller of a profiler pair. It drives the master head (a scanning-head
// controller over the head type 5 block) and owns TConSlaveProfiler, the node object of the
// slave head, which gets a copy of the master's block (mirrored when p_Mirror is set). Both
// heads' lines are parsed by a profile processor each and reach the application through
// OnPrfData of the master, told apart by the node number; the slave borrows the master's
// store, exchange, clock, timers and event handlers when it is switched on.
//
// The master logs and raises every line of both heads once; a replayed line changes the
// master's block only when it came from the master's own head.

#include "core/control_word_props.h"
#include "core/sonar_processor.h"
#include "sonar/con_basic_sonar.h"
#include "widgets/popup_holder.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class TConProfiler;
class TRegistryCtrl;

// The slave head of a pair. Made and owned by its TConProfiler; sends only what the master hands
// it, when its own head reports itself alive and ready.
class TConSlaveProfiler : public TConHead
{
    Q_OBJECT

public:
    explicit TConSlaveProfiler(TConProfiler* owner);
    ~TConSlaveProfiler() override;

    // 6400 - s, or 12800 - s below 0: 0 becomes 6400 (kept so on the wire; readers fold it
    // with PosMod(6400)), 6399 becomes 1.
    static int MirrorStep(int s);

    // --- overrides --------------------------------------------------------------------------
    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive) override;
    void HeadDataReady(const TConMsgView& Msg) override;
    void SendPending() override;
    void SendParams() override;
    void SendGain() override;
    void RequestData() override;

    // --- what the master hands over ---------------------------------------------------------
    // The master's block as sent (64 bytes, word and byte): stored, mirrored, queued.
    void SetParams(const TSonarParamsRec& Block);
    void SetGains(const TSonarGains& Gains);   // bytes 51..66, never mirrored
    // Clears p_Master; with p_Mirror the sector goes to the other side.
    void MirrorParams();
    // From the slave's key: "Name", "Node", "Priority", "Location", "Enabled" (into the
    // master's SlaveEnable). False without a store or key.
    bool LoadFromRegistry();
    void SaveToRegistry();   // "Name", "Enabled"

    // --- state ------------------------------------------------------------------------------
    TConProfiler* Master() const { return master; }
    const TSonarParamsRec& Params() const { return block; }
    TConMsgView ParamsMsg() const { return msgParams.view(); }
    TConMsgView GainsMsg() const { return msgGains.view(); }
    bool ParamsPending() const { return paramsPending; }
    bool GainsPending() const { return gainsPending; }
    QString Name;   // "Name" of the slave's key
    TProfileProcessor& Processor() { return processor; }
    const TProfileProcessor& Processor() const { return processor; }

private:
    void buildCommandMessages();
    void fillParamsMsg();

    TConProfiler* master = nullptr;
    TProfileProcessor processor;
    TSonarParamsRec block;
    TConMsg msgParams, msgGains;
    bool paramsPending = false, gainsPending = false;
    TConMsg dataCopy;
};

class TConProfiler : public TConBasicSonar
{
    Q_OBJECT
    Q_PROPERTY(TPrfHdControlBitsProp* PrfHeadControls READ PrfHeadControls CONSTANT)
    Q_PROPERTY(TPrfControl2BitsProp* PrfControls2 READ PrfControls2 CONSTANT)
    Q_PROPERTY(bool RollCorrect READ RollCorrect WRITE SetRollCorrect)
    Q_PROPERTY(TIntProp* AgcSetpoint READ AgcSetpoint CONSTANT)
    Q_PROPERTY(TIntProp* AgcSetpoint0 READ AgcSetpoint0 CONSTANT)
    Q_PROPERTY(TIntProp* AgcSetpoint1 READ AgcSetpoint1 CONSTANT)
    Q_PROPERTY(TIntProp* AgcFilterGain READ AgcFilterGain CONSTANT)
    Q_PROPERTY(TIntProp* AgcFilterGain0 READ AgcFilterGain0 CONSTANT)
    Q_PROPERTY(TIntProp* AgcFilterGain1 READ AgcFilterGain1 CONSTANT)
    Q_PROPERTY(TIntProp* ADCThreshold READ ADCThreshold CONSTANT)
    Q_PROPERTY(TIntProp* ADCThreshold0 READ ADCThreshold0 CONSTANT)
    Q_PROPERTY(TIntProp* ADCThreshold1 READ ADCThreshold1 CONSTANT)
    Q_PROPERTY(TIntProp* SlaveScanDir READ SlaveScanDir CONSTANT)
    Q_PROPERTY(TBooProp* MasterEnable READ MasterEnable CONSTANT)
    Q_PROPERTY(TBooProp* SlaveEnable READ SlaveEnable CONSTANT)

public:
    static constexpr uint8_t ProfilerHeadType = 5;

    // The popups of the pair, in the order they are loaded, restored and saved.
    enum TProfilerPopup : uint8_t { ppSetup, ppConfig, ppAgc, ppRollCor };
    static constexpr int PopupCount = 4;
    // Their settings names (each + "FormPosn", "FormEnable", "FormVisible", through RegName).
    static constexpr std::array<const char*, PopupCount> PopupNames = {"ProfilerSetup", "ProfilerConfig",
                                                                       "ProfilerAgc", "ProfilerRollCor"};

    // Modes as combo-box indexes.
    enum TSyncMode : uint8_t { smFreeRun, smScanSync, smPingSync };
    enum TPrfScanMode : uint8_t { psmLeft, psmRight, psmAlt };
    enum TDetectMode : uint8_t { dmNormal, dmFirst, dmMax };

    explicit TConProfiler(QObject* owner = nullptr);
    ~TConProfiler() override;

    // The block a profiler starts from whenever its stored one is no profiler block.
    static TSonarParamsRec DefaultProfilerParams();

    // --- overrides --------------------------------------------------------------------------
    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;
    void CheckParamsValid() override;
    void HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive) override;
    void HandleBBUser(const TConMsgView& Msg) override;
    // Lines of either head: a line the profile processor refuses is dropped (not logged, no
    // event); a line from the slave's node is logged and raised as it came.
    void HeadDataReady(const TConMsgView& Msg) override;
    // Only for lines of the master's own node.
    void ReplayHeadData(const TConMsgView& Msg) override;
    // Unless both heads are enabled, the sync bits (p_PingSync, p_ScanSync) go out cleared;
    // the stored word and "Params" keep them.
    void SendParams() override;
    void SendPending() override;
    void SendGain() override;
    void RequestData() override;
    bool LoadFromRegistry() override;
    void SetScanDir(int Value) override;
    void CalcBins() override;
    void SetHeadControls(TCtrlSet Value) override;
    void SetHeadControls2(TCtrl2Set Value) override;   // no profiler form
    void BinsChanged() override;                       // no profiler form
    void SetContinuous(bool Value) override;           // nothing
    void SetChan2(bool Value) override;
    uint8_t GetChannel() const override;
    bool GetFrequency() const override;
    void SetFrequency(bool Value) override;
    void SetGains(const TSonarGains& Gains) override;  // a peer's gains (command 30)
    void SaveToRegistry() override;
    void KnobChange(uint8_t Knob, int Change) override;

    // --- the pair ---------------------------------------------------------------------------
    TConSlaveProfiler* Slave() const { return slave; }
    bool GetMasterEnable() const { return masterEnable; }
    bool GetSlaveEnable() const { return slaveEnable; }
    void SetMasterEnable(bool Value);
    void SetSlaveEnable(bool Value);

    // --- control words ----------------------------------------------------------------------
    TPrfCtrlSet PrfHeadControlWord() const { return TPrfCtrlSet(Params().HeadControls()); }
    TPrfCtrl2Set PrfControls2Word() const { return TPrfCtrl2Set(Params().Word41()); }
    void SetPrfHeadControls(TPrfCtrlSet Value);
    void SetPrfHeadControlBit(int Bit, bool Value);
    void ModifyPrfHeadControls(uint16_t SetBits, uint16_t ClearBits);
    void SetPrfControls2(TPrfCtrl2Set Value);
    void SetPrfControls2Bit(int Bit, bool Value);

    // --- modes (0..2; anything else changes nothing) ----------------------------------------
    int GetSyncMode() const;
    void SetSyncMode(int Value);
    int GetScanMode() const;     // the profiler's Left/Right/Alt (hides the sonar's)
    void SetScanMode(int Value);
    int GetDetectMode() const;
    void SetDetectMode(int Value);

    // --- per-channel AGC, threshold, filter gain --------------------------------------------
    int GetAgcSetpointPct(int Chan) const { return agcSetpointPct[size_t(Chan & 1)]; }
    void SetChanAgcSetpoint(int Chan, int Value);   // percent, clamped 0..100
    int GetADCThreshold(int Chan) const { return Params().ChanAdSpan(Chan); }
    void SetChanADCThreshold(int Chan, int Value);  // clamped 0..255
    int GetAgcFilterGain(int Chan) const { return Params().ChanAdLow(Chan); }
    void SetChanAgcFilterGain(int Chan, int Value); // clamped 0..255

    // --- other settings ---------------------------------------------------------------------
    int Balance() const { return balance; }
    void SetBalance(int Value);   // -100..100, never sent
    bool RollCorrect() const { return rollCorrect; }
    void SetRollCorrect(bool Value);
    double MinLockout() const { return minLockout; }   // metres ("MinLockout_mm" / 1000)
    int GetSlaveScanDir() const;                        // ScanDir, or 360 - ScanDir mirrored

    // --- application settings (names through RegName) ---------------------------------------
    // The slave's key follows from the application key: "Heads\" + "Head1" for the primary
    // pair (our key is "Heads\" + "Head"), else "Heads\" + "Head3". An empty name: no slave.
    void LoadAppSettings(TRegistryCtrl* Reg, const QString& Key);
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key);
    void SaveAppSettings(TRegistryCtrl* Reg, const QString& Key);

    // --- popups -----------------------------------------------------------------------------
    // The window the popups open in; none are made while it is unset.
    QPointer<QWidget> PopupParent;
    // The popup class of each kind, registered once by the unit that builds it.
    template <class T>
    static void SetPopupClass(TProfilerPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TProfilerPopup Which) { popupClasses()[Which] = {}; }

    TPopupSlot& PopupSlot(TProfilerPopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TProfilerPopup Which) const { return popups[Which]; }
    // A caption the application gives a popup ("Setup Primary" ...); empty: the popup's own.
    QString PopupCaption(TProfilerPopup Which) const { return captions[Which]; }
    void SetPopupCaption(TProfilerPopup Which, const QString& Caption) { captions[Which] = Caption; }
    bool PopupVisible(TProfilerPopup Which) const { return popups[Which].Visible(); }
    void SetPopupPosn(TProfilerPopup Which, const QPoint& P);   // also moves an open popup
    void ShowPopup(TProfilerPopup Which, bool Show);
    void TogglePopup(TProfilerPopup Which);

    bool SetupFormVisible() const { return PopupVisible(ppSetup); }
    void SetSetupFormPosn(const QPoint& P) { SetPopupPosn(ppSetup, P); }
    void ShowSetupForm(bool Show) { ShowPopup(ppSetup, Show); }
    void ToggleSetupForm() { TogglePopup(ppSetup); }
    bool ConfigFormVisible() const { return PopupVisible(ppConfig); }
    void SetConfigFormPosn(const QPoint& P) { SetPopupPosn(ppConfig, P); }
    void ShowConfigForm(bool Show) { ShowPopup(ppConfig, Show); }
    void ToggleConfigForm() { TogglePopup(ppConfig); }
    bool AgcFormVisible() const { return PopupVisible(ppAgc); }
    void SetAgcFormPosn(const QPoint& P) { SetPopupPosn(ppAgc, P); }
    void ShowAgcForm(bool Show) { ShowPopup(ppAgc, Show); }
    void ToggleAgcForm() { TogglePopup(ppAgc); }
    bool RollCorFormVisible() const { return PopupVisible(ppRollCor); }
    void SetRollCorFormPosn(const QPoint& P) { SetPopupPosn(ppRollCor, P); }
    void ShowRollCorForm(bool Show) { ShowPopup(ppRollCor, Show); }
    void ToggleRollCorForm() { TogglePopup(ppRollCor); }

    // --- parsing ------------------------------------------------------------------------------
    TProfileProcessor& Processor() { return processor; }
    const TProfileProcessor& Processor() const { return processor; }

    // --- events -----------------------------------------------------------------------------
    THeadClientEvent OnHeadEnable;    // Node = the head whose enabling or activation changed
    THeadClientEvent OnSyncErr;       // Sender = the head that reported it
    THeadClientEvent OnPingSyncErr;
    THeadDataEvent OnPrfData;         // Sender = the master; Node = the head; a parsed line

    // --- parameter objects ------------------------------------------------------------------
    TPrfHdControlBitsProp* PrfHeadControls() const { return prfControlsProp; }
    TPrfControl2BitsProp* PrfControls2() const { return prfControls2Prop; }
    TIntProp* AgcSetpoint() const { return agcSetpointProp; }
    TIntProp* AgcSetpoint0() const { return agcSetpointChanProp[0]; }
    TIntProp* AgcSetpoint1() const { return agcSetpointChanProp[1]; }
    TIntProp* AgcFilterGain() const { return agcFilterGainProp; }
    TIntProp* AgcFilterGain0() const { return agcFilterGainChanProp[0]; }
    TIntProp* AgcFilterGain1() const { return agcFilterGainChanProp[1]; }
    TIntProp* ADCThreshold() const { return adcThresholdProp; }
    TIntProp* ADCThreshold0() const { return adcThresholdChanProp[0]; }
    TIntProp* ADCThreshold1() const { return adcThresholdChanProp[1]; }
    TIntProp* SlaveScanDir() const { return slaveScanDirProp; }
    TBooProp* MasterEnable() const { return masterEnableProp; }
    TBooProp* SlaveEnable() const { return slaveEnableProp; }

signals:
    // An open Setup or Agc popup shows the settings and what may be edited again.
    void SetupChanged();

private:
    friend class TConSlaveProfiler;
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();

    void setSlaveEnableFromKey(bool Value) { slaveEnable = Value; }
    void syncErrors(TConHead* Sender, const TProfileProcessor& P, TNodes Tx);
    void slaveLineReady(const TConMsgView& Received, const TConMsgView& Parsed);
    void firePrfData(TNodes Tx, const TConMsgView& Msg);
    uint16_t syncBitsForSending();   // returns the stored word
    void storeAgcByte(int Chan, uint8_t Byte, bool& Changed);
    bool replaying() const;

    TConSlaveProfiler* slave = nullptr;
    TProfileProcessor processor;
    TConMsg dataCopy;
    bool masterEnable = true;
    bool slaveEnable = true;
    int balance = 0;
    bool rollCorrect = false;
    double minLockout = 0.1;
    std::array<uint8_t, ChannelCount> agcSetpointPct{};
    TPopupSet<PopupCount> popups;
    std::array<QString, PopupCount> captions;

    TPrfHdControlBitsProp* prfControlsProp = nullptr;
    TPrfControl2BitsProp* prfControls2Prop = nullptr;
    TIntProp* agcSetpointProp = nullptr;
    std::array<TIntProp*, ChannelCount> agcSetpointChanProp{};
    TIntProp* agcFilterGainProp = nullptr;
    std::array<TIntProp*, ChannelCount> agcFilterGainChanProp{};
    TIntProp* adcThresholdProp = nullptr;
    std::array<TIntProp*, ChannelCount> adcThresholdChanProp{};
    TIntProp* slaveScanDirProp = nullptr;
    TBooProp* masterEnableProp = nullptr;
    TBooProp* slaveEnableProp = nullptr;
};
