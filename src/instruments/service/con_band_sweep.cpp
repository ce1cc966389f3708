/*
 * Builds and sends the head's spectrum command and decodes its replies. The constructor fills the
 * fixed fields and defaults, the setters edit the command, and HandleSpectData passes each decoded
 * reply to OnSpectrum. The start and stop setters only write the command. The step follows from
 * them in SetPoints, which sends, so they must be called first.
 */
#include "instruments/service/con_band_sweep.h"

#include "core/sys_utils.h"

#include <algorithm>

bool TSpectReplyRec::decode(const TConMsgView& Msg, TSpectReplyRec& Rec)
{
    if (Msg.PayloadSize() < HeadSpectrum::ReplyPointsAt)
        return false;
    constexpr size_t p = ConMsgHeaderSize;
    Rec.StartWord = Msg.u32(p + HeadSpectrum::ReplyStartAt);
    Rec.StepWord = Msg.u32(p + HeadSpectrum::ReplyStepAt);
    Rec.Count = Msg.u16(p + HeadSpectrum::ReplyCountAt);
    // Points beyond the end of the message are not read: with Count 800 and room for 500 points,
    // Levels gets the bytes of 500 points.
    const int present = (Msg.PayloadSize() - HeadSpectrum::ReplyPointsAt) / HeadSpectrum::LevelsPerPoint;
    const int n = std::min<int>(Rec.Count, present);
    Rec.Levels.assign(size_t(n * HeadSpectrum::LevelsPerPoint), 0);
    Msg.copyOut(p + HeadSpectrum::ReplyPointsAt, Rec.Levels.data(), Rec.Levels.size());
    return true;
}

TConSpectrum::TConSpectrum(QObject* owner) : TConServiceHead(owner)
{
    setObjectName(QStringLiteral("SpectClient"));
    ConClass = atSpectrum;
    cmd.setLength(HeadSpectrum::CmdSize);
    cmd.setU8(HeadSpectrum::CmdAt::SubCmd, HeadSpectrum::SubCommand);
    cmd.setU16(HeadSpectrum::CmdAt::Const1, HeadSpectrum::Const1Value);
    cmd.setU16(HeadSpectrum::CmdAt::Const2, HeadSpectrum::Const2Value);
    cmd.setU8(HeadSpectrum::CmdAt::Gain, HeadSpectrum::DefaultGain);
    cmd.setU8(HeadSpectrum::CmdAt::Gain2, HeadSpectrum::DefaultGain);
    SetStartFrequency(HeadSpectrum::DefaultStartHz);
    SetStopFrequency(HeadSpectrum::DefaultStopHz);
    PushAutoSend();
    SetPoints(HeadSpectrum::DefaultPoints);
    PopAutoSend();
}

TConSpectrum::~TConSpectrum()
{
    SetActive(false);
}

void TConSpectrum::OtherAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    // A head running on its parameters would go on sending its own data: it restarts.
    if (!(Alive.Flags() & TAliveRec::NeedsParamsFlag))
        RebootSender(Msg.Tx());
    else
        TConServiceHead::OtherAlive(Msg, Alive);
}

void TConSpectrum::HandleSpectData(const TConMsgView& Msg)
{
    TSpectReplyRec rec;
    if (!TSpectReplyRec::decode(Msg, rec)) {
        DebugOut("Short spectrum data from %d: %d bytes, dropped", int(Msg.Tx()), Msg.PayloadSize());
        return;
    }
    // A partial reply is still passed on, with fewer points.
    if (rec.Points() < rec.Count)
        DebugOut("Spectrum data from %d: %d points of %d present", int(Msg.Tx()), rec.Points(), int(rec.Count));
    if (OnSpectrum)
        OnSpectrum(this, Msg.Tx(), rec);
}

void TConSpectrum::SetStartFrequency(uint32_t Hz)
{
    // The offset is added here and taken off again in SpectrumPane::StartHz.
    cmd.setU32(HeadSpectrum::CmdAt::Start, FreqToDdsWord(double(Hz) + RxOffsetHz, ScanImageType));
}

void TConSpectrum::SetStopFrequency(uint32_t Hz)
{
    cmd.setU32(HeadSpectrum::CmdAt::Stop, FreqToDdsWord(double(Hz) + RxOffsetHz, ScanImageType));
}

void TConSpectrum::SetPoints(int N)
{
    // Too few points changes nothing: the step and point count stay as they are, and nothing is
    // sent.
    if (N < HeadSpectrum::MinPoints)
        return;
    points = N;
    const uint32_t start = StartWord(), stop = StopWord();
    // This is unsigned integer division: start 1000, stop 9000 and 800 points give a step of 10. A
    // stop at or below the start gives 0.
    cmd.setU32(HeadSpectrum::CmdAt::Step, stop > start ? (stop - start) / uint32_t(N) : 0);
    SendParams();
}

void TConSpectrum::SetGainPercent(int Percent)
{
    // Scales 0..100 to 0..255 in integers: 75 percent gives 19125 / 100 = 191, written to both
    // gain bytes.
    const uint8_t g = uint8_t(std::clamp(Percent, 0, 100) * 255 / 100);
    cmd.setU8(HeadSpectrum::CmdAt::Gain, g);
    cmd.setU8(HeadSpectrum::CmdAt::Gain2, g);
    SendParams();
}

void TConSpectrum::SetChan2(bool Value)
{
    cmd.setU8(HeadSpectrum::CmdAt::Chan2, Value ? 1 : 0);
    SendParams();
}
