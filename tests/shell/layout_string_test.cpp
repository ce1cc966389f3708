#include "shell/layout_string.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "shell/v4_splitter_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>


namespace {

// Layout strings, and the panel built from them.
class LayoutString : public ::testing::Test
{
protected:
    LayoutString() : reg(nullptr, &hive)
    {
        reg.SetRegPath(QStringLiteral("\\Software\\Brantel\\Velkor"));
        panel.resize(803, 603);
        panel.OnFormCreate = [this](TV4SplitterPanel* sender, TFormDisplay* display, const QString& key) {
            created << key;
            senders << sender;
            display->SetForm(new QWidget);
        };
        panel.show();
    }

    Registry::RegHive hive;
    TRegistryCtrl reg;
    TV4SplitterPanel panel;
    QStringList created;
    QList<TV4SplitterPanel*> senders;
};

} // namespace

namespace {

QString roundTrip(const QString& text)
{
    const TLayoutParse p = ParseLayout(text);
    return p.Tree ? BuildLayout(*p.Tree) : QStringLiteral("<none: %1>").arg(p.Error);
}

} // namespace

TEST_F(LayoutString, LayoutsRoundTrip)
{
    const char* const texts[] = {
        "1,2,Sonar,",
        "2,2,50,A,B,,",
        "2,2,50,A,,,\"2,0,30,C,D,,\"",
        "2,2,50,A,,,\"2,0,30,,D,(2,2,50,E,F,,),\"",
        // doubly nested below the outermost level
        "2,2,50,A,,,\"2,0,30,,D,(2,2,50,E,,,(3,1,20,70,G,H,I,,,)),\"",
        "4,4,40,60,55,UL,UR,LR,LL,,,,",
        "3,0,25,75,Top,Right,Left,,,",
    };
    for (const char* t : texts)
        EXPECT_EQ(roundTrip(QString::fromLatin1(t)), QString::fromLatin1(t));
}

TEST_F(LayoutString, ParsesTheTree)
{
    const TLayoutParse p = ParseLayout(QStringLiteral("2,2,50,A,,,\"2,0,30,,D,(2,2,50,E,F,,),\""));
    ASSERT_FALSE(p.Rejected()) << qPrintable(p.Error);
    ASSERT_TRUE(p.Tree);
    const TLayoutNode& top = *p.Tree;
    EXPECT_EQ(top.Orientation, spVertRight);
    EXPECT_EQ(top.Percents, std::vector<int>{50});
    ASSERT_EQ(top.Panes.size(), 2u);
    EXPECT_EQ(top.Panes[0].PaneKey, QStringLiteral("A"));
    EXPECT_FALSE(top.Panes[0].Sub);
    ASSERT_TRUE(top.Panes[1].Sub);
    const TLayoutNode& mid = *top.Panes[1].Sub;
    EXPECT_EQ(mid.Orientation, spHorzDown);
    EXPECT_EQ(mid.Percents, std::vector<int>{30});
    EXPECT_EQ(mid.Panes[0].PaneKey, QString());
    EXPECT_EQ(mid.Panes[1].PaneKey, QStringLiteral("D"));
    ASSERT_TRUE(mid.Panes[0].Sub);
    EXPECT_EQ(mid.Panes[0].Sub->Panes[1].PaneKey, QStringLiteral("F"));
    EXPECT_FALSE(mid.Panes[1].Sub);
}

TEST_F(LayoutString, BlanksInKeysSurvive)
{
    const QString text = QStringLiteral("2,3,40, Left pane,Right  pane ,,");
    const TLayoutParse p = ParseLayout(text);
    ASSERT_TRUE(p.Tree);
    EXPECT_EQ(p.Tree->Panes[0].PaneKey, QStringLiteral(" Left pane"));
    EXPECT_EQ(p.Tree->Panes[1].PaneKey, QStringLiteral("Right  pane "));
    EXPECT_EQ(BuildLayout(*p.Tree), text);
    // and inside a nested layout
    EXPECT_EQ(roundTrip(QStringLiteral("2,2,50,A,,,\"2,0,30,My C,D d,,\"")),
              QStringLiteral("2,2,50,A,,,\"2,0,30,My C,D d,,\""));
}

// The Part's own lenient cases: no pane and no message.
TEST_F(LayoutString, ShortOrEmptyTextsBuildNoPane)
{
    for (const char* t : {"", "2,2,50", "x", "0,2,50,A,B,,", "x,2,50,A,B,,"}) {
        const TLayoutParse p = ParseLayout(QString::fromLatin1(t));
        EXPECT_FALSE(p.Tree) << t;
        EXPECT_FALSE(p.Rejected()) << t << " " << qPrintable(p.Error);
    }
    // non-numbers read 0
    const TLayoutParse p = ParseLayout(QStringLiteral("2,up,half,A,B,,"));
    ASSERT_TRUE(p.Tree);
    EXPECT_EQ(p.Tree->Orientation, 0);
    EXPECT_EQ(p.Tree->Percents, std::vector<int>{0});
}

TEST_F(LayoutString, MalformedTextsAreRejectedWithTheirReason)
{
    struct Case { const char* text; const char* reason; };
    const Case cases[] = {
        {"5,2,20,40,60,80,A,B,C,D,E,,,,,", "pane count 5 outside 0..4"},
        {"-1,2,50,A,B,,", "pane count -1 outside 0..4"},
        {"2,2,50,A,B", "5 items where 2 panes need 7"},
        {"4,4,40,60,55,UL,UR,LR,LL,,,", "12 items where 4 panes need 13"},
        {"2,7,50,A,B,,", "orientation 7 outside 0..4"},
        {"2,-1,50,A,B,,", "orientation -1 outside 0..4"},
        {"2,2,101,A,B,,", "percentage 101 outside 0..100"},
        {"3,2,50,-5,A,B,C,,,", "percentage -5 outside 0..100"},
        {"2,2,50,A,,,\"2,0,30,C,D,,", "unbalanced quote"},
        {"2,2,50,A,,,\"2,0,30,,D,(2,2,50,E,F,,,\"", "unbalanced parenthesis"},
        {"2,2,50,A,,,\"2,0,30,,D,2,2,50,E,F,,),\"", "unbalanced parenthesis"},
        // a bad item deep down rejects the whole text
        {"2,2,50,A,,,\"2,0,30,,D,(2,9,50,E,F,,),\"", "orientation 9 outside 0..4"},
    };
    for (const Case& c : cases) {
        const TLayoutParse p = ParseLayout(QString::fromLatin1(c.text));
        EXPECT_TRUE(p.Rejected()) << c.text;
        EXPECT_EQ(p.Error, QString::fromLatin1(c.reason)) << c.text;
        EXPECT_FALSE(p.Tree) << c.text;
    }
}

TEST_F(LayoutString, NestingIsBoundedAtEightLevels)
{
    // depth levels of "2,2,50,A,,,<sub>" down to a leaf pair.
    const auto nested = [](int depth) {
        TLayoutNode leaf;
        leaf.Orientation = spVertRight;
        leaf.Percents = {50};
        leaf.Panes.resize(2);
        leaf.Panes[0].PaneKey = QStringLiteral("X");
        leaf.Panes[1].PaneKey = QStringLiteral("Y");
        auto node = std::make_unique<TLayoutNode>(std::move(leaf));
        for (int d = 1; d < depth; ++d) {
            auto up = std::make_unique<TLayoutNode>();
            up->Orientation = spVertRight;
            up->Percents = {50};
            up->Panes.resize(2);
            up->Panes[0].PaneKey = QStringLiteral("A");
            up->Panes[1].Sub = std::move(node);
            node = std::move(up);
        }
        return BuildLayout(*node);
    };
    const TLayoutParse eight = ParseLayout(nested(8));
    EXPECT_FALSE(eight.Rejected()) << qPrintable(eight.Error);
    EXPECT_EQ(BuildLayout(*eight.Tree), nested(8));
    const TLayoutParse nine = ParseLayout(nested(9));
    EXPECT_EQ(nine.Error, QStringLiteral("nesting deeper than 8"));
}

// ---- the panel

TEST_F(LayoutString, BuildsPanesAndFormsFromTheText)
{
    const QString text = QStringLiteral("2,2,50,A,,,\"2,0,30,,D d,(2,2,50,E,F,,),\"");
    ASSERT_TRUE(panel.LoadLayout(text));
    EXPECT_EQ(created, (QStringList{"A", "E", "F", "D d"}));
    ASSERT_EQ(panel.PaneCount(), 2);
    TV4SplitterPanel* mid = panel.GetPane(1)->SubPanel();
    ASSERT_TRUE(mid);
    EXPECT_EQ(senders[0], &panel);
    EXPECT_EQ(senders[3], mid) << "a nested pane's form is asked for by its own panel";
    EXPECT_EQ(mid->Orientation(), spHorzDown);
    EXPECT_EQ(mid->Bar(0).PosPercent, 30);
    EXPECT_FALSE(panel.GetPane(1)->Display()) << "a pane with a nested panel gets no form";
    EXPECT_EQ(panel.BuildLayout(), text);
    EXPECT_EQ(mid->BuildLayout(), QStringLiteral("2,0,30,,D d,(2,2,50,E,F,,),")) << "nested: parentheses";

    // A new layout replaces the whole tree.
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("1,2,Only,")));
    EXPECT_EQ(panel.PaneCount(), 1);
    EXPECT_EQ(panel.BuildLayout(), QStringLiteral("1,2,Only,"));
}

TEST_F(LayoutString, AFifthPaneIsRefusedAndCrossNeedsFour)
{
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("3,4,50,50,A,B,C,,,")));
    EXPECT_EQ(panel.Orientation(), spVertRight) << "a cross of three is ignored";
    panel.AddPane();
    panel.SetOrientation(spCross);
    EXPECT_EQ(panel.Orientation(), spCross);
    EXPECT_EQ(panel.AddPane(), nullptr);
    EXPECT_EQ(panel.PaneCount(), 4);
    EXPECT_EQ(panel.BarCount(), 3);
    delete panel.GetPane(3);   // a pane that leaves turns a cross into spVertRight
    EXPECT_EQ(panel.Orientation(), spVertRight);
    EXPECT_EQ(panel.BarCount(), 2);
}

TEST_F(LayoutString, RejectedLayoutFallsBackToTheShippedOneAndIsKept)
{
    panel.RegCtrl = &reg;
    reg.WriteString(QStringLiteral("Apps"), QStringLiteral("CurrentApp"), QStringLiteral("Sonar"));
    const QString bad = QStringLiteral("5,2,20,40,60,80,A,B,C,D,E,,,,,");
    reg.WriteString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), bad);
    QStringList rejected;
    panel.OnLayoutRejected = [&](TV4SplitterPanel*, const QString& app, const QString& reason) {
        rejected << app + u':' + reason;
    };
    QString shipped = QStringLiteral("1,2,Sonar,");
    panel.DefaultLayout = [&](const QString& app) { return app == QLatin1String("Sonar") ? shipped : QString(); };

    panel.LoadLayoutFromRegistry(QStringLiteral("Sonar"));
    EXPECT_EQ(rejected, QStringList{"Sonar:pane count 5 outside 0..4"});
    EXPECT_EQ(created, QStringList{"Sonar"});
    panel.SaveLayout();
    EXPECT_EQ(reg.ReadString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), QString()), bad);

    // A shipped layout that does not parse either leaves no pane.
    shipped = QStringLiteral("2,9,50,A,B,,");
    created.clear();
    panel.LoadLayoutFromRegistry(QStringLiteral("Sonar"));
    EXPECT_EQ(panel.PaneCount(), 0);
    EXPECT_TRUE(created.isEmpty());

    // A good layout is saved again.
    reg.WriteString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), QStringLiteral("2,2,50,A,B,,"));
    panel.LoadLayoutFromRegistry(QStringLiteral("Sonar"));
    panel.Bar(0).PosPercent = 25;
    panel.SaveLayout();
    EXPECT_EQ(reg.ReadString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), QString()),
              QStringLiteral("2,2,25,A,B,,"));
}

TEST_F(LayoutString, NothingIsWrittenWithoutPanes)
{
    panel.RegCtrl = &reg;
    reg.WriteString(QStringLiteral("Apps"), QStringLiteral("CurrentApp"), QStringLiteral("Sonar"));
    reg.WriteString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), QStringLiteral("2,2"));
    panel.LoadLayoutFromRegistry(QStringLiteral("Sonar"));
    EXPECT_EQ(panel.PaneCount(), 0);
    panel.SaveLayout();
    EXPECT_EQ(reg.ReadString(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"), QString()), QStringLiteral("2,2"));
}

TEST_F(LayoutString, DesignerSplitsAndDeletes)
{
    panel.SetDesigning(true);
    panel.SplitVertical(nullptr);   // an empty panel gets its first pane
    ASSERT_EQ(panel.PaneCount(), 1);
    panel.SplitVertical(panel.GetPane(0));
    EXPECT_EQ(panel.PaneCount(), 2);
    EXPECT_EQ(panel.Orientation(), spVertLeft);
    panel.SplitVertical(panel.GetPane(0));   // two side by side: through a nested panel
    EXPECT_EQ(panel.PaneCount(), 2);
    TV4SplitterPanel* sub = panel.GetPane(0)->SubPanel();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->PaneCount(), 2);
    panel.SplitHorizontal(panel.GetPane(1));   // spVertLeft, pane 1: in place
    EXPECT_EQ(panel.PaneCount(), 3);

    panel.ShowDesignMenu(panel.GetPane(1), QPoint());
    for (QAction* a : panel.DesignMenu()->actions()) {
        if (a->text() == QLatin1String("Cross")) {
            EXPECT_FALSE(a->isEnabled());
        } else if (a->text() == QLatin1String("Delete")) {
            EXPECT_TRUE(a->isEnabled());
        }
    }
    // Deleting from a nested panel of two removes the nested panel.
    sub->DeletePane(sub->GetPane(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel.GetPane(0)->SubPanel());
    panel.DeletePane(panel.GetPane(2));
    EXPECT_EQ(panel.PaneCount(), 2);
}
