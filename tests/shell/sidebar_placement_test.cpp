#include "shell_fixture.h"

#include "shell/app_form_classes.h"
#include "shell/blank_dock_form.h"
#include "shell/setup/setup_form.h"
#include "shell/sidebar_form.h"
#include "shell/sidebar_placement.h"
#include "shell/utility_forms.h"
#include "support/pump.h"
#include "widgets/popup.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>

using namespace ShellTest;

namespace {

const QString SidebarKey = QStringLiteral("Sidebar");
const QString SidebarVisibleName = QStringLiteral("SidebarVisible");

// The main window with the blank dock form and the sidebar registered, as start-up does.
class SidebarWindow : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        TbaBlankDockForm::Register();
        TfrmSidebar::Register();
        makeData();
        addApp(QStringLiteral("Plain"), QStringLiteral("1,2,S,"), {{QStringLiteral("S"), atSpectrum}});
        addApp(QStringLiteral("WithBlank"), QStringLiteral("2,2,50,S,Blank,,"),
               {{QStringLiteral("S"), atSpectrum}, {QStringLiteral("Blank"), atBlankDock}});
        addApp(QStringLiteral("WithSetup"), QStringLiteral("2,2,50,S,Setup,,"),
               {{QStringLiteral("S"), atSpectrum}, {QStringLiteral("Setup"), atSetup}});
        addApp(QStringLiteral("Empty"), QStringLiteral("1,2,S,"), {{QStringLiteral("S"), atSpectrum}});
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetUtilityFormFactory(TUtilityForm::Sidebar, {});
        SetAppFormClass(atBlankDock, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atBlankDock); });
    }

    TbaBlankDockForm* blankPane() const
    {
        for (int i = 0; i < form->AppList.Count(); ++i)
            if (auto* b = qobject_cast<TbaBlankDockForm*>(form->AppList.GetApp(i)))
                return b;
        return nullptr;
    }

    TSidebarPlace placeNow() const
    {
        TfrmPopup* s = form->SidebarForm();
        if (!s || !form->IsSidebarVisible())
            return TSidebarPlace::Hidden;
        if (s->DockPanel)
            return TSidebarPlace::Docked;
        TbaBlankDockForm* b = blankPane();
        return b && b->Hosted() == s ? TSidebarPlace::InBlank : TSidebarPlace::Hidden;
    }
};

class SidebarPlacement : public SidebarWindow {};
class BlankDock : public SidebarWindow {};

} // namespace

TEST_F(SidebarPlacement, DecisionTable)
{
    using P = TSidebarPlace;
    struct Case {
        const char* panes;
        bool blank, setup, stored;
        P place;
        bool itemEnabled, written;
    };
    const Case cases[] = {
        {"no blank pane, shown", false, false, true, P::Docked, true, true},
        {"no blank pane, hidden", false, false, false, P::Hidden, true, true},
        {"blank pane", true, false, false, P::InBlank, false, false},
        {"Setup pane", false, true, true, P::Hidden, true, false},
        {"blank and Setup panes", true, true, true, P::InBlank, false, false},
    };
    for (const Case& c : cases) {
        const TSidebarPanes panes{c.blank, c.setup};
        const TSidebarDecision d = DecideSidebarAtOpen(c.stored, panes);
        EXPECT_EQ(d.Place, c.place) << c.panes;
        EXPECT_EQ(d.ItemEnabled, c.itemEnabled) << c.panes;
        EXPECT_EQ(SidebarVisibleIsStored(d.Place == P::InBlank, panes), c.written) << c.panes;
    }
    // The item: shown docked, hidden again; a blank pane keeps it whatever is asked.
    EXPECT_EQ(DecideSidebar(true, {}).Place, P::Docked);
    EXPECT_EQ(DecideSidebar(false, {}).Place, P::Hidden);
    EXPECT_EQ(DecideSidebar(false, {true, false}).Place, P::InBlank);
}

// The same table through the main window: where the sidebar goes when an application opens,
// the View menu's item, and whether closing writes "SidebarVisible".
TEST_F(SidebarPlacement, OpeningAndClosingFollowThePanes)
{
    using P = TSidebarPlace;
    struct Case {
        const char* app;
        bool stored;
        P place;
        bool itemEnabled, written;
    };
    const Case cases[] = {
        {"Plain", true, P::Docked, true, true},
        {"Plain", false, P::Hidden, true, true},
        {"WithBlank", false, P::InBlank, false, false},
        {"WithSetup", true, P::Hidden, true, false},
    };
    start();
    for (const Case& c : cases) {
        const QString app = QString::fromLatin1(c.app);
        form->CloseApplication();   // which writes the value of the one open before
        reg().WriteBool(SidebarKey, SidebarVisibleName, c.stored);
        form->OpenApplication(app);
        EXPECT_EQ(placeNow(), c.place) << c.app << " stored " << c.stored;
        EXPECT_EQ(form->SidebarAction->isEnabled(), c.itemEnabled) << c.app;
        EXPECT_EQ(form->SidebarInBlank(), c.place == P::InBlank) << c.app;
        // Written or not: closing either replaces the opposite or leaves it.
        const bool shown = form->IsSidebarVisible();
        reg().WriteBool(SidebarKey, SidebarVisibleName, !shown);
        form->OpenApplication(QStringLiteral("Empty"));
        EXPECT_EQ(reg().ReadBool(SidebarKey, SidebarVisibleName, !shown), c.written ? shown : !shown) << c.app;
        form->CloseApplication();
    }
}

TEST_F(SidebarPlacement, TheViewItemShowsAndHidesTheDockedSidebar)
{
    reg().WriteBool(SidebarKey, SidebarVisibleName, false);
    start();
    form->OpenApplication(QStringLiteral("Plain"));
    ASSERT_FALSE(form->IsSidebarVisible());
    form->SidebarAction->trigger();
    ASSERT_TRUE(form->IsSidebarVisible());
    QDockWidget* panel = form->SidebarForm()->DockPanel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(form->dockWidgetArea(panel), Qt::RightDockWidgetArea);
    EXPECT_EQ(form->SidebarForm()->minimumWidth(), form->SidebarForm()->maximumWidth()) << "no sideways resize";
    emit form->ViewMenu->aboutToShow();
    EXPECT_TRUE(form->SidebarAction->isChecked());
    form->SidebarAction->trigger();
    EXPECT_FALSE(form->IsSidebarVisible());
    form->CloseApplication();
    EXPECT_FALSE(reg().ReadBool(SidebarKey, SidebarVisibleName, true));
}

TEST_F(BlankDock, ABlankPaneHostsTheSidebar)
{
    start();
    form->resize(800, 600);
    form->show();
    form->OpenApplication(QStringLiteral("WithBlank"));
    TbaBlankDockForm* blank = blankPane();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->windowTitle(), QStringLiteral("Blank Dock Form"));
    QPointer<TfrmPopup> s = form->SidebarForm();
    ASSERT_TRUE(s);
    EXPECT_EQ(blank->Hosted(), s.data());
    EXPECT_TRUE(blank->isAncestorOf(s));
    EXPECT_FALSE(s->CaptionShown());
    EXPECT_FALSE(s->DockPanel);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return s->isVisible() && s->size() == blank->DockHost()->size(); }))
        << "fills the pane: " << s->width() << "x" << s->height();

    // The item cannot take it away; closing the application frees it with its pane.
    EXPECT_FALSE(form->SidebarAction->isEnabled());
    form->SetSidebarVisible(false);
    EXPECT_TRUE(form->SidebarInBlank());
    ASSERT_TRUE(form->SidebarForm());
    s = form->SidebarForm();
    form->CloseApplication();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return s.isNull(); }));
}
