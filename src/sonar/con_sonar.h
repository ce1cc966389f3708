#pragma once

// TConSonar: the controller of a mechanically scanning sonar head. On top of TConBasicSonar it
// owns the control word, the analogue front end of each channel (AD low and span, also as
// sensitivity and dynamic range in dB), works out bins and sampling interval from range, sound
// speed and resolution (or the picture's radius), checks every data line before it goes on,
// reads the head's aux text and holds the head's five settings popups.

#include "core/sonar_processor.h"
#include "sensors/aux_processor.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/sonar_ping.h"
#include "widgets/popup_holder.h"

#include <QPointer>

#include <array>
#include <functional>

class QWidget;
class TRegistryCtrl;
class TConSonar;

// A line the controller took, with its one parse of it. The ping borrows the controller's line:
// it holds while the handler runs.
using TSonarPingEvent = std::function<void(TConSonar* Sender, TNodes nd, const TSonarPing& Ping)>;

class TConSonar : public TConBasicSonar
{
    Q_OBJECT
    Q_PROPERTY(THdControlBitsProp* HeadControls READ HeadControls CONSTANT)
    Q_PROPERTY(TIntProp* AdLow READ AdLow CONSTANT)
    Q_PROPERTY(TIntProp* AdLow0 READ AdLow0 CONSTANT)
    Q_PROPERTY(TIntProp* AdLow1 READ AdLow1 CONSTANT)
    Q_PROPERTY(TIntProp* DynRange READ DynRange CONSTANT)
    Q_PROPERTY(TIntProp* Sensitivity READ Sensitivity CONSTANT)
    Q_PROPERTY(TIntProp* AdSpan READ AdSpan CONSTANT)
    Q_PROPERTY(TIntProp* AdSpan0 READ AdSpan0 CONSTANT)
    Q_PROPERTY(TIntProp* AdSpan1 READ AdSpan1 CONSTANT)
    Q_PROPERTY(TIntProp* DynRange0 READ DynRange0 CONSTANT)
    Q_PROPERTY(TIntProp* DynRange1 READ DynRange1 CONSTANT)
    Q_PROPERTY(TIntProp* Sensitivity0 READ Sensitivity0 CONSTANT)
    Q_PROPERTY(TIntProp* Sensitivity1 READ Sensitivity1 CONSTANT)
    Q_PROPERTY(TIntProp* Bins READ Bins CONSTANT)

public:
    static constexpr int MaxScreenBins = 1500;

    // The head's popups, in the order they are restored and saved.
    enum TSonarPopup : uint8_t { spSetup, spSBPSetup, spConfig, spFrequency, spCompass };
    static constexpr int PopupCount = 5;
    // Their settings names (each + "FormPosn", "FormEnable", "FormVisible").
    static constexpr std::array<const char*, PopupCount> PopupNames = {
        "SonarSetup", "SonarSBPSetup", "SonarConfig", "SonarFrequency", "SonarCompass"};

    explicit TConSonar(QObject* owner = nullptr);
    ~TConSonar() override;

    // --- overrides --------------------------------------------------------------------------
    void CheckParamsValid() override;
    void HandleBBUser(const TConMsgView& Msg) override;
    void HandleAux(const TConMsgView& Msg) override;
    void ConNodeListChanged(TNodes nd) override;
    // A line the sonar data processor refuses is dropped: not logged, no event.
    void HeadDataReady(const TConMsgView& Msg) override;
    void CalcBins() override;
    void KnobChange(uint8_t Knob, int Change) override;
    void SetHeadControls(TCtrlSet Value) override;
    void SetHeadControls2(TCtrl2Set Value) override;
    void BinsChanged() override;
    void SetContinuous(bool Value) override;
    void SetChan2(bool Value) override;   // refused on a single-channel head
    uint8_t GetChannel() const override;
    bool GetFrequency() const override;
    void SetFrequency(bool Value) override;
    void SetGains(const TSonarGains& Gains) override;

    // --- application settings (each name through RegName) ------------------------------------
    virtual void LoadAppSettings(TRegistryCtrl* Reg, const QString& Key);
    virtual void SaveAppSettings(TRegistryCtrl* Reg, const QString& Key);
    virtual void RestorePopups(TRegistryCtrl* Reg, const QString& Key);
    bool RemoteGhost = false;   // read from the application key, never written here

    // --- control word and front end ---------------------------------------------------------
    // toggleadcmux wins over pingpong; a channel change brings the other channel's values.
    void SetControlWord(TCtrlSet Value);
    TCtrlSet ControlWord() const { return TCtrlSet(Params().HeadControls()); }
    void SetAdLowSpan(int Low, int Span, int Chan);
    // An analogue board whose configuration fixes the channel's AD low (1..249).
    bool IsAdLowLocked(int Chan) const;
    int GetAdLow(int Chan) const { return Params().ChanAdLow(Chan); }
    int GetAdSpan(int Chan) const { return Params().ChanAdSpan(Chan); }
    static int ByteToDb(int Value);   // Round(Value * 80 / 255)

    // --- bins from the picture ----------------------------------------------------------------
    bool ScreenLock() const { return screenLock; }
    void SetScreenLock(bool Value);
    int ScreenBins() const { return screenBins; }
    void SetScreenBins(int Pixels);   // the picture's radius in pixels

    // --- popups -----------------------------------------------------------------------------
    // The window the popups open in; none are made while it is unset.
    QPointer<QWidget> PopupParent;
    // The popup class of each kind, registered once by the unit that builds it; until then
    // showing that popup does nothing.
    template <class T>
    static void SetPopupClass(TSonarPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TSonarPopup Which) { popupClasses()[Which] = {}; }

    // The popup of each kind; Show and Toggle open it in PopupParent.
    TPopupSlot& PopupSlot(TSonarPopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TSonarPopup Which) const { return popups[Which]; }

    // An open Setup popup shows the settings and what may be edited again (SetupChanged), or the
    // requested and actual bins (SetupBinsChanged).
    void RefreshSetupForm();
    void RefreshSetupBins();

    // The Aux Compass popup, while open, reads each aux message as well.
    std::function<void(const TConMsgView& Msg)> CompassAux;
    // The compass calibration the Aux Compass popup loads when it opens.
    void SetCompassCalFile(const QString& FileName) { compassCalFile = FileName; }
    QString CompassCalFile() const { return compassCalFile; }

    const TSonarProcessor& SonarProcessor() const { return sonarProc; }
    const TAuxProcessor& AuxProcessor() const { return auxProc; }

    // Each line OnData hands on, raised after it with the parse HeadDataReady made (the one
    // parse of each ping): what the picture's road takes.
    TSonarPingEvent OnPing;

    // --- parameter objects ------------------------------------------------------------------
    THdControlBitsProp* HeadControls() const { return controlsProp; }
    TIntProp* AdLow() const { return adLowProp; }
    TIntProp* AdLow0() const { return adLowChanProp[0]; }
    TIntProp* AdLow1() const { return adLowChanProp[1]; }
    TIntProp* DynRange() const { return dynRangeProp; }
    TIntProp* Sensitivity() const { return sensitivityProp; }
    TIntProp* AdSpan() const { return adSpanProp; }
    TIntProp* AdSpan0() const { return adSpanChanProp[0]; }
    TIntProp* AdSpan1() const { return adSpanChanProp[1]; }
    TIntProp* DynRange0() const { return dynRangeChanProp[0]; }
    TIntProp* DynRange1() const { return dynRangeChanProp[1]; }
    TIntProp* Sensitivity0() const { return sensitivityChanProp[0]; }
    TIntProp* Sensitivity1() const { return sensitivityChanProp[1]; }
    TIntProp* Bins() const { return binsProp; }

signals:
    void SetupChanged();
    void SetupBinsChanged();

protected:
    virtual bool SetupFormOpen() const { return PopupSlot(spSetup).Form(); }
    // Nothing of the operator's is written while a log is replayed.
    bool Replaying() const;

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();

    void channelChanged();
    void setBins(int Value);
    void refreshFrontEnd(int Chan, bool LowChanged, bool SpanChanged);

    TSonarProcessor sonarProc;
    TAuxProcessor auxProc;
    bool screenLock = false;
    int screenBins = 100;
    std::array<TPopupSlot, PopupCount> popups;
    QString compassCalFile;

    THdControlBitsProp* controlsProp = nullptr;
    TIntProp* adLowProp = nullptr;
    std::array<TIntProp*, ChannelCount> adLowChanProp{};
    TIntProp* dynRangeProp = nullptr;
    TIntProp* sensitivityProp = nullptr;
    TIntProp* adSpanProp = nullptr;
    std::array<TIntProp*, ChannelCount> adSpanChanProp{};
    std::array<TIntProp*, ChannelCount> dynRangeChanProp{};
    std::array<TIntProp*, ChannelCount> sensitivityChanProp{};
    TIntProp* binsProp = nullptr;
};
