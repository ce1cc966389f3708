#pragma once

// A head controller for tests that owns a sonar parameter block, records what the head
// protocol raises and keeps the head at data: SendParams queues head command 29, SendPending
// sends it.

#include "core/con_head.h"
#include "core/device_defs.h"
#include "core/sonar_params.h"

#include <QString>

#include <vector>

namespace TestSupport {

class TestSonarHead : public TConHead
{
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

    TSonarParamsRec Params;
    std::vector<TConMsg> lines;
    int alives = 0, timeouts = 0, invalidations = 0, versions = 0, configs = 0, fpgaVersions = 0, scanLines = 0;

private:
    TConMsg paramsMsg;
    bool paramsPending = false;
};

} // namespace TestSupport
