// The 3-D window's "PellixNav Setup" popup: the 2-D window's popup logic and boxes over a window
// that has no PPI snail. Its logic on a recording view and a real positioning node, then the form
// offscreen as the window opens it, alone and through the pane kit.

#include "positioning/node/con_quor_nav.h"
#include "positioning/popups/quor_nav_app_setup.h"
#include "positioning/window_3d/popups/pellix_nav_app_setup.h"
#include "positioning/window_3d/popups/pellix_nav_app_setup_host.h"
#include "positioning/window_3d/popups/popup_pellix_nav_app_setup.h"
#include "shell/head_pane_view.h"
#include "shell/pane_form.h"
#include "support/pane_console_fixture.h"

// The 2-D popup's recording view and ID-set helpers serve this popup unchanged.
#include "positioning/popups/popups_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace PopupsRig;

using TTestPellixHost = TTestSetupHostOf<TPellixNavAppSetupHost>;

// The 3-D window as the popup's data object.
class TTestPellixWindow : public QWidget, public TTestPellixHost
{
public:
    TTestPellixWindow() { resize(640, 480); }
};

// Sets the node up in the same order in every test: responder flag, then the parameter block, then
// transponder mode. The tests read the block's ID list back through IdsOf, so ParamsWith(1, {0,
// 2}) reads back as {0, 2} until a close writes. Responder defaults to true, which the form shows
// as "Responder R0" checked.
void setUpNode(TConQuorNav& Node, const TQuorNavParams& P, bool Responder = true)
{
    Node.ResponderPresent = Responder;
    Node.SetParams(P);
    Node.SetTransponderMode(true);
}

// Worked trace of the ID list. It starts at {0, 2}. ResponderClicked(false) drops 0.
// TransponderToggled(6, true) adds 7, since box i stands for ID i + 1; box 1 is the one checked
// for ID 2. The node gets {2, 7} only on Close. Hints are the exception and reach the host as soon
// as they are clicked.
TEST(PellixNavPopups, AppSetupClosingWritesTheNodeAndBeepAndNothingElse)
{
    TConQuorNav node;
    setUpNode(node, ParamsWith(1, {0, 2}));
    node.SetRange(350);
    TTestPellixHost host;
    host.Node = &node;
    host.Hints = false;
    TPellixNavAppSetupLink link(&host);
    TRecordingAppSetupView view;
    TQuorNavAppSetup setup(view, &link);

    // Create fills the view from the host and the node. Hints are off as the host has them, and
    // the ID-code index shows the forced one, not the node's 1. There are 15 boxes, with box 1
    // ticked for ID 2.
    setup.Create();
    EXPECT_FALSE(view.Hints);
    EXPECT_EQ(view.IdIndex, QuorNavAppSetup::ForcedIdCodeIdx);
    EXPECT_EQ(view.Items.size(), 15);
    EXPECT_EQ(view.Transponders[1], true);
    setup.HintsClicked(true);
    EXPECT_TRUE(host.Hints) << "hints apply at once";
    setup.ResponderClicked(false);
    setup.TransponderToggled(6, true);
    setup.BeepClicked(true);
    EXPECT_EQ(IdsOf(node.Params()), (std::vector<int>{0, 2})) << "the node waits for the close";

    // The second Close must add nothing: the call list at the end holds exactly one SetShowHint
    // (from the click) and one SetBeepOnPingOk (from the close).
    setup.Close();
    setup.Close();
    // The node started with ID-code index 1, and the close overwrites it with the forced index.
    EXPECT_EQ(node.Params().IDCodeIdx(), QuorNavAppSetup::ForcedIdCodeIdx);
    EXPECT_EQ(IdsOf(node.Params()), (std::vector<int>{2, 7}));
    // The node's schedule follows the new ID list, not just its parameter block.
    EXPECT_EQ(ScheduledIds(node), (std::vector<int>{2, 7}));
    EXPECT_FLOAT_EQ(node.Params().Range(), 350.0F) << "the rest of the block stays the node's";
    EXPECT_TRUE(host.Beep);
    EXPECT_EQ(host.Calls, (QStringList{"SetShowHint", "SetBeepOnPingOk"})) << "once, and nothing more";
}

// Given the window both as host and as the object it watches, the link follows the window's
// lifetime. Once the window is destroyed, the getters fall back to no node, hints on and beep off.
// The setters and the snail call must then pass harmlessly.
TEST(PellixNavPopups, AppSetupReachesItsWindowOnlyWhileItLives)
{
    TConQuorNav node;
    setUpNode(node, ParamsWith(0, {0, 2}));
    auto window = std::make_unique<TTestPellixWindow>();
    window->Node = &node;
    window->Beep = true;
    TPellixNavAppSetupLink link(window.get(), window.get());
    EXPECT_EQ(link.QuorNavNode(), &node);
    EXPECT_TRUE(link.BeepOnPingOk());
    window.reset();
    EXPECT_EQ(link.QuorNavNode(), nullptr);
    EXPECT_TRUE(link.ShowHint()) << "hints show by default";
    EXPECT_FALSE(link.BeepOnPingOk());
    link.SetShowHint(false);
    link.SetBeepOnPingOk(false);
    link.USBLPPIPlotSnailChange();

    // A form without a window shows the defaults and writes nothing.
    TRecordingAppSetupView view;
    // With no live window, Create shows defaults and Close must not touch the node, which keeps
    // index 0 and IDs {0, 2}.
    TQuorNavAppSetup setup(view, &link);
    setup.Create();
    setup.TransponderToggled(5, true);
    setup.Close();
    EXPECT_EQ(node.Params().IDCodeIdx(), 0);
    EXPECT_EQ(IdsOf(node.Params()), (std::vector<int>{0, 2}));
}

// Members are destroyed in reverse order: popup, then window, then node. The destructor body
// deletes the popup first, while the window and node it writes to are still alive.
struct AppSetupFormRig
{
    TConQuorNav node;
    TTestPellixWindow window;
    QPointer<TfrmPopupPellixNavAppSetup> popup;
    QPoint posn{10, 20};

    AppSetupFormRig()
    {
        setUpNode(node, ParamsWith(0, {0, 2}));
        window.Node = &node;
        window.show();
        // Opens the form with the window as both data object and parent. The form's position must
        // come out as posn, (10, 20), and popup is set to the new form.
        TfrmPopup::OpenPopup<TfrmPopupPellixNavAppSetup>(&window, &window, &posn, popup, true);
    }
    // If the popup was already destroyed, the guarded pointer reads null and this delete does
    // nothing.
    ~AppSetupFormRig() { delete popup.data(); }
};

TEST(PellixNavPopups, AppSetupFormShowsTheSharedBoxesUnderItsOwnCaption)
{
    AppSetupFormRig r;
    ASSERT_TRUE(r.popup);
    TfrmPopupPellixNavAppSetup& p = *r.popup;
    EXPECT_EQ(p.windowTitle(), "PellixNav Setup");
    EXPECT_EQ(p.objectName(), "TfrmPopupPellixNavAppSetup");
    EXPECT_EQ(p.pos(), QPoint(10, 20));
    EXPECT_EQ(p.HintsBox()->text(), "Show Hints");
    EXPECT_EQ(p.IdCodeBox()->currentText(), "IdM 1-15");
    EXPECT_FALSE(p.IdCodeBox()->isEnabled());
    EXPECT_EQ(p.TransponderGroup()->title(), "Transponder Selection");
    ASSERT_EQ(p.TransponderBoxes().size(), 15U);
    EXPECT_EQ(p.TransponderColumns(), 4);
    EXPECT_TRUE(p.TransponderBoxes()[1]->isChecked());
    EXPECT_EQ(p.ResponderBox()->text(), "Responder R0");
    EXPECT_TRUE(p.ResponderBox()->isChecked());
    EXPECT_EQ(p.BeepBox()->text(), "BeepOnPingOk");
}

// Same trace as the logic test, through real clicks. The hints click reaches the window at once,
// turning it off. Dropping the responder and ticking box 4 (ID 5) turn {0, 2} into {2, 5}, but
// only as the released form is destroyed.
TEST(PellixNavPopups, AppSetupFormBoxesReachNodeAndWindowAsItIsReleased)
{
    AppSetupFormRig r;
    TfrmPopupPellixNavAppSetup& p = *r.popup;
    p.HintsBox()->click();
    EXPECT_FALSE(r.window.Hints);
    p.ResponderBox()->click();
    p.TransponderBoxes()[4]->click();
    p.BeepBox()->click();
    p.Release();
    // Flushes deferred deletions so the released form is really destroyed before the checks; the
    // guarded popup pointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.popup);
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{2, 5}));
    EXPECT_EQ(r.node.Params().IDCodeIdx(), QuorNavAppSetup::ForcedIdCodeIdx);
    EXPECT_TRUE(r.window.Beep);
    EXPECT_EQ(r.window.Calls, (QStringList{"SetShowHint", "SetBeepOnPingOk"}));
}

TEST(PellixNavPopups, AppSetupFormOutlivingItsWindowWritesNothing)
{
    TConQuorNav node;
    setUpNode(node, ParamsWith(0, {0, 2}));
    CheckOutlivingItsWindowWritesNothing<TfrmPopupPellixNavAppSetup, TTestPellixWindow>(node);
}

// A pane form as the 3-D window is one: on the pane kit's App Setup form, and the popup's host.
class TTestPellixPaneView : public TAppPaneView
{
};

// Base classes are destroyed after the derived destructor body. So CloseAppSetupForm in
// ~TTestPellixPaneForm runs while the TTestPellixHost part still exists, and the closing form can
// write back to it.
class TTestPellixPaneForm : public TAppSetupPaneForm<TTestPellixPaneView, TfrmPopupPellixNavAppSetup>,
                            public TTestPellixHost
{
public:
    TTestPellixPaneForm(const TAppFormArgs& Args, const TConsoleParts&) : TAppSetupPaneForm(Args)
    {
        // Hands this form as the popup's host, with Posn as its position. Posn is already
        // initialised here, because members are set up before the constructor body runs.
        PlaceAppSetup(this, &Posn);
    }
    ~TTestPellixPaneForm() override { CloseAppSetupForm(); }
    QPoint Posn{12, 34};
};

TEST(PellixNavPopups, AppSetupToggledByThePaneKitWritesBackAsTheFormGoes)
{
    TConQuorNav node;
    setUpNode(node, ParamsWith(0, {0}));
    // The node holds only the responder ID 0. The two strings are the registry path and the name
    // the pane kit is given.
    CheckPaneKitToggleWritesBack<TTestPellixPaneForm>(node, QStringLiteral("Apps\\Positioning3D\\Nav"),
                                                      QStringLiteral("Positioning3D"));
}

} // namespace
