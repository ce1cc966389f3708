#pragma once

// TConTest: puts a scanning head into its test mode, in which the head transmits, samples a
// fixed window and returns 500 amplitude samples with up to five detection times. It takes over
// every head's node list (TConServiceHead), sits at node 1 until a head is chosen, and keeps the
// 53-byte test command (head command 16): every setter stores its field and queues the command.
// Head data and spectrum data reaching it reboot their sender.
//
// A test reply shorter than 526 bytes is dropped with a trace.

#include "instruments/service/con_service_head.h"

#include <array>
#include <cstdint>
#include <functional>

class TConTest;

namespace HeadTest {
constexpr int CmdSize = 53;
constexpr uint8_t SubCommand = 16;
// Message offsets of the command's fields.
struct CmdAt
{
    static constexpr int SubCmd = 15, TxWord = 16, RxWord = 24, Interval = 32, Time1 = 34, Time2 = 36, Time3 = 38,
                         Const1 = 40, Const2 = 42, GainL = 44, Chan2 = 45, TvgOn = 46, TxOn = 49, GainR = 52;
};
constexpr uint16_t Const1Value = 1600, Const2Value = 4800;
constexpr uint32_t MinTxHz = 10000, MaxTxHz = 4000000, MinRxHz = 465000, MaxRxHz = 4455000;
constexpr uint32_t DefaultTxHz = 325000;
constexpr uint32_t DefaultIntervalUs = 500, DefaultTime1Us = 1000, DefaultTime23Us = 100;
// The reply's payload.
constexpr int SampleCount = 500, DetectCount = 5;
constexpr int SamplesAt = 6, DetectsAt = 506, ReplySize = 526;
// The configuration's transmit frequencies (u16 kHz) of channels 1 and 2.
constexpr int CfgKHz1At = 88, CfgKHz2At = 90;
} // namespace HeadTest

// The payload of a joined test data message.
struct TTestReplyRec
{
    std::array<uint8_t, HeadTest::SampleCount> Samples{};
    std::array<uint32_t, HeadTest::DetectCount> Detects{};   // 0.64 us ticks, 0 = none

    // False for a message whose payload is shorter than the record.
    static bool decode(const TConMsgView& Msg, TTestReplyRec& Rec);
};

using TTestClientEvent = std::function<void(TConTest* Sender, TNodes nd, const TTestReplyRec& TestData)>;

class TConTest : public TConServiceHead
{
    Q_OBJECT
public:
    explicit TConTest(QObject* owner = nullptr);
    ~TConTest() override;

    void HandleBBUser(const TConMsgView& Msg) override;
    void HandleTestData(const TConMsgView& Msg) override;

    // --- setters (each stores its field and calls SendParams) --------------------------------
    // Chan 0 or 1 (another is ignored); Hz limited to 10 kHz..4 MHz; the channel's receive word
    // becomes Hz + 455 kHz, limited to 465 kHz..4.455 MHz.
    void SetTxFrequency(int Chan, uint32_t Hz);
    void SetSampleInterval(uint32_t Us);
    void SetWindow(uint32_t Us);   // for 500 samples: interval := Us div 500
    void SetTimeWord1(uint32_t Us);
    void SetTimeWord2(uint32_t Us);
    void SetTimeWord3(uint32_t Us);
    void SetGainL(uint8_t Value);
    void SetGainR(uint8_t Value);
    void SetChan2(bool Value);
    void SetTvgOn(bool Value);
    void SetTxOn(bool Value);

    // --- queries ------------------------------------------------------------------------------
    uint32_t GetTxFrequency(int Chan) const;   // Hz, read back from the word
    uint32_t GetRxFrequency(int Chan) const;
    uint32_t GetSampleInterval() const;        // us
    uint32_t GetWindow() const { return GetSampleInterval() * HeadTest::SampleCount; }
    bool GetChan2() const;
    bool GetTvgOn() const;
    bool GetTxOn() const;
    uint8_t GetGainL() const;
    uint8_t GetGainR() const;
    // The user configuration's frequency (kHz) of channel Chan (0 or 1).
    uint16_t CfgFrequencyKHz(int Chan) const;

    TTestClientEvent OnTest;

protected:
    TNodes StartNode() const override { return 1; }
    bool Unwanted(uint8_t MsgType) const override { return MsgType == mtHeadData || MsgType == mtSpectData; }

private:
    void setTicks(int At, uint32_t Us);
    void setByte(int At, uint8_t Value);
};
