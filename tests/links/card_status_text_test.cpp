// The status-bar texts of the card group, as the console's status bar shows them: driven by the
// group's events over the simulated card, a serial card link on a pseudo-terminal, or no card.

#include "card_group_fixture.h"
#include "links/card_status_text.h"
#include "links/v4_frame.h"
#include "support/pty_pair.h"
#include "wdm_link_fixture.h"

// The tests live in a namespace of their own, where the suite's fixture may share the name of
// the texts' namespace.
namespace StatusTextTests {

using TestSupport::pumpPending;
using TestSupport::pumpUntil;

// The four labels, bound to the group's events as the data module binds them.
struct StatusBar
{
    QString qelm = ::CardStatusText::QelmInitial();
    QString lan = ::CardStatusText::LanInitial();
    QString com = ::CardStatusText::ComInitial();
    QString vusk = ::CardStatusText::VuskInitial();

    void bind(TConQelmGroup& g)
    {
        g.OnNetStatus = [this](TConQelmGroup* s) {
            const ::CardStatusText::TNetLabels l = ::CardStatusText::NetLabels(s->LanStatus(), s->CardActive(), s->LanErrorCount());
            if (l.Qelm)
                qelm = *l.Qelm;
            lan = l.Lan;
        };
        g.OnVuskStatus = [this](TConQelmGroup* s) {
            if (const auto v = ::CardStatusText::VuskLabel(s->VuskStatus()))
                vusk = *v;
        };
        g.OnComError = [this](TConQelmCom* l, TV4SerError err) { com = ::CardStatusText::ComLabel(err, l->ComPortNumber()); };
    }
};

class CardStatusText : public CardGroup
{
protected:
    StatusBar bar;
    TConQelmGroup& run()
    {
        bar.bind(make());
        group->SetActive(true);
        return *group;
    }
};

TEST_F(CardStatusText, Labels)
{
    EXPECT_EQ(::CardStatusText::VuskLabel(0), QStringLiteral("Vusk N/A"));
    EXPECT_EQ(::CardStatusText::VuskLabel(1), QStringLiteral("No Vusk"));
    EXPECT_EQ(::CardStatusText::VuskLabel(2), QStringLiteral("Vusk OK"));
    EXPECT_FALSE(::CardStatusText::VuskLabel(3)) << "any other value leaves the label";

    EXPECT_EQ(*::CardStatusText::NetLabels(1, true, 4).Qelm, QStringLiteral("Qelm OK"));
    EXPECT_EQ(*::CardStatusText::NetLabels(1, false, 4).Qelm, QStringLiteral("No Qelm"));
    EXPECT_TRUE(::CardStatusText::NetLabels(1, true, 4).Lan.isEmpty());
    EXPECT_FALSE(::CardStatusText::NetLabels(7, true, 4).Qelm);
    EXPECT_EQ(::CardStatusText::NetLabels(7, true, 4).Lan, QStringLiteral("4"));
}

TEST_F(CardStatusText, WithoutACardTheLabelsStayAsTheyWere)
{
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    TConQelmGroup& g = run();
    pumpPending();
    EXPECT_TRUE(hooks.messages.isEmpty()) << "no box for a missing card";
    EXPECT_FALSE(g.CardActive());
    EXPECT_EQ(bar.qelm, QStringLiteral("Qelm N/A"));
    EXPECT_EQ(bar.lan, QStringLiteral("Lan"));
    EXPECT_EQ(bar.com, QStringLiteral("Com N/A"));
    EXPECT_EQ(bar.vusk, QStringLiteral("Vusk N/A"));
}

TEST_F(CardStatusText, ASerialCardLinkWithItsLanUpIsNoCard)
{
    reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
    TestSupport::PtyPair pty(7);
    channel(QStringLiteral("Qelm_1"), 1, 7);
    run();
    EXPECT_EQ(bar.com, QStringLiteral("Com OK"));
    TConMsg lan = TestSupport::countingMsg(16, 253, 255, mtLanStatus, 253);
    lan.setU8(15, 1);
    QByteArray frame;
    BuildV4Frame(lan, frame);
    ASSERT_TRUE(pty.write(frame));
    ASSERT_TRUE(pumpUntil([&] { return bar.qelm != QStringLiteral("Qelm N/A"); }));
    EXPECT_EQ(bar.qelm, QStringLiteral("No Qelm"));
    EXPECT_EQ(bar.com, QStringLiteral("Com OK"));
}

TEST_F(CardStatusText, TheSimulatedCardAndItsHandController)
{
    run();
    EXPECT_EQ(bar.qelm, QStringLiteral("Qelm OK"));
    ASSERT_TRUE(pumpUntil([&] { return bar.vusk == QStringLiteral("Vusk OK"); }));
    sim().UnplugVusk();
    ASSERT_TRUE(pumpUntil([&] { return bar.vusk == QStringLiteral("No Vusk"); }));
    sim().SetLanStatus(7);
    ASSERT_TRUE(pumpUntil([&] { return bar.lan == QStringLiteral("1"); })) << "the LAN's resets are counted";
    EXPECT_EQ(bar.qelm, QStringLiteral("Qelm OK"));
}

} // namespace StatusTextTests
