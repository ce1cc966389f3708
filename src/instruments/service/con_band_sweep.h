#pragma once

// TConSpectrum: uses a scanning head as a receiver-only spectrum analyser. The head sweeps its
// receiver from a start to a stop frequency in equal steps and returns three levels per step.
// It takes over every head's node list (TConServiceHead) and sits at node 0 until a head is
// chosen; it keeps the 35-byte sweep command (head command 6). Head data and test data reaching
// it reboot their sender, as does an alive of another head that holds its parameters (bit 0x40
// clear); another head that wants parameters is only listed.
//
// A reply under 10 bytes is dropped with a trace; a count past the bytes present keeps the
// whole points there, traced.

#include "instruments/service/con_service_head.h"

#include <cstdint>
#include <functional>
#include <vector>

class TConSpectrum;

namespace HeadSpectrum {
constexpr int CmdSize = 35;
constexpr uint8_t SubCommand = 6;
struct CmdAt
{
    static constexpr int SubCmd = 15, Start = 16, Step = 20, Stop = 24, Const1 = 28, Const2 = 30, Gain = 32,
                         Chan2 = 33, Gain2 = 34;
};
constexpr uint16_t Const1Value = 31, Const2Value = 20;
constexpr uint32_t DefaultStartHz = 10000, DefaultStopHz = 2000000;
constexpr uint8_t DefaultGain = 210;
constexpr int DefaultPoints = 100, MinPoints = 10;
// The reply's payload: start word, step word, count, then three levels per point.
constexpr int ReplyStartAt = 0, ReplyStepAt = 4, ReplyCountAt = 8, ReplyPointsAt = 10, LevelsPerPoint = 3;
} // namespace HeadSpectrum

struct TSpectReplyRec
{
    uint32_t StartWord = 0;
    uint32_t StepWord = 0;
    uint16_t Count = 0;             // as the head announced it
    std::vector<uint8_t> Levels;    // three per point, only whole points present

    int Points() const { return int(Levels.size()) / HeadSpectrum::LevelsPerPoint; }
    // False for a payload under 10 bytes.
    static bool decode(const TConMsgView& Msg, TSpectReplyRec& Rec);
};

using TSpectClientEvent = std::function<void(TConSpectrum* Sender, TNodes nd, const TSpectReplyRec& SpectData)>;

class TConSpectrum : public TConServiceHead
{
    Q_OBJECT
public:
    explicit TConSpectrum(QObject* owner = nullptr);
    ~TConSpectrum() override;

    void HandleSpectData(const TConMsgView& Msg) override;

    // Receive frequencies of the sweep (Hz + 455 kHz), kept without sending.
    void SetStartFrequency(uint32_t Hz);
    void SetStopFrequency(uint32_t Hz);
    // Below 10: ignored. Otherwise kept, step := (stop word - start word) div N (0 for a sweep
    // whose stop lies below its start), and the command queued.
    void SetPoints(int N);
    void SetGainPercent(int Percent);   // 0..100: both gain bytes := p * 255 div 100
    void SetChan2(bool Value);

    int Points() const { return points; }
    uint32_t StartWord() const { return cmd.u32(HeadSpectrum::CmdAt::Start); }
    uint32_t StepWord() const { return cmd.u32(HeadSpectrum::CmdAt::Step); }
    uint32_t StopWord() const { return cmd.u32(HeadSpectrum::CmdAt::Stop); }
    uint8_t Gain() const { return cmd.u8(HeadSpectrum::CmdAt::Gain); }
    bool Chan2() const { return cmd.u8(HeadSpectrum::CmdAt::Chan2) != 0; }

    TSpectClientEvent OnSpectrum;

protected:
    TNodes StartNode() const override { return 0; }
    bool Unwanted(uint8_t MsgType) const override { return MsgType == mtHeadData || MsgType == mtTestData; }
    void OtherAlive(const TConMsgView& Msg, const TAliveRec& Alive) override;

private:
    int points = HeadSpectrum::DefaultPoints;
};
