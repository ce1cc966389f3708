#pragma once

// The fixture of every start test: the controller's, with the head the window hands in and the
// steps its parts report. The sample and settings tests share the suite, so they use it too.

#include "pellix_controller_fixture.h"

#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "support/test_sonar_head.h"

#include <utility>
#include <vector>

namespace PellixTest {

using Pellix::TPellixPart;
using PartStep = std::pair<TPellixPart, bool>;

class PellixStart : public ControllerFixture
{
protected:
    // The head controller the window hands in, on the controller's exchange.
    TestSupport::TestSonarHead head{QStringLiteral("head"), 128, 2};
    std::vector<PartStep> steps;
    // Whether each part was really in its new state when it was reported, and the parts before
    // it were still as they should be.
    std::vector<bool> stateAtStep;

    ~PellixStart() override
    {
        if (controller)
            controller->OnPartActive = nullptr;
        controller.reset();
    }

    bool isActive(TPellixPart p)
    {
        Pellix::TPellixController& c = *controller;
        switch (p) {
        case TPellixPart::MainConn: return c.MainConn()->Active();
        case TPellixPart::CardGroup: return c.CardGroup()->Active();
        case TPellixPart::Head: return head.Active();
        case TPellixPart::Globals: return c.Globals()->Active();
        case TPellixPart::GenericGPS: return c.ConGenericGPS()->Active();
        case TPellixPart::GenericAuxDevice: return c.ConGenericAuxDevice()->Active();
        case TPellixPart::CommandServer: return c.CommandServer()->Listening();
        }
        return false;
    }

    Pellix::TPellixController& makeWithHead()
    {
        Pellix::TPellixController& c = make();
        head.SetConnection(c.MainConn());
        c.SetHead(&head);
        c.OnPartActive = [this](TPellixPart p, bool on) {
            steps.emplace_back(p, on);
            stateAtStep.push_back(isActive(p) == on);
        };
        return c;
    }
};

} // namespace PellixTest

using PellixTest::PellixStart;
