#pragma once

// The positioning window as the "Nav Setup" popup sees it: a host over a real positioning node,
// keeping the window's hints and beep switch and what the node held when the PPI snail was
// rebuilt; a recording view of the popup's logic; and a window widget that is the popup's data
// object. The 3-D window's setup popup is the same popup on a host of its own: the host's state
// and the checks on its form serve both.

#include "positioning/node/con_quor_nav.h"
#include "positioning/popups/quor_nav_app_setup.h"
#include "positioning/popups/quor_nav_app_setup_host.h"
#include "support/pane_console_fixture.h"
#include "widgets/popup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace PopupsRig {

// Host, either window's setup host, with the window's node, hints and beep switch; its calls by
// name.
template <class Host>
struct TTestSetupHostOf : Host
{
    TConQuorNav* Node = nullptr;
    bool Hints = true;
    bool Beep = false;
    QStringList Calls;

    TConQuorNav* QuorNavNode() override { return Node; }
    bool ShowHint() const override { return Hints; }
    void SetShowHint(bool On) override
    {
        Calls << QStringLiteral("SetShowHint");
        Hints = On;
    }
    bool BeepOnPingOk() const override { return Beep; }
    void SetBeepOnPingOk(bool On) override
    {
        Calls << QStringLiteral("SetBeepOnPingOk");
        Beep = On;
    }
};

struct TTestAppSetupHost : TTestSetupHostOf<TQuorNavAppSetupHost>
{
    // The node's ID set when the window was told to rebuild its snail.
    std::optional<TQuorNavParams> ParamsAtSnailChange;

    void USBLPPIPlotSnailChange() override
    {
        Calls << QStringLiteral("USBLPPIPlotSnailChange");
        if (Node)
            ParamsAtSnailChange = Node->Params();
    }
};

// A window widget that is also the host: what the pane's form will be to the popup.
class TTestNavWindow : public QWidget, public TTestAppSetupHost
{
public:
    TTestNavWindow() { resize(640, 480); }
};

class TRecordingAppSetupView : public TQuorNavAppSetupView
{
public:
    QStringList Calls;
    bool Hints = false;
    QStringList IdCodes;
    int IdIndex = -1;
    bool IdEnabled = true;
    bool ListVisible = false;
    int Columns = 0;
    QStringList Items;
    bool Responder = false;
    std::vector<bool> Transponders;
    bool ResponderEnabled = true;
    bool GroupEnabled = true;
    bool Beep = false;

    void ShowHints(bool On) override
    {
        Calls << QStringLiteral("ShowHints");
        Hints = On;
    }
    void ShowIdCodes(const QStringList& Names, int Index, bool Enabled) override
    {
        Calls << QStringLiteral("ShowIdCodes");
        IdCodes = Names;
        IdIndex = Index;
        IdEnabled = Enabled;
    }
    void ShowTransponderList(bool Visible, int C, const QStringList& I) override
    {
        Calls << QStringLiteral("ShowTransponderList");
        ListVisible = Visible;
        Columns = C;
        Items = I;
    }
    void ShowSelection(bool R, const std::vector<bool>& T) override
    {
        Calls << QStringLiteral("ShowSelection");
        Responder = R;
        Transponders = T;
    }
    void ShowResponderEnabled(bool On) override { ResponderEnabled = On; }
    void ShowTransponderGroupEnabled(bool On) override { GroupEnabled = On; }
    void ShowBeepOnPingOk(bool On) override { Beep = On; }
};

// A parameter block with this ID setting and exactly these IDs in its set.
inline TQuorNavParams ParamsWith(int IdCodeIdx, std::initializer_list<int> Ids)
{
    TQuorNavParams p = TQuorNavParams::Default();
    p.Bytes[TQuorNavParams::At::IDCodeIdx] = uint8_t(IdCodeIdx);
    for (int k = 0; k < 256; ++k)
        p.SetInIDSet(k, false);
    for (int k : Ids)
        p.SetInIDSet(k, true);
    return p;
}

inline std::vector<int> IdsOf(const TQuorNavParams& P)
{
    std::vector<int> ids;
    for (int k = 0; k < 256; ++k)
        if (P.InIDSet(k))
            ids.push_back(k);
    return ids;
}

// The IDs the node's ping schedule addresses, in order (0 the responder).
inline std::vector<int> ScheduledIds(const TConQuorNav& Node)
{
    std::vector<int> ids;
    for (const TQuor100PingEntry& e : Node.Schedule())
        for (int id = 0; id < 16; ++id)
            if (e == QuorNav::PingEntry(id, Node.Params().IDCodeIdx())) {
                ids.push_back(id);
                break;
            }
    return ids;
}

// A setup popup whose window (its data object, a Window over Node) goes first writes nothing as
// it goes.
template <class Popup, class Window>
void CheckOutlivingItsWindowWritesNothing(TConQuorNav& Node)
{
    const TQuorNavParams before = Node.Params();
    auto window = std::make_unique<Window>();
    window->Node = &Node;
    QPointer<Popup> popup;
    TfrmPopup::OpenPopup<Popup>(window.get(), nullptr, nullptr, popup, false);
    ASSERT_TRUE(popup);
    popup->Setup().TransponderToggled(5, true);
    window.reset();
    delete popup.data();
    EXPECT_EQ(Node.Params().IDCodeIdx(), before.IDCodeIdx());
    EXPECT_EQ(IdsOf(Node.Params()), IdsOf(before));
}

// A setup popup toggled by the pane kit of Form (a pane form that is its host) over Node, whose
// ID set holds the responder alone: released once its events are handled and only then written
// back; left open as the form goes, it writes back before the form's parts go.
template <class Form>
void CheckPaneKitToggleWritesBack(TConQuorNav& Node, const QString& FormKey, const QString& AppKey)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = console.showForm<Form>(FormKey, AppKey, 500, 400);
    form->Node = &Node;
    form->ToggleAppSetupForm();
    ASSERT_TRUE(form->AppSetupFormVisible());
    EXPECT_EQ(form->AppSetupForm()->pos(), QPoint(12, 34));
    form->AppSetupForm()->TransponderBoxes()[2]->click();

    QPointer<std::remove_pointer_t<decltype(form->AppSetupForm())>> popup = form->AppSetupForm();
    form->ToggleAppSetupForm();
    EXPECT_FALSE(form->AppSetupFormVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    EXPECT_EQ(IdsOf(Node.Params()), (std::vector<int>{0, 3}));

    form->ToggleAppSetupForm();
    form->AppSetupForm()->ResponderBox()->click();
    form.reset();
    EXPECT_EQ(IdsOf(Node.Params()), (std::vector<int>{3}));
}

} // namespace PopupsRig
