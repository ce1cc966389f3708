/*
 * Checks floating child forms opened through a TPopupSlot. The slot's Open callback creates the
 * popup and stores it in a QPointer. That pointer turns null once the popup is destroyed, and the
 * tests poll for it after close or hide. The slot keeps the popup's last position across
 * reopening. Other checks cover snapping to the parent's edges, rolling up in steps, activation by
 * pointing, first-value signalling in TFloatSpinEdit, docking into a main window's right area, and
 * keeping forms inside their parent and the screen.
 */
#include "widgets/float_spin_edit.h"
#include "widgets/form_placement.h"
#include "widgets/popup.h"

#include "support/shell_test_util.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

class TestPopup : public TfrmPopup
{
public:
    TestPopup(QWidget* owner, QObject* data) : TfrmPopup(owner, data)
    {
        setWindowTitle(QStringLiteral("Test"));
        Spin = new TFloatSpinEdit(this);
        Spin->setRange(-10, 10);
        // 300 x 250 becomes the form's designed client size, which the roll-up test starts from.
        SetClientSize(QSize(300, 250));
    }
    TFloatSpinEdit* Spin;
};

// Counts the sizes a widget goes through.
class SizeLog : public QObject
{
public:
    // The filter is installed on construction and returns false, so each resize still reaches the
    // form; the cast assumes only child forms are watched.
    explicit SizeLog(QWidget* w) { w->installEventFilter(this); }
    std::vector<QSize> sizes;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            sizes.push_back(static_cast<TfrmChildForm*>(o)->ClientSize());
        return false;
    }
};

// Opens a TestPopup and keeps it in Form.
TPopupSlot::TOpener opener(QPointer<TestPopup>& Form)
{
    // Form is captured by reference, so the QPointer given to opener must outlive the slot; in the
    // fixture both are members.
    return [&Form](QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& f) {
        OpenPopupOf<TestPopup>(nullptr, Owner, Posn, f);
        Form = static_cast<TestPopup*>(f.data());
    };
}

class Popups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(800, 600);
        parent.show();
        // Each test opens its popup through slot.Show, and this callback puts the new popup into
        // form.
        slot.Open = opener(form);
    }
    QWidget parent;
    QPointer<TestPopup> form;
    TPopupSlot slot;
};

} // namespace

TEST_F(Popups, MovesSnapToTheParentsEdgesAndReachTheOwnersPoint)
{
    slot.Posn = QPoint(100, 100);
    slot.Show(true, &parent);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    const int w = form->width();
    const int h = form->height();
    struct Case { QPoint to, landed; };
    // Gaps of 15, 19, 10 and 5 pixels to an edge snap flush, while gaps of 25 stay, so the snap
    // distance lies between 19 and 24.
    const Case cases[] = {
        {{15, 100}, {0, 100}},
        {{25, 100}, {25, 100}},
        {{100, 19}, {100, 0}},
        {{800 - w - 10, 100}, {800 - w, 100}},   // Right 10 pixels inside: flush
        {{800 - w - 25, 600 - h - 5}, {800 - w - 25, 600 - h}},
    };
    for (const Case& c : cases) {
        form->move(c.to);
        EXPECT_EQ(form->pos(), c.landed) << c.to.x() << "," << c.to.y();
        // Every move also updates the slot's remembered position to where the popup landed.
        EXPECT_EQ(slot.Posn, c.landed);
    }
}

TEST_F(Popups, RollsUpInFourStepsAndBack)
{
    slot.Show(true, &parent);
    ASSERT_EQ(form->DesignedClientSize(), QSize(300, 250));
    SizeLog log(form);
    form->SetRolledUp(true);
    // Rolling runs in the event loop, so the test pumps events until it ends before reading the
    // recorded sizes.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !form->Rolling(); }));
    // Each step takes 80 from both client dimensions, with width held at 100 and height at 0: 300
    // x 250 goes to 220 x 170, 140 x 90, 100 x 10, then 100 x 0.
    const std::vector<QSize> up = {{220, 170}, {140, 90}, {100, 10}, {100, 0}};
    EXPECT_EQ(log.sizes, up);
    EXPECT_TRUE(form->RolledUp());

    log.sizes.clear();
    form->SetRolledUp(false);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !form->Rolling(); }));
    // Unrolling adds 80 a step and stops at the designed 300 x 250, again in four steps.
    const std::vector<QSize> down = {{180, 80}, {260, 160}, {300, 240}, {300, 250}};
    EXPECT_EQ(log.sizes, down);

    // With roll-up disallowed, the request is ignored rather than queued.
    form->AllowRollUp = false;
    form->SetRolledUp(true);
    EXPECT_FALSE(form->RolledUp());
}

TEST_F(Popups, ClosingOrHidingReleasesThePopupAndKeepsItsPlace)
{
    slot.Posn = QPoint(120, 80);
    slot.Show(true, &parent);
    form->move(140, 90);
    form->close();
    // Closing destroys the popup later, so the QPointer is polled; the slot then holds the moved
    // position 140,90, not the 120,80 it opened at.
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return form.isNull(); }));
    EXPECT_EQ(slot.Posn, QPoint(140, 90));

    slot.Show(true, &parent);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pos(), QPoint(140, 90));
    EXPECT_TRUE(slot.Visible());
    // Hiding through the slot also releases the popup.
    slot.Show(false, &parent);
    EXPECT_FALSE(slot.Visible());
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return form.isNull(); }));
    slot.Show(false, &parent);   // hiding a closed one does nothing
}

TEST_F(Popups, PointingAtAChildFormActivatesItAlone)
{
    QPointer<TestPopup> other;
    TPopupSlot otherSlot;
    otherSlot.Open = opener(other);
    otherSlot.Posn = QPoint(400, 300);
    slot.Show(true, &parent);
    otherSlot.Show(true, &parent);
    // The popup opened last starts with the active caption.
    EXPECT_TRUE(other->CaptionActive());
    EXPECT_FALSE(form->CaptionActive());

    // A plain mouse move with no button is enough to activate the form under the pointer.
    ShellTest::mouse(form, QEvent::MouseMove, QPoint(10, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(form->CaptionActive());
    EXPECT_FALSE(other->CaptionActive());
    EXPECT_EQ(TfrmChildForm::ActiveChild(), form.data());
    EXPECT_EQ(parent.children().last(), form.data()) << "brought to the front";
}

TEST_F(Popups, FloatSpinEditsCountTheirFirstValue)
{
    slot.Show(true, &parent);
    int changed = 0;
    QObject::connect(form->Spin, &QDoubleSpinBox::valueChanged, [&] { ++changed; });
    // The first SetValue emits valueChanged even though the value stays the same; repeating it
    // emits nothing, and a new value emits again.
    form->Spin->SetValue(form->Spin->value());
    EXPECT_EQ(changed, 1);
    form->Spin->SetValue(form->Spin->value());
    EXPECT_EQ(changed, 1);
    form->Spin->SetValue(3.5);
    EXPECT_EQ(changed, 2);
}

TEST_F(Popups, DockedPopupsStackInTheRightDockArea)
{
    QMainWindow w;
    w.resize(800, 600);
    w.setCentralWidget(new QWidget);
    w.show();
    QPointer<TestPopup> a, b;
    QPoint pa, pb;
    // With true as the last argument each popup is placed in a QDockWidget in the right dock area,
    // titled with the popup's title, and the popup's own caption is hidden.
    TfrmPopup::OpenDockedPopup<TestPopup>(nullptr, &w, &pa, a, true);
    TfrmPopup::OpenDockedPopup<TestPopup>(nullptr, &w, &pb, b, true);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->DockPanel && b->DockPanel);
    EXPECT_EQ(w.dockWidgetArea(a->DockPanel), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.dockWidgetArea(b->DockPanel), Qt::RightDockWidgetArea);
    EXPECT_EQ(a->DockPanel->windowTitle(), QStringLiteral("Test"));
    EXPECT_FALSE(a->CaptionShown());
    // Dock geometry settles only after pending events run.
    TestSupport::pumpPending();
    EXPECT_LT(a->DockPanel->geometry().top(), b->DockPanel->geometry().top()) << "the second below the first";

    QPointer<QDockWidget> panelA = a->DockPanel;
    a->close();   // the popup's close takes its panel
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return a.isNull() && panelA.isNull(); }));
    QPointer<QDockWidget> panelB = b->DockPanel;
    panelB->close();   // the panel's close takes its popup
    ASSERT_TRUE(ShellTest::pumpUntil([&] { return b.isNull() && panelB.isNull(); }));
}

TEST_F(Popups, FormsAreKeptOnScreenAndInsideTheirParent)
{
    QWidget child(&parent);
    child.setGeometry(700, 550, 200, 100);   // sticks out right and below
    // The child is moved, not resized, until its right and bottom edges meet the 800 x 600
    // parent's: 700 + 200 > 800 moves it to 600.
    KeepInsideParent(&child);
    EXPECT_EQ(child.geometry(), QRect(600, 500, 200, 100));

    // Showing a popup keeps it inside its parent.
    slot.Posn = QPoint(700, 500);
    // A popup requested at 700,500 would stick out, so showing it moves it back inside.
    slot.Show(true, &parent);
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(form->geometry()));

    QWidget top;
    const QRect screen = top.screen()->geometry();
    top.setGeometry(screen.right() - 50, screen.top() + 10, 200, 100);
    // The top-level widget starts 50 pixels from the screen's right edge at 200 wide and must be
    // brought wholly onto the screen.
    KeepFormOnScreen(&top);
    EXPECT_TRUE(screen.contains(top.geometry())) << top.geometry().x();
}
