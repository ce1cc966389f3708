#pragma once

// The test or spectrum controller as a Test or Spectrum pane holds it: first on every head's
// list, a head chosen by the scene (or none, for the spectrum controller), what any head may
// send handed to it. After each message: nothing left for node 0 or 255, every reboot names a
// head, every command is the controller's whole command, and it still holds every head's list.

#include "core/byte_order.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "instruments/service/con_band_sweep.h"
#include "instruments/service/con_test.h"

#include <iterator>
#include <vector>

namespace ServiceHeadFuzz {

constexpr uint8_t Types[] = {mtAlive, mtVersionData, mtBBUserData, mtHeadData, mtSpectData, mtTestData};

template <class Con>
struct Rig
{
    Fuzz::ExchangeRig ex;
    Con con;
    int events = 0;

    explicit Rig(uint8_t scene)
    {
        ex.Begin(scene & 1);
        ex.Attach(con);
        con.SetActive(true);
        FUZZ_CHECK(con.Active());
        if (scene & 2)
            con.SetNode(TNodes(1 + (scene >> 2) % 240));
        ex.link.Clear();
    }
    ~Rig() { ex.End({&con}); }

    // A message of the input from the head its transmitter byte names (folded into 1..240);
    // its type byte picks one of Types.
    void deliver(const uint8_t* p, size_t held, size_t commandSize, uint8_t subCommand)
    {
        std::vector<uint8_t> b(p, p + held);
        TNodes from = 1;
        if (b.size() > size_t(ConMsgOffset::MsgType)) {
            b[ConMsgOffset::MsgType] = Types[b[ConMsgOffset::MsgType] % std::size(Types)];
            from = TNodes(1 + b[ConMsgOffset::Tx] % 240);
            b[ConMsgOffset::Tx] = from;
        }
        ex.ex.Send(&ex.link, from, false, TConMsgView(b.data(), b.size()));
        for (const TConMsg& m : ex.link.Messages()) {
            FUZZ_CHECK(m.view().valid());
            FUZZ_CHECK(m.Rx() >= 1 && m.Rx() <= 240);
            if (m.MsgType() == mtHeadCommand) {
                FUZZ_CHECK(m.Length() == commandSize);
                FUZZ_CHECK(m.u8(15) == subCommand);
                FUZZ_CHECK(m.Rx() == con.Node());
            }
        }
        for (int nd : {1, 120, 240})
            FUZZ_CHECK(ex.ex.GetMaster(TNodes(nd)) == &con);
        ex.link.Clear();
    }
};

} // namespace ServiceHeadFuzz
