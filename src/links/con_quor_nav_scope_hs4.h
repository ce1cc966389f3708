#pragma once

// TConQuorNavScopeHS4: a four-channel oscilloscope standing in for the positioning hub. On its
// node it answers as the hub would: alive (every third quiet tick), version, user configuration,
// parameters, and each data request with one capture turned into a navigation record.

#include "core/con_exchange.h"   // the node's inline Connection() needs the whole type
#include "core/con_node.h"
#include "core/device_defs.h"
#include "links/hs4_scope.h"
#include "links/usbl_nav_rec.h"

#include <array>
#include <functional>

// What the capture-to-fix step makes of one capture: a fix, or none.
struct TScopeFix
{
    bool Valid = false;
    std::array<double, 3> Pos{};   // in the array frame after the mounting rotation
};
using TScopeFixHook = std::function<TScopeFix(const TChanReals& Samples, int N, int Fs)>;

class TConQuorNavScopeHS4 : public TConNode
{
    Q_OBJECT
public:
    static constexpr int NavMsgSize = TUSBLNavRec::MsgSize;
    static constexpr int QuorNavParamsSize = 95;
    static constexpr uint8_t ParamsMissingFlag = 0x40, ScopeOpenFlag = 0x02, CfgSentFlag = 0x80;

    explicit TConQuorNavScopeHS4(QObject* owner = nullptr);
    ~TConQuorNavScopeHS4() override;

    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void Write(const TConMsgView& Msg) override;

    // The positioning processing that turns a capture into a fix; until one is installed a
    // capture ends as a timed-out one does, with the record sent without a fix.
    static void SetFixHook(TScopeFixHook Hook);

    THS4_Scope& Scope() { return scope; }

private:
    bool LoadSettings();
    void BuildReplies();
    void sendReply(TConMsg& Msg);
    void ProcessParams(const TConMsgView& Msg);
    void OnScopeDone();
    void OnScopeTmo();
    void sendNavRecord();

    THS4_Scope scope;
    int quietTicks = 0;
    uint8_t aliveFlags = ParamsMissingFlag;
    std::array<uint8_t, QuorNavParamsSize> params{};
    std::array<uint8_t, 250> userCfg{};
    TConMsg aliveMsg, versionMsg, userCfgMsg, navMsg;
    TUSBLNavRec navRec;   // the reply being made for the current data request
};
