// Seeded, bounded runs of random and mutated bytes through the parsers. Each input sits in a
// buffer of exactly its own size, so the sanitizers catch any read or write past it.

#include "core/registry_ctrl.h"
#include "core/sonar_processor.h"
#include "log/con_sonar_sound.h"
#include "platform/reg_tree.h"
#include "sensors/con_attitude.h"
#include "sensors/con_globals.h"
#include "support/fuzz_inputs.h"
#include "support/head_line.h"
#include "support/recording_midi_out.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace TestSupport;
namespace HD = HeadData;

namespace {

Bytes msgBytes(const TConMsg& m)
{
    return Bytes(m.data(), m.data() + m.Length());
}

std::vector<Bytes> headDataSeeds()
{
    std::vector<Bytes> seeds;
    Bytes chain;
    for (int t : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15})
        append(chain, subRecord(t, HD::RecordSize(t)));
    SonarLine sonar;
    sonar.samples.assign(16, 0x35);
    sonar.records = chain;
    seeds.push_back(msgBytes(sonar.build()));
    Bytes second = subRecord(8, HD::Type8Size);
    LE::put16(second.data() + HD::Type8Length, 4);
    second.insert(second.end(), 4, 7);
    sonar.records = second;
    sonar.control = HD::CtlTwoChannels;
    seeds.push_back(msgBytes(sonar.build()));
    Bytes inside = subRecord(8, HD::Type8Size);
    inside[HD::Type8Mode] = 1;
    LE::put16(inside.data() + HD::Type8Offset, 8);
    sonar.records = inside;
    sonar.control = HD::CtlEightBit | HD::CtlTwoChannels;
    seeds.push_back(msgBytes(sonar.build()));
    ProfileLine profile;
    profile.samples = {10, 20, 30, 40};
    profile.records = subRecord(1, 10);
    append(profile.records, subRecord(7, 9));
    append(profile.records, subRecord(13, 9));
    seeds.push_back(msgBytes(profile.build()));
    return seeds;
}

} // namespace

TEST(ParserFuzz, HeadDataLines)
{
    TConGlobals globals;   // roll insertion reads its attitude
    TAttData a;
    for (uint32_t t = 0; t < 50; ++t) {
        a.MsOfDay = t * 40;
        a.Roll1000 = int32_t(t * 997) - 20000;
        globals.SetAttitude(a);
    }
    const std::vector<Bytes> seeds = headDataSeeds();
    Inputs inputs(0x5EED1);
    TSonarProcessor sonar;
    TProfileProcessor profile;
    profile.AddRoll = true;
    TDualSonarSplitter splitter;
    splitter.CopyRecordsToBoth = true;
    Bytes previous;
    int valid = 0;
    for (int i = 0; i < 200000; ++i) {
        const Bytes b = inputs.next(seeds);
        Exact line(b);
        sonar.LimitData = i % 2 == 0;
        if (sonar.Process(line.p.get(), line.n)) {
            sonar.ParseRecords();
            valid += sonar.Valid();
        }
        Exact again(b);
        if (profile.Process(again.p.get(), again.n)) {
            profile.ParseRecords();
            valid += profile.Valid();
        }
        Exact split(b);
        if (splitter.Split(split.p.get(), split.n)) {
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(splitter.GetChannel(c).valid());
        }
        Exact src(previous), dst(b);
        TSonarProcessor::CopyTrailer(src.p.get(), src.n, dst.p.get(), dst.n);
        previous = b;
    }
    EXPECT_GT(valid, 1000);   // the mutations reach the sub-record walk
}

TEST(ParserFuzz, GlobalsMessages)
{
    auto midi = std::make_shared<MidiLog>();
    TRecordingMidiOut::Installed installed(midi);
    TConGlobals globals;
    TConAttitude attitude;
    TConAttitudeClient client;
    int records = 0;
    attitude.OnAttitudeData = [&](TConAttitude*, const TAttData&) { ++records; };
    client.OnAttitudeData = [&](TConAttitudeClient*, const TAttData&) { ++records; };

    // The sound node plays only with an open output; open it as its activation would.
    TBasicConExchange ex;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.WriteBool("Sound", "Enabled", true);
    TConSonarSound sound;
    sound.SetConnection(&ex);
    sound.RegCtrl = &reg;
    sound.SetActive(true);
    ASSERT_TRUE(sound.MidiOpen());

    std::vector<Bytes> seeds;
    for (uint8_t type : {uint8_t(mtGlobal), uint8_t(mtAuxData), uint8_t(mtAttitudeData)}) {
        TConMsg m{40};
        m.setMsgType(type);
        m.setSeq(SeqSingle);
        m.setU16(15, 12);
        m.setBytes(17, "12.5M,H123*4", 12);
        seeds.push_back(msgBytes(m));
    }
    for (const Bytes& line : headDataSeeds())
        seeds.push_back(line);

    Inputs inputs(0x5EED2);
    for (int i = 0; i < 50000; ++i) {
        const Exact in(inputs.next(seeds));
        const TConMsgView v(in.p.get(), in.n);
        globals.Write(v);
        attitude.Write(v);
        client.Write(v);
        sound.Write(v);
    }
    EXPECT_TRUE(std::isfinite(globals.VOS()));
    EXPECT_GE(globals.VOS(), 1400);
    EXPECT_LE(globals.VOS(), 1600);
    for (const auto& m : midi->messages)
        for (int k = 1; k < 3; ++k)
            ASSERT_LE(m[size_t(k)], 127);   // no data byte above 7 bits
    EXPECT_GT(records, 0);
}
