// Navigation records handed to the navigation calculation (mtQuorNavData from the hub, a peer or
// a replayed log), of any length and with length words past the bytes held, each stored and,
// when whole, computed as a fix. The first twelve bytes set the scene: whether the message's
// time stands in for a missing ping time, the projection (any ellipsoid byte, the two options),
// a GPS position or the ship's grid position, and the ship's heading.
//
// After each message: one shorter than a whole record, or claiming more than it holds, leaves
// the stored record as it was; a whole one is stored byte for byte (its ping time the stamp's
// when it has none and that is asked for); the raw relative position is never NaN; a fix whose
// ID has no filter is its own filtered position.

#include "fuzz_support.h"
#include "positioning/calc/quor_nav_calc_processor.h"

#include <cmath>

namespace {

struct StoreNavMessageFuzzRig
{
    TQUORNAVCalcProcessor calc;
    bool useMsgTime = false;

    explicit StoreNavMessageFuzzRig(Fuzz::Input& in)
    {
        const uint8_t flags = in.u8();
        useMsgTime = flags & 1;
        calc.Ellipsoid = in.u8();
        calc.SetLLtoEN(flags & 2);
        calc.SetIsUTM(flags & 4);
        const double e = in.u16() * 10.0, n = in.u16() * 100.0;
        calc.SetHeading(in.u16() / 100.0);
        const double lat = in.u16() / 65535.0 * 180 - 90, lon = in.u16() / 65535.0 * 360 - 180;
        if (flags & 8) {
            calc.AntennaOffset.Pos.Grid = {1, 2, 3};
            calc.SetAntennaPos({lat, lon, 0});
        } else {
            TNAVCoord ship;
            ship.Grid.Grid.Easting = e;
            ship.Grid.Grid.Northing = n;
            calc.SetShipCoord(ship);
        }
        calc.TransducerOffset.Grid = {0, -1, -2};
    }

    void deliver(const uint8_t* p, size_t held)
    {
        const TConMsgView v(p, held);
        const auto before = calc.InputRec.bytes();
        const bool stored = calc.StoreNavMessage(v, useMsgTime);
        const bool whole = v.valid() && v.Length() >= TUSBLNavRec::MsgSize;
        FUZZ_CHECK(stored == whole);
        if (!stored) {
            FUZZ_CHECK(calc.InputRec.bytes() == before);
            return;
        }
        TUSBLNavRec want = TUSBLNavRec::deserialize(p + ConMsgHeaderSize, TUSBLNavRec::Size);
        if (useMsgTime && want.PingTime < 1.0)
            want.PingTime = v.Time();
        FUZZ_CHECK(calc.InputRec.bytes() == want.bytes());

        const TUSBLNavRec& r = calc.InputRec;
        calc.ObsSigma = {r.PosStd[0], r.PosStd[1], r.PosStd[2], r.Spread};
        calc.UpdateFix(r);
        const TGridPosRec& raw = calc.RawRelCoord.Grid.Grid;
        FUZZ_CHECK(!std::isnan(raw.Easting) && !std::isnan(raw.Northing) && !std::isnan(raw.Height));
        if (r.FixType == TUSBLNavRec::FixTypeUsbl && r.PingID >= TQUORNAVCalcProcessor::FilterCount) {
            const TGridPosRec& f = calc.FiltRelCoord.Grid.Grid;
            FUZZ_CHECK(f.Easting == raw.Easting && f.Northing == raw.Northing && f.Height == raw.Height);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();   // the national grid looks for its files in the data folder
    Fuzz::Input in(data, size);
    StoreNavMessageFuzzRig rig(in);
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(p, held); });
    return 0;
}
