// The USBL fix record: every field at its byte offset, the whole 184 bytes carried unchanged
// through a decode and an encode, the record read out of its message, and the oscilloscope
// node's record made through the same codec.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "links/usbl_nav_rec.h"
#include "platform/reg_tree.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using At = TUSBLNavRec::At;

enum class Kind { U8, U16, U32, F32, F64 };

struct FieldCase
{
    const char* name;
    int offset;
    Kind kind;
    std::function<void(TUSBLNavRec&)> set;   // sets the field to 7 (or 7.25)
};

int width(Kind k)
{
    switch (k) {
    case Kind::U8: return 1;
    case Kind::U16: return 2;
    case Kind::U32: case Kind::F32: return 4;
    case Kind::F64: return 8;
    }
    return 0;
}

double readAt(const uint8_t* p, Kind k)
{
    switch (k) {
    case Kind::U8: return p[0];
    case Kind::U16: return LE::get16(p);
    case Kind::U32: return LE::get32(p);
    case Kind::F32: return LE::getF32(p);
    case Kind::F64: return LE::getF64(p);
    }
    return 0;
}

} // namespace

TEST(NavRecord, EachFieldLiesAtItsOffsetAndNowhereElse)
{
    const std::vector<FieldCase> cases = {
        {"Stamp", 0, Kind::U32, [](TUSBLNavRec& r) { r.Stamp = 7; }},
        {"FixType", 4, Kind::U8, [](TUSBLNavRec& r) { r.FixType = 7; }},
        {"Angle2", 5, Kind::F32, [](TUSBLNavRec& r) { r.Angle2 = 7.25f; }},
        {"Angle3", 9, Kind::F32, [](TUSBLNavRec& r) { r.Angle3 = 7.25f; }},
        {"Angle1", 13, Kind::F32, [](TUSBLNavRec& r) { r.Angle1 = 7.25f; }},
        {"ErrEst", 17, Kind::F32, [](TUSBLNavRec& r) { r.ErrEst = 7.25f; }},
        {"Quality", 21, Kind::F32, [](TUSBLNavRec& r) { r.Quality = 7.25f; }},
        {"Spread", 25, Kind::F32, [](TUSBLNavRec& r) { r.Spread = 7.25f; }},
        {"LSQVar x", 29, Kind::F32, [](TUSBLNavRec& r) { r.LSQVar[0] = 7.25f; }},
        {"LSQVar y", 33, Kind::F32, [](TUSBLNavRec& r) { r.LSQVar[1] = 7.25f; }},
        {"LSQVar z", 37, Kind::F32, [](TUSBLNavRec& r) { r.LSQVar[2] = 7.25f; }},
        {"spare 41", 41, Kind::U32, [](TUSBLNavRec& r) { r.Spare41 = 7; }},
        {"Roll", 45, Kind::F64, [](TUSBLNavRec& r) { r.Roll = 7.25; }},
        {"Pitch", 53, Kind::F64, [](TUSBLNavRec& r) { r.Pitch = 7.25; }},
        {"Heading", 61, Kind::F64, [](TUSBLNavRec& r) { r.Heading = 7.25; }},
        {"ReplyFlag", 69, Kind::U8, [](TUSBLNavRec& r) { r.ReplyFlag = 7; }},
        {"PingID", 70, Kind::U16, [](TUSBLNavRec& r) { r.PingID = 7; }},
        {"PosArray 0", 72, Kind::F64, [](TUSBLNavRec& r) { r.PosArray[0] = 7.25; }},
        {"PosArray 1", 80, Kind::F64, [](TUSBLNavRec& r) { r.PosArray[1] = 7.25; }},
        {"PosArray 2", 88, Kind::F64, [](TUSBLNavRec& r) { r.PosArray[2] = 7.25; }},
        {"PosStd x", 96, Kind::F32, [](TUSBLNavRec& r) { r.PosStd[0] = 7.25f; }},
        {"PosStd y", 100, Kind::F32, [](TUSBLNavRec& r) { r.PosStd[1] = 7.25f; }},
        {"PosStd z", 104, Kind::F32, [](TUSBLNavRec& r) { r.PosStd[2] = 7.25f; }},
        {"spare 108", 108, Kind::U32, [](TUSBLNavRec& r) { r.Spare108 = 7; }},
        {"CovXY", 112, Kind::F32, [](TUSBLNavRec& r) { r.CovXY = 7.25f; }},
        {"NavVOS", 116, Kind::F32, [](TUSBLNavRec& r) { r.NavVOS = 7.25f; }},
        {"SlantRange", 120, Kind::F64, [](TUSBLNavRec& r) { r.SlantRange = 7.25; }},
        {"PosLocal 0", 128, Kind::F64, [](TUSBLNavRec& r) { r.PosLocal[0] = 7.25; }},
        {"PosLocal 1", 136, Kind::F64, [](TUSBLNavRec& r) { r.PosLocal[1] = 7.25; }},
        {"PosLocal 2", 144, Kind::F64, [](TUSBLNavRec& r) { r.PosLocal[2] = 7.25; }},
        {"TargetLon", 152, Kind::F64, [](TUSBLNavRec& r) { r.TargetLon = 7.25; }},
        {"TargetLat", 160, Kind::F64, [](TUSBLNavRec& r) { r.TargetLat = 7.25; }},
        {"TargetHeight", 168, Kind::F64, [](TUSBLNavRec& r) { r.TargetHeight = 7.25; }},
        {"PingTime", 176, Kind::F64, [](TUSBLNavRec& r) { r.PingTime = 7.25; }},
    };
    int covered = 0;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUSBLNavRec r;
        c.set(r);
        const auto b = r.bytes();
        const bool whole = c.kind == Kind::F32 || c.kind == Kind::F64;
        EXPECT_EQ(readAt(b.data() + c.offset, c.kind), whole ? 7.25 : 7.0);
        for (int i = 0; i < TUSBLNavRec::Size; ++i) {
            if (i < c.offset || i >= c.offset + width(c.kind)) {
                ASSERT_EQ(b[size_t(i)], 0) << "byte " << i;
            }
        }
        EXPECT_EQ(TUSBLNavRec::deserialize(b.data(), b.size()), r);
        covered += width(c.kind);
    }
    EXPECT_EQ(covered, TUSBLNavRec::Size) << "the table covers every byte once";
}

TEST(NavRecord, AnyRecordRoundTripsByteForByte)
{
    // A record from the hub or a peer is passed on unchanged: its Stamp, spare words and odd
    // bit patterns (NaNs included) survive a decode and an encode.
    std::mt19937 rng(40);
    for (int run = 0; run < 50; ++run) {
        std::array<uint8_t, TUSBLNavRec::Size> in{};
        for (uint8_t& b : in)
            b = uint8_t(rng());
        if (run == 0)
            in.fill(0xFF);
        const TUSBLNavRec r = TUSBLNavRec::deserialize(in.data(), in.size());
        EXPECT_EQ(r.Stamp, LE::get32(in.data()));
        ASSERT_EQ(r.bytes(), in) << "run " << run;
    }
}

TEST(NavRecord, ReadsFromItsMessageAndShortInputAsZeros)
{
    TUSBLNavRec r;
    r.Stamp = 0x01020304;
    r.FixType = TUSBLNavRec::FixTypeUsbl;
    r.PingID = 5;
    r.PosArray = {1.5, -2.5, 3.5};
    r.PingTime = 45000.5;

    TConMsg m(TUSBLNavRec::MsgSize);
    r.serialize(m.data() + ConMsgOffset::Payload);
    EXPECT_EQ(TUSBLNavRec::deserialize(m.view()), r);

    const auto b = r.bytes();
    const TUSBLNavRec cut = TUSBLNavRec::deserialize(b.data(), At::PingID + 1);
    EXPECT_EQ(cut.FixType, TUSBLNavRec::FixTypeUsbl);
    EXPECT_EQ(cut.PingID, 5) << "the low byte was held";
    EXPECT_EQ(cut.PosArray[0], 0.0) << "nothing is read past the bytes held";
    EXPECT_EQ(TUSBLNavRec::deserialize(TConMsgView()), TUSBLNavRec());
}

TEST(NavRecord, TheScopeNodesRecordDecodesThroughTheCodec)
{
    constexpr TNodes node = 92;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TestSupport::TRecordingNode positioning{node, 0};
    positioning.SetConnection(&ex);
    positioning.SetActive(true);
    const QString key = QStringLiteral("Comms\\Scope");
    reg.WriteInteger(key, QStringLiteral("Node"), node);
    struct Restore
    {
        ~Restore()
        {
            TConQuorNavScopeHS4::SetFixHook({});
            THS4_Scope::SetLibraryName(QStringLiteral("libhs4.so"));
        }
    } restore;
    THS4_Scope::SetLibraryName(QStringLiteral(HS4_TEST_LIBRARY));
    TConQuorNavScopeHS4::SetFixHook([](const TChanReals&, int, int) { return TScopeFix{true, {-40.5, 30.25, 60.125}}; });
    {
        TConQuorNavScopeHS4 scope;
        scope.RegCtrl = &reg;
        scope.Key = key;
        scope.SetConnection(&ex);
        scope.SetActive(true);
        ASSERT_TRUE(scope.Scope().Opened());
        scope.Write(TestSupport::headRequest(mtSendData, node));
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
        const TConMsg& m = *positioning.Last(mtQuorNavData);
        ASSERT_EQ(m.Length(), TUSBLNavRec::MsgSize);
        const TUSBLNavRec r = TUSBLNavRec::deserialize(m.view());
        EXPECT_EQ(r.FixType, TUSBLNavRec::FixTypeUsbl);
        EXPECT_EQ(r.PosArray, (std::array<double, 3>{-40.5, 30.25, 60.125}));
        TUSBLNavRec expect;
        expect.FixType = TUSBLNavRec::FixTypeUsbl;
        expect.PosArray = r.PosArray;
        EXPECT_EQ(r.bytes(), expect.bytes()) << "nothing else in it";
    }
}
