// The simulated scanning head in its engineering modes: head command 16 (test) and 6 (spectrum
// sweep), its replies whole, in parts and short, and unasked head data.

#include "sim/sim_head.h"

#include "core/lan_processor.h"
#include "support/head_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace SimEngModeTest {

using TestSupport::headRequest;

constexpr TNodes SimEngNode = 7;

// The length is set explicitly so tests can send a command one byte short; the subcommand goes in
// byte 15 and each word at 16 + 4k.
TConMsg engCommand(uint8_t sub, int length, const std::vector<uint32_t>& words = {})
{
    TConMsg m = headRequest(mtHeadCommand, SimEngNode);
    m.setLength(uint16_t(length));
    m.setU8(15, sub);
    for (size_t k = 0; k < words.size(); ++k)
        m.setU32(16 + 4 * k, words[k]);
    return m;
}

// The head's replies to one data request, joined as the console joins them.
TConMsg answer(TSimHead& h)
{
    // Earlier output is dropped, so only this request's replies are joined.
    h.TakeAllOutput();
    h.receive(headRequest(mtSendData, SimEngNode));
    // AddPart returns true once a message is complete, and copyOf keeps that message after the
    // processor is gone; when no message completes, the default TConMsg is returned.
    TLanProcessor lan;
    TConMsg joined;
    for (const TConMsg& part : h.TakeAllOutput())
        if (lan.AddPart(part.view()))
            joined = TConMsg::copyOf(lan.GetMsg());
    return joined;
}

TEST(SimEngMode, TestCommandGetsTestRepliesInParts)
{
    TSimHead h(SimEngNode);
    // Replies are split so that no part carries more than 250 payload bytes.
    h.SetMaxPartPayload(250);
    ASSERT_TRUE(h.NeedsParams());
    // 52 is one byte short of the 53 the test command needs.
    h.receive(engCommand(16, 52));   // one byte short: not taken
    EXPECT_EQ(h.EngMode(), TSimHead::TEngMode::None);
    h.receive(engCommand(16, 53));
    EXPECT_EQ(h.EngMode(), TSimHead::TEngMode::Test);
    // Taking the test command also ends the need for parameters.
    EXPECT_FALSE(h.NeedsParams());
    h.TakeAllOutput();
    h.receive(headRequest(mtSendData, SimEngNode));
    EXPECT_EQ(h.OutputCount(), 3u) << "526 bytes in parts of 250";
    const TConMsg reply = answer(h);
    ASSERT_EQ(reply.MsgType(), mtTestData);
    ASSERT_EQ(reply.Length(), ConMsgHeaderSize + TSimHead::TestReplySize);
    const std::vector<uint8_t> expected = TSimHead::TestReply();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reply.data() + ConMsgHeaderSize));
    // Payload offset 506 of the test reply carries TestEchoTicks.
    EXPECT_EQ(reply.view().u32(ConMsgHeaderSize + 506), TSimHead::TestEchoTicks);

    // Short replies cut the test reply down to ShortTestReply bytes.
    h.SetShortEngReplies(true);
    EXPECT_EQ(answer(h).Length(), ConMsgHeaderSize + TSimHead::ShortTestReply);
}

TEST(SimEngMode, SweepGetsOneLevelTripleAStep)
{
    TSimHead h(SimEngNode);
    const uint32_t start = 62411243, step = 2670932, stop = 329504522;
    h.receive(engCommand(6, 35, {start, step, stop}));
    ASSERT_EQ(h.EngMode(), TSimHead::TEngMode::Spectrum);
    const TConMsg reply = answer(h);
    ASSERT_EQ(reply.MsgType(), mtSpectData);
    EXPECT_EQ(reply.view().u32(15), start);
    EXPECT_EQ(reply.view().u32(19), step);
    // The sweep announces 100 steps.
    EXPECT_EQ(reply.view().u16(23), 100);
    // 10 payload bytes of start, step and count, then 3 level bytes per step: 100 * 3 = 300.
    EXPECT_EQ(reply.Length(), ConMsgHeaderSize + 10 + 300);
    const uint8_t* levels = reply.data() + ConMsgHeaderSize + 10;
    EXPECT_LT(levels[0], levels[1]) << "minimum under maximum";

    h.SetShortEngReplies(true);
    const TConMsg cut = answer(h);
    EXPECT_EQ(cut.view().u16(23), 100) << "announces them all";
    // Short replies keep the announced count but carry only 50 of the triples.
    EXPECT_EQ(cut.Length(), ConMsgHeaderSize + 10 + 150) << "carries half";
}

TEST(SimEngMode, ParametersOrARebootEndTheModeAndUnaskedData)
{
    TSimHead h(SimEngNode);
    h.receive(engCommand(16, 53));
    // Subcommand 29 with length 83 counts as a parameter block and ends test mode, so the answer
    // is head data.
    TConMsg block = engCommand(29, 83);
    h.receive(block);
    EXPECT_EQ(h.EngMode(), TSimHead::TEngMode::None);
    EXPECT_EQ(answer(h).MsgType(), mtHeadData);

    h.receive(engCommand(6, 35, {1000, 10, 2000}));
    h.SetUnaskedLines(true);
    h.TakeAllOutput();
    // While sweeping, a tick with unasked lines set gives only its alive.
    h.tick();
    EXPECT_EQ(h.OutputCount(), 1u) << "no head data while sweeping";
    // A reboot ends the sweep and also clears unasked lines.
    h.receive(headRequest(mtReBoot, SimEngNode));
    EXPECT_EQ(h.EngMode(), TSimHead::TEngMode::None);
    EXPECT_FALSE(h.UnaskedLines());

    h.SetUnaskedLines(true);
    h.TakeAllOutput();
    // Each of the two ticks gives an alive followed by an unasked head data line.
    h.tick();
    h.tick();
    std::vector<uint8_t> types;
    for (const TConMsg& m : h.TakeAllOutput())
        types.push_back(m.MsgType());
    EXPECT_EQ(types, (std::vector<uint8_t>{mtAlive, mtHeadData, mtAlive, mtHeadData}));
    EXPECT_EQ(h.LinesRequested(), 0) << "unasked lines answer no request";
}

} // namespace SimEngModeTest
