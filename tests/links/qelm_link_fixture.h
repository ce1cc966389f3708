#pragma once

// A card link over a serial port on a pseudo-terminal (COM7), registered on a small exchange
// with its settings under "Comms\Qelm_1"; recording nodes stand for the console's objects.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "links/con_qelm_com.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/recording_node.h"
#include "support/test_msg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace QelmLink {

inline const QString LinkKey = QStringLiteral("Comms\\Qelm_1");

using TestSupport::bytesOf;

// A message from a device (rx 255 unless given) with a counting payload.
inline TConMsg deviceMsg(uint16_t len, TNodes tx, uint8_t type, TNodes node, TNodes rx = NodeConsole)
{
    return TestSupport::countingMsg(len, tx, rx, type, node);
}

class Fixture
{
public:
    Fixture()
    {
        ports.reg.WriteBool(LinkKey, QStringLiteral("Enabled"), true);
        ports.reg.WriteInteger(LinkKey, QStringLiteral("Port"), 7);
    }
    virtual ~Fixture()
    {
        for (auto& n : nodes)
            n->SetActive(false);
        link.reset();
    }

    // Makes and activates the link with the settings written so far.
    TConQelmCom& start()
    {
        link = std::make_unique<TConQelmCom>(nullptr, [this] { return now; });
        link->RegCtrl = &ports.reg;
        link->Key = LinkKey;
        link->SetConnection(&ex);
        link->TimeNow = &clock;
        link->OnComError = [this](TConQelmCom* s, TV4SerError e) {
            ASSERT_EQ(s, link.get());
            comErrors.push_back(e);
        };
        link->SetActive(true);
        return *link;
    }

    // A recording node on nd: what the link delivers to list nd arrives there.
    TestSupport::TRecordingNode& node(TNodes nd, TPriority prio = 1)
    {
        nodes.push_back(std::make_unique<TestSupport::TRecordingNode>(nd, prio));
        nodes.back()->SetConnection(&ex);
        nodes.back()->SetActive(true);
        return *nodes.back();
    }

    // A master's command: to the link's list (255), as the card group hands it over.
    void command(TestSupport::TRecordingNode& from, const TConMsgView& m) { ex.Send(&from, NodeConsole, false, m); }

    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    TestSupport::PtyPair pty{7};
    uint32_t now = 100000;   // the frame cutter's clock
    TTimeNow clock;
    TBasicConExchange ex;
    std::unique_ptr<TConQelmCom> link;
    std::vector<int> comErrors;
    std::vector<std::unique_ptr<TestSupport::TRecordingNode>> nodes;
};

} // namespace QelmLink
