#pragma once

// A head controller for tests that owns a sonar parameter block, records what the head
// protocol raises and keeps the head at data: SendParams queues head command 29, SendPending
// sends it. It publishes parameter objects as a sonar controller does; their setters clamp and
// count their calls (SetCalls, by parameter name). The control words and the display levels
// live in the parameter block.

#include "core/con_head.h"
#include "core/control_word_props.h"
#include "core/device_defs.h"
#include "core/prop.h"
#include "core/sonar_params.h"
#include "core/sys_utils.h"

#include <QHash>
#include <QString>

#include <vector>

namespace TestSupport {

class TestSonarHead : public TConHead
{
    Q_OBJECT
    Q_PROPERTY(TIntProp* Gain READ Gain CONSTANT)
    Q_PROPERTY(TIntProp* RangeIdx READ RangeIdx CONSTANT)
    Q_PROPERTY(TIntProp* AdLow READ AdLow CONSTANT)
    Q_PROPERTY(TIntProp* AdSpan READ AdSpan CONSTANT)
    Q_PROPERTY(TIntProp* ScanWidth READ ScanWidth CONSTANT)
    Q_PROPERTY(TIntProp* ScanDir READ ScanDir CONSTANT)
    Q_PROPERTY(TBooProp* Frequency READ Frequency CONSTANT)
    Q_PROPERTY(THdControlBitsProp* HeadControls READ HeadControls CONSTANT)
    Q_PROPERTY(THdControl2BitsProp* HeadControls2 READ HeadControls2 CONSTANT)

public:
    TestSonarHead(const QString& name, TPriority prio, TNodes nd) : TConHead(nullptr)
    {
        setObjectName(name);
        SetNode(nd);
        Priority = prio;
        Params.SetHeadControls(TCtrlSet{adc8on}.word());   // 8-bit samples, sector scan
        Params.SetHeadType(1);
        Params.SetRange(250, 0);
        Params.SetLeftLimit(1000);
        Params.SetRightLimit(1400);
        Params.SetStep(32);
        Params.SetAdInterval(120);
        Params.SetBins(40);
        Params.SetChanAdSpan(0, 60);
        Params.SetChanGain(0, 90);
        Params.SetChanSlope(0, 110);
        SetAutoSend(true);
        OnData = [this](TConHead*, TNodes, const TConMsgView& m) { lines.push_back(TConMsg::copyOf(m)); };
        OnAlive = [this](TConHead*, TNodes, const TAliveRec&) { ++alives; };
        OnTimeout = [this](TConHead*, TNodes) { ++timeouts; };
        OnInvalidate = [this](TConHead*, TNodes) { ++invalidations; };
        OnVersion = [this](TConHead*, TNodes, const TVersionInfo&) { ++versions; };
        OnBBUser = [this](TConHead*, TNodes, const TUserCfg&) { ++configs; };
        OnFpgaVersion = [this](TConHead*, TNodes, const TFpgaVersionInfo&) { ++fpgaVersions; };
        OnScanData = [this](TConHead*, TNodes, const THeadReplyScanDataHdrRec&) { ++scanLines; };

        gain = intParam("Gain", 0, 100, gainValue);
        rangeIdx = intParam("RangeIdx", 10, 3000, rangeValue);
        scanWidth = intParam("ScanWidth", 0, 360, widthValue);
        scanDir = intParam("ScanDir", 0, 359, dirValue);
        adLow = new TIntProp([this] { return int(Params.ChanAdLow(0)); },
                             [this](int v) { count("AdLow"); Params.SetChanAdLow(0, uint8_t(LimitInt(0, 255, v))); }, this);
        adSpan = new TIntProp([this] { return int(Params.ChanAdSpan(0)); },
                              [this](int v) { count("AdSpan"); Params.SetChanAdSpan(0, uint8_t(LimitInt(0, 255, v))); }, this);
        frequency = new TBooProp([this] { return highFrequency; },
                                 [this](bool v) { count("Frequency"); highFrequency = v; },
                                 [this] { return highFrequency ? QStringLiteral("Hi") : QStringLiteral("Lo"); }, this);
        headControls = new THdControlBitsProp(
            [this](uint8_t bit) { return Params.HeadControlBit(bit); },
            [this](uint8_t bit, bool on) { count("HeadControls"); Params.SetHeadControlBit(bit, on); },
            [this] { return TCtrlSet(Params.HeadControls()); },
            [this](TCtrlSet w) { count("HeadControls"); Params.SetHeadControls(w.word()); }, this);
        headControls2 = new THdControl2BitsProp(
            [this](uint8_t bit) { return Params.Ctrls2Bit(bit); },
            [this](uint8_t bit, bool on) { count("HeadControls2"); Params.SetCtrls2Bit(bit, on); },
            [this] { return TCtrl2Set(Params.Ctrls2()); },
            [this](TCtrl2Set w) { count("HeadControls2"); Params.SetCtrls2(w.word()); }, this);
    }
    ~TestSonarHead() override { SetActive(false); }

    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
    void SendParams() override
    {
        if (Active() && CanSend() && AutoSend()) {
            SelectChannelParams(Params.data());
            paramsMsg = MakeParamsCommand(Params, Node());
            paramsPending = true;
        }
        TConHead::SendParams();
    }
    void SendPending() override
    {
        TConHead::SendPending();
        if (CanSend() && paramsPending) {
            paramsPending = false;
            SendToHead(paramsMsg);
        }
    }

    TIntProp* Gain() const { return gain; }
    TIntProp* RangeIdx() const { return rangeIdx; }
    TIntProp* AdLow() const { return adLow; }
    TIntProp* AdSpan() const { return adSpan; }
    TIntProp* ScanWidth() const { return scanWidth; }
    TIntProp* ScanDir() const { return scanDir; }
    TBooProp* Frequency() const { return frequency; }
    THdControlBitsProp* HeadControls() const { return headControls; }
    THdControl2BitsProp* HeadControls2() const { return headControls2; }

    TSonarParamsRec Params;
    QHash<QString, int> SetCalls;   // setter calls by parameter name
    std::vector<TConMsg> lines;
    int alives = 0, timeouts = 0, invalidations = 0, versions = 0, configs = 0, fpgaVersions = 0, scanLines = 0;

private:
    void count(const char* name) { ++SetCalls[QLatin1String(name)]; }
    TIntProp* intParam(const char* name, int min, int max, int& value)
    {
        return new TIntProp([&value] { return value; },
                            [this, name, min, max, &value](int v) {
                                count(name);
                                value = LimitInt(min, max, v);
                            },
                            this);
    }

    TConMsg paramsMsg;
    bool paramsPending = false;
    int gainValue = 50, rangeValue = 300, widthValue = 90, dirValue = 0;
    bool highFrequency = false;
    TIntProp *gain, *rangeIdx, *adLow, *adSpan, *scanWidth, *scanDir;
    TBooProp* frequency;
    THdControlBitsProp* headControls;
    THdControl2BitsProp* headControls2;
};

} // namespace TestSupport
