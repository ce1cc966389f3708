/*
 * Decodes the head's test replies and maintains the test command. The constructor fixes its size,
 * sub-command and constants, then writes default frequencies and times. Each setter writes one
 * field at its message offset and calls SendParams, and each getter reads the field back.
 * HandleBBUser retunes both channels from a scanning head's user configuration. HandleTestData
 * passes each full reply to OnTest.
 */
#include "instruments/service/con_test.h"

#include "core/program_image.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"

#include <algorithm>

bool TTestReplyRec::decode(const TConMsgView& Msg, TTestReplyRec& Rec)
{
    // Rec is left untouched on a short payload.
    if (Msg.PayloadSize() < HeadTest::ReplySize)
        return false;
    // Field offsets count from the message start, so the header size is added. Samples span
    // 6..505, and five 4-byte detections fill 506..525, ending at ReplySize 526.
    constexpr int p = ConMsgHeaderSize;
    Msg.copyOut(size_t(p + HeadTest::SamplesAt), Rec.Samples.data(), Rec.Samples.size());
    for (int k = 0; k < HeadTest::DetectCount; ++k)
        Rec.Detects[size_t(k)] = Msg.u32(size_t(p + HeadTest::DetectsAt + 4 * k));
    return true;
}

TConTest::TConTest(QObject* owner) : TConServiceHead(owner)
{
    setObjectName(QStringLiteral("TestClient"));
    ConClass = atTestSonar;
    cmd.setLength(HeadTest::CmdSize);
    cmd.setU8(HeadTest::CmdAt::SubCmd, HeadTest::SubCommand);
    cmd.setU16(HeadTest::CmdAt::Const1, HeadTest::Const1Value);
    cmd.setU16(HeadTest::CmdAt::Const2, HeadTest::Const2Value);
    // Defaults for both channels, the interval and three times are written through the setters,
    // between PushAutoSend and PopAutoSend.
    PushAutoSend();
    SetTxFrequency(0, HeadTest::DefaultTxHz);
    SetTxFrequency(1, HeadTest::DefaultTxHz);
    SetSampleInterval(HeadTest::DefaultIntervalUs);
    SetTimeWord1(HeadTest::DefaultTime1Us);
    SetTimeWord2(HeadTest::DefaultTime23Us);
    SetTimeWord3(HeadTest::DefaultTime23Us);
    PopAutoSend();
}

TConTest::~TConTest()
{
    SetActive(false);
}

void TConTest::HandleBBUser(const TConMsgView& Msg)
{
    TConServiceHead::HandleBBUser(Msg);
    // The base handler runs first; the frequencies are taken only when the version's image type is
    // the scanning one.
    if (ImageTypeOf(VersionInfo().Version) != ScanImageType)
        return;
    PushAutoSend();
    // The configuration holds kHz, so 200 kHz becomes 200000 Hz, which SetTxFrequency then limits.
    SetTxFrequency(0, uint32_t(CfgFrequencyKHz(0)) * 1000);
    SetTxFrequency(1, uint32_t(CfgFrequencyKHz(1)) * 1000);
    PopAutoSend();
}

void TConTest::HandleTestData(const TConMsgView& Msg)
{
    TTestReplyRec rec;
    if (!TTestReplyRec::decode(Msg, rec)) {
        DebugOut("Short test data from %d: %d of %d bytes, dropped", int(Msg.Tx()), Msg.PayloadSize(), HeadTest::ReplySize);
        return;
    }
    if (OnTest)
        OnTest(this, Msg.Tx(), rec);
}

uint16_t TConTest::CfgFrequencyKHz(int Chan) const
{
    const TUserCfg cfg = UserCfg();
    return LE::get16(cfg.Bytes.data() + (Chan == 1 ? HeadTest::CfgKHz2At : HeadTest::CfgKHz1At));
}

void TConTest::SetTxFrequency(int Chan, uint32_t Hz)
{
    // Channel 0 uses words 16 and 24, and channel 1 uses 20 and 28.
    if (Chan != 0 && Chan != 1)
        return;
    const uint32_t tx = std::clamp(Hz, HeadTest::MinTxHz, HeadTest::MaxTxHz);
    // The receive word follows the limited transmit value. For example, 5000 Hz becomes tx 10000
    // and rx 465000, and 5 MHz becomes 4 MHz and 4455000. Limiting tx first keeps the sum within
    // range.
    const uint32_t rx = std::clamp(tx + RxOffsetHz, HeadTest::MinRxHz, HeadTest::MaxRxHz);
    cmd.setU32(size_t(HeadTest::CmdAt::TxWord + 4 * Chan), FreqToDdsWord(tx, ScanImageType));
    cmd.setU32(size_t(HeadTest::CmdAt::RxWord + 4 * Chan), FreqToDdsWord(rx, ScanImageType));
    SendParams();
}

void TConTest::setTicks(int At, uint32_t Us)
{
    // The tick count is limited to 0..65535 so that it fits the 16-bit field.
    cmd.setU16(size_t(At), uint16_t(std::clamp(UsToAdTicks(Us), 0, 0xFFFF)));
    SendParams();
}

void TConTest::setByte(int At, uint8_t Value)
{
    cmd.setU8(size_t(At), Value);
    SendParams();
}

void TConTest::SetSampleInterval(uint32_t Us) { setTicks(HeadTest::CmdAt::Interval, Us); }
// Integer division: 250000 us gives an interval of 500 us, and any window under 500 us gives 0.
void TConTest::SetWindow(uint32_t Us) { SetSampleInterval(Us / HeadTest::SampleCount); }
void TConTest::SetTimeWord1(uint32_t Us) { setTicks(HeadTest::CmdAt::Time1, Us); }
void TConTest::SetTimeWord2(uint32_t Us) { setTicks(HeadTest::CmdAt::Time2, Us); }
void TConTest::SetTimeWord3(uint32_t Us) { setTicks(HeadTest::CmdAt::Time3, Us); }
void TConTest::SetGainL(uint8_t Value) { setByte(HeadTest::CmdAt::GainL, Value); }
void TConTest::SetGainR(uint8_t Value) { setByte(HeadTest::CmdAt::GainR, Value); }
void TConTest::SetChan2(bool Value) { setByte(HeadTest::CmdAt::Chan2, Value ? 1 : 0); }
void TConTest::SetTvgOn(bool Value) { setByte(HeadTest::CmdAt::TvgOn, Value ? 1 : 0); }
void TConTest::SetTxOn(bool Value) { setByte(HeadTest::CmdAt::TxOn, Value ? 1 : 0); }

uint32_t TConTest::GetTxFrequency(int Chan) const
{
    // Any Chan other than 1 reads channel 0. The value comes from the stored word, so it reflects
    // the limiting.
    return DdsWordToFreq(cmd.u32(size_t(HeadTest::CmdAt::TxWord + 4 * (Chan == 1 ? 1 : 0))), ScanImageType);
}

uint32_t TConTest::GetRxFrequency(int Chan) const
{
    return DdsWordToFreq(cmd.u32(size_t(HeadTest::CmdAt::RxWord + 4 * (Chan == 1 ? 1 : 0))), ScanImageType);
}

uint32_t TConTest::GetSampleInterval() const { return AdTicksToUs(cmd.u16(HeadTest::CmdAt::Interval)); }
bool TConTest::GetChan2() const { return cmd.u8(HeadTest::CmdAt::Chan2) != 0; }
bool TConTest::GetTvgOn() const { return cmd.u8(HeadTest::CmdAt::TvgOn) != 0; }
bool TConTest::GetTxOn() const { return cmd.u8(HeadTest::CmdAt::TxOn) != 0; }
uint8_t TConTest::GetGainL() const { return cmd.u8(HeadTest::CmdAt::GainL); }
uint8_t TConTest::GetGainR() const { return cmd.u8(HeadTest::CmdAt::GainR); }
