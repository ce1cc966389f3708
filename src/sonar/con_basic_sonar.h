#pragma once

// TConBasicSonar: the common part of every scanning-head controller (sonar, sidescan,
// profiler). It owns the head's parameter block, publishes each operator setting as a
// parameter object that controls bind to by name, turns every change into a head command that
// waits (pending) until the head next asks for data, keeps the head's settings under its head
// key and takes the head's replies (configuration, data headers, a master's commands) back into
// its own state. Never created by itself: descendants supply the control-word operations.
//
// Commands go out only while this object may send (master of its node, no replay); each goes
// to the head (list 255) and then to the other objects on the node, which apply it to their
// own state and displays and send nothing.

#include "core/con_head.h"
#include "core/control_word_props.h"
#include "core/prop.h"
#include "core/sonar_params.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class TConGlobals;
class TRegistryCtrl;

// Controller traces ("Send Params" ...). Off by default: QT_LOGGING_RULES="velkor.sonar.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConSonar)

using TSonarGains = std::array<uint8_t, SonarGainsSize>;   // block bytes 51..66
// The acoustic zoom request that command 27 carries, as the picture builds it.
using TAcoZoomRequest = std::array<uint8_t, HeadCommand::AcoZoomLength - HeadCommand::PayloadOffset>;

class TConBasicSonar : public TConHead
{
    Q_OBJECT
    Q_PROPERTY(TIntProp* RangeIdx READ RangeIdx CONSTANT)
    Q_PROPERTY(TIntProp* Gain READ Gain CONSTANT)
    Q_PROPERTY(TIntProp* Gain0 READ Gain0 CONSTANT)
    Q_PROPERTY(TIntProp* Gain1 READ Gain1 CONSTANT)
    Q_PROPERTY(TIntProp* ScanWidth READ ScanWidth CONSTANT)
    Q_PROPERTY(TIntProp* ScanDir READ ScanDir CONSTANT)
    Q_PROPERTY(TIntProp* TiltAngle READ TiltAngle CONSTANT)
    Q_PROPERTY(TIntProp* Slope READ Slope CONSTANT)
    Q_PROPERTY(TIntProp* Slope0 READ Slope0 CONSTANT)
    Q_PROPERTY(TIntProp* Slope1 READ Slope1 CONSTANT)
    Q_PROPERTY(TIntProp* Lockout READ Lockout CONSTANT)
    Q_PROPERTY(TIntProp* FreqDev READ FreqDev CONSTANT)
    Q_PROPERTY(TIntProp* Resolution READ Resolution CONSTANT)
    Q_PROPERTY(TBooProp* Frequency READ Frequency CONSTANT)
    Q_PROPERTY(THdControl2BitsProp* HeadControls2 READ HeadControls2 CONSTANT)
    Q_PROPERTY(uint RangeScale READ RangeScale)
    Q_PROPERTY(bool AlignToSteps MEMBER AlignToSteps)

public:
    static constexpr int ChannelCount = 2;
    static constexpr std::array<const char*, 4> UnitNames = {"M", "Ft", "Fm", "Yds"};
    static constexpr std::array<float, 4> UnitFactors = {1.0f, 3.2808399f, 0.5468067f, 1.0936130f};
    static constexpr std::array<const char*, 4> ResolutionNames = {"Low", "Med", "High", "Ult"};

    explicit TConBasicSonar(QObject* owner = nullptr);
    ~TConBasicSonar() override;

    // The block a sonar controller starts from when its stored one is no sonar block.
    static TSonarParamsRec DefaultParams();

    // --- overrides --------------------------------------------------------------------------
    void SetActive(bool Value) override;
    void SetNode(TNodes Value) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;   // a master's command 29 or 30 first
    void CheckParamsValid() override;
    void HandleBBUser(const TConMsgView& Msg) override;
    void HeadDataReady(const TConMsgView& Msg) override;
    void ReplayHeadData(const TConMsgView& Msg) override;
    void SendPending() override;
    void SendParams() override;
    void SendGain() override;

    // --- operations of every scanning-head controller ---------------------------------------
    virtual bool LoadFromRegistry();
    virtual void SetScanDir(int Value);
    virtual void CalcBins();
    virtual void SetHeadControls(TCtrlSet Value) = 0;
    virtual void SetHeadControls2(TCtrl2Set Value);
    virtual void BinsChanged();
    virtual void SetContinuous(bool Value) = 0;
    virtual void SetChan2(bool Value) = 0;
    virtual uint8_t GetChannel() const = 0;
    virtual bool GetFrequency() const = 0;
    virtual void SetFrequency(bool Value) = 0;
    virtual void SetGains(const TSonarGains& Gains) = 0;
    virtual void SaveToRegistry();
    virtual void KnobChange(uint8_t Knob, int Change);

    // Applies a whole block (from the settings, a master or a replayed header).
    void SetParams(const TSonarParamsRec& Block);
    void ReverseScan();
    void SendAcoZoomOff();
    void SendZoomParams(const TAcoZoomRequest& Zoom);
    void SetScanMode(uint8_t Mode);
    void SetUnits(uint8_t Value);
    void SetRotation(float Value);

    bool IsSonarHead() const;
    bool IsProfilerHead() const { return params.HeadType() == 5; }

    int GetRangeDM(int Index) const;   // 0 outside the list
    int RangeCount() const { return int(rangeList.size()); }
    int CurrentRangeDM() const;        // 10 when the index is outside the list
    QString GetFrequencyStr(int Chan) const;
    void SetFrequencyStr(int Chan, const QString& S);
    QString FrequencyCaption() const;  // the current channel's caption, or its kHz

    // --- state ------------------------------------------------------------------------------
    const TSonarParamsRec& Params() const { return params; }
    int GetRangeIdx() const { return rangeIdx; }
    void SetRangeIdx(int Value);
    uint8_t Units() const { return units; }
    uint RangeScale() const { return rangeScale; }
    int GetScanDir() const { return scanDir; }
    int GetScanWidth() const { return scanWidth; }
    void SetScanWidth(int Value);
    int GetTiltAngle() const { return tiltAngle; }
    float Rotation() const { return rotation; }
    uint8_t ScanMode() const { return scanMode; }
    int GetGain(int Chan) const { return gainPct[size_t(Chan & 1)]; }
    void SetGain(int Chan, int Value);
    int GetLockout(int Chan) const { return lockout[size_t(Chan & 1)]; }
    int GetFreqDev(int Chan) const { return freqDev[size_t(Chan & 1)]; }
    void SetFreqDev(int Value);
    int GetResolution() const { return resolution; }
    void SetResolution(int Value);
    QString HeadName;

    // Settings tables of the head key.
    std::array<uint16_t, 4> TxPulse{};        // minimum, maximum, factor, offset
    std::array<uint16_t, 4> Steps{};          // per resolution; low byte the step size
    std::array<uint16_t, 4> BinsPerMetre{};
    std::array<uint16_t, 4> AdInterval{};
    uint16_t MaxBins = 800;
    uint16_t MinADInterval = 10;

    bool AlignToSteps = false;
    THeadClientEvent OnMotorErr;

    // Which commands wait for the head's next request.
    bool ParamsPending() const { return paramsPending; }
    bool GainPending() const { return gainPending; }
    bool ReversePending() const { return reversePending; }
    bool ZoomOffPending() const { return zoomOffPending; }
    bool ZoomPending() const { return zoomPending; }

    // --- parameter objects, in the order they are made --------------------------------------
    const std::vector<TProp*>& PropList() const { return propList; }
    TIntProp* RangeIdx() const { return rangeIdxProp; }
    TIntProp* Gain() const { return gainProp; }
    TIntProp* Gain0() const { return gainChanProp[0]; }
    TIntProp* Gain1() const { return gainChanProp[1]; }
    TIntProp* ScanWidth() const { return scanWidthProp; }
    TIntProp* ScanDir() const { return scanDirProp; }
    TIntProp* TiltAngle() const { return tiltProp; }
    TIntProp* Slope() const { return slopeProp; }
    TIntProp* Slope0() const { return slopeChanProp[0]; }
    TIntProp* Slope1() const { return slopeChanProp[1]; }
    TIntProp* Lockout() const { return lockoutProp; }
    TIntProp* FreqDev() const { return freqDevProp; }
    TIntProp* Resolution() const { return resolutionProp; }
    TBooProp* Frequency() const { return frequencyProp; }
    THdControl2BitsProp* HeadControls2() const { return controls2Prop; }

protected:
    // The control-word rules of a descendant change the block through these.
    TSonarParamsRec& block() { return params; }
    // The direction as it stands, for a descendant whose direction selects no sector.
    void storeScanDir(int Value) { scanDir = Value; }
    // SetParams: the direction a whole block's limits give (degrees). A descendant whose
    // direction means something else reads it from the block its own way.
    virtual void ScanDirFromBlock(int Value);
    // Appends to the property list (the descendants' objects follow the base's).
    template <class P>
    P* addProp(P* Prop)
    {
        propList.push_back(Prop);
        return Prop;
    }
    // The gain of a channel as the head takes it (0..210); false when it was so already.
    bool storeGainByte(int Chan, uint8_t Byte);
    // Copies a data line into our own buffer (reused from line to line); false when the view
    // holds no message.
    bool copyLine(const TConMsgView& Msg);
    TConMsg& lineBuffer() { return line; }
    // Hands on the line in our buffer: AD-low offset and motor check, then it is logged and
    // raised.
    void lineReady();

    void SetControls2(uint8_t Value);
    void RefreshAll();
    // Block word 43: the two-way time of the channel's lockout distance.
    void applyLockout(int Chan);
    // A per-channel value changed: its control, and the current-channel one when it shows it.
    void refreshChannel(int Chan, TProp* Current, TProp* OfChannel);
    void fillParamsMsg();   // the current block, selected channel filled in, into message 29

private:
    void buildCommandMessages();
    void updateLimits();
    void composeRangeWord();
    void syncRangeIdx();
    void syncResolution();
    void setTxFreq(int Chan, int64_t Hz);
    void setLoFreq(int Chan, int64_t Hz);
    void setSlope(int Chan, int Value);
    void setLockout(int Chan, int Value);
    void setTilt(int Value);
    void motorCheck(const TConMsgView& Line);
    void sendPendingMsg(const TConMsg& Msg);
    void sendShortCommand(HeadCommand::TSubCommand Sub);
    void vosChanged();
    void readRangeList();

    TSonarParamsRec params;
    std::vector<TProp*> propList;
    std::vector<int> rangeList;

    TConMsg msgParams, msgGains, msgZoom, msgShort;
    bool paramsBuilt = false;   // message 29 holds a block
    bool paramsPending = false, gainPending = false, reversePending = false, zoomOffPending = false,
         zoomPending = false;

    int rangeIdx = 0;
    uint8_t units = 0;
    uint rangeScale = 0;
    int scanDir = 0;
    int scanWidth = 0;
    int tiltAngle = 0;
    float rotation = 0;
    uint8_t scanMode = 0;
    std::array<uint8_t, ChannelCount> gainPct{};
    std::array<int, ChannelCount> freqDev{};
    std::array<uint16_t, ChannelCount> lockout{};
    std::array<QString, ChannelCount> frequencyStr;
    int resolution = 0;

    TConMsg line;   // the data line being handed on (our own copy, so it may be written)

    QPointer<TConGlobals> globals;   // whose sound-velocity list we are on

    TIntProp* rangeIdxProp = nullptr;
    TIntProp* gainProp = nullptr;
    std::array<TIntProp*, ChannelCount> gainChanProp{};
    TIntProp* scanWidthProp = nullptr;
    TIntProp* scanDirProp = nullptr;
    TIntProp* tiltProp = nullptr;
    TIntProp* slopeProp = nullptr;
    std::array<TIntProp*, ChannelCount> slopeChanProp{};
    TIntProp* lockoutProp = nullptr;
    TIntProp* freqDevProp = nullptr;
    TIntProp* resolutionProp = nullptr;
    TBooProp* frequencyProp = nullptr;
    THdControl2BitsProp* controls2Prop = nullptr;
};
