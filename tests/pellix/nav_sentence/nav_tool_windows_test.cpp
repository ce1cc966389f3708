/*
 * Tests the navigation tool windows at two levels. First, TNavToolWindows driven through
 * RecordingNavView, which records opens, releases and shown texts. Second, TNavToolWindowsHost
 * with real forms, fed through a TConGeneric aux-device node on a globals rig. NavWindowsRig
 * activates the globals and then the node, and deactivates them in reverse order;
 * NavWindowsHostRig routes the node's generic writes and aux texts into the host's logic, so a
 * line written to the node reaches NavGenericWrite or NavAux. The tests cover that only valid
 * values reach open windows, that failing lines leave the last texts in place, the sizes and
 * per-window menu, saving positions, and the GPS window.
 */
#include "core/con_defs.h"
#include "core/con_msg.h"
#include "pellix/nav_sentence/nav_readout_form.h"
#include "pellix/nav_sentence/nav_tool_windows.h"
#include "pellix/nav_sentence/nav_tool_windows_host.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "shell/tools/gps_form.h"
#include "shell/tools/sensor_windows.h"
#include "support/globals_fixture.h"
#include "support/pump.h"
#include "support/widget_events.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Pellix;

namespace {

// The processor test's valid sentence with CR LF appended, which still parses: course 180.0, speed
// 6.5, depth 12.3.
const QString ValidMpg = QStringLiteral("$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72\r\n");

// The logic's calls, with windows that open and close on paper.
struct RecordingNavView : TNavToolWindowsView
{
    // Whether each tool is open. A tool never opened is absent from the map and counts as closed.
    std::map<TNavTool, bool> open;
    // The position and size pointers the logic handed over on opening. The tests write through
    // them to play a window being moved or resized.
    std::map<TNavTool, std::pair<QPoint*, int*>> refs;
    // Every text shown, in the order the logic sent it.
    std::vector<std::pair<TNavReadout, QString>> texts;

    bool NavToolVisible(TNavTool Tool) const override
    {
        const auto it = open.find(Tool);
        return it != open.end() && it->second;
    }
    // The GPS tool is opened with a null Size, so only its position is kept.
    void OpenNavTool(TNavTool Tool, QPoint* Posn, int* Size) override
    {
        open[Tool] = true;
        refs[Tool] = {Posn, Size};
    }
    void ReleaseNavTool(TNavTool Tool) override { open[Tool] = false; }
    void ShowNavText(TNavReadout Readout, const QString& Text) override { texts.emplace_back(Readout, Text); }
};

// The aux-device node of the program, on the rig's exchange, as the navigation source's lines
// reach it.
class NavWindowsRig : public GlobalsFixture::GlobalsRig
{
public:
    NavWindowsRig()
    {
        attach(globals);
        // The clock setter refuses and gives a reason, so no test can change the machine's clock.
        globals.ClockSetter = [](qint64, QString& Why) {
            Why = QStringLiteral("not in tests");
            return false;
        };
        // The globals are active before the aux node is attached and activated; the destructor
        // turns them off in the reverse order.
        globals.SetActive(true);
        attach(auxDevice);
        auxDevice.SetNode(NodeAux);
        auxDevice.Priority = 0;
        auxDevice.SetActive(true);
        parts.Globals = &globals;
        parts.Timers = &timers;
        parts.RegCtrl = &reg;
        parts.Clock = &clock;
    }
    ~NavWindowsRig()
    {
        auxDevice.SetActive(false);
        globals.SetActive(false);
    }

    // A line of the port as its link delivers it: generic data of the given kind.
    void line(const QString& Text, uint16_t GenType = NavLineGenType)
    {
        // One byte per character; the sentences are plain ASCII.
        const QByteArray bytes = Text.toLatin1();
        // The message holds the header up to DataAt plus the line's bytes.
        TConMsg m(uint16_t(TConGeneric::DataAt + bytes.size()));
        m.setTx(NodeAux);
        m.setRx(NodeConsole);
        m.setMsgType(mtGenericData);
        m.setSeq(SeqSingle);
        // The kind field decides whether the logic takes the line. NavLineGenType is the
        // navigation source's kind; the tests send 5 for any other kind.
        m.setU16(TConGeneric::LenAt, uint16_t(bytes.size()));
        m.setU16(TConGeneric::GenTypeAt, GenType);
        m.setBytes(TConGeneric::DataAt, bytes.constData(), size_t(bytes.size()));
        // The node then calls the OnGenericWrite or OnAux hooks that NavWindowsHostRig sets.
        auxDevice.Write(m);
    }

    TConGlobals globals;
    TConGeneric auxDevice;
    TConsoleParts parts;
};

struct NavWindowsHostRig : NavWindowsRig
{
    NavWindowsHostRig()
    {
        owner.resize(800, 600);
        owner.show();
        // Generic data goes to the logic together with its kind, so the logic can drop other
        // kinds.
        auxDevice.OnGenericWrite = [this](TConGeneric*, const uint8_t* Data, uint16_t Len, uint16_t GenType) {
            host.Logic.NavGenericWrite(Data, Len, GenType);
        };
        // Aux text from the node goes to the logic's NavAux.
        auxDevice.OnAux = [this](TConGeneric*, const QString& Text) { host.Logic.NavAux(Text); };
    }

    // Only valid while that readout is open; Readout returns the current form of the window.
    QString text(TNavReadout R) const { return host.Readout(R)->Panel->text(); }
    void openReadouts()
    {
        // All readouts start closed, so one toggle opens each.
        for (TNavTool t : {TNavTool::Course, TNavTool::Depth, TNavTool::Speed})
            host.Logic.Toggle(t);
    }

    QWidget owner;
    // Declared after owner, which it uses as parent for its forms; parts comes from the base rig,
    // which is built first.
    TNavToolWindowsHost host{&owner, parts};
};

} // namespace

TEST(NavSentence, ReadoutLogicShowsValidValuesInOpenWindowsOnly)
{
    RecordingNavView view;
    TNavToolWindows nav(view);
    nav.Toggle(TNavTool::Course);
    nav.Toggle(TNavTool::Speed);
    // Only course and speed are open, so exactly two texts arrive, course first.
    nav.NavLine(ValidMpg);
    ASSERT_EQ(view.texts.size(), 2u);   // the depth window is not open
    EXPECT_EQ(view.texts[0], std::make_pair(TNavReadout::Course, QString::fromUtf8("180.0\u00B0")));
    EXPECT_EQ(view.texts[1], std::make_pair(TNavReadout::Speed, QString("6.5knt")));

    // Checks failing: nothing shows; a field missing: only the others.
    view.texts.clear();
    // Wrong checksum: no text at all.
    nav.NavLine(QStringLiteral("$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*73"));
    EXPECT_TRUE(view.texts.empty());
    // A speed of -1 counts as missing. Depth is valid, but its window is closed, so only course
    // shows.
    nav.NavLine(QStringLiteral("$GPMPG,1,2,3,4,5,-1,7,180.0,12.3,10,*43"));
    ASSERT_EQ(view.texts.size(), 1u);
    EXPECT_EQ(view.texts[0].first, TNavReadout::Course);

    // Generic data of another kind is not the navigation source's.
    view.texts.clear();
    const QByteArray bytes = ValidMpg.toLatin1();
    // A valid line with generic kind 5 is ignored.
    nav.NavGenericWrite(reinterpret_cast<const uint8_t*>(bytes.constData()), uint16_t(bytes.size()), 5);
    EXPECT_TRUE(view.texts.empty());

    // The windows get the logic's position and size to keep; the GPS window has no size.
    ASSERT_NE(view.refs[TNavTool::Course].first, nullptr);
    ASSERT_NE(view.refs[TNavTool::Speed].second, nullptr);
    *view.refs[TNavTool::Speed].second = 2;
    *view.refs[TNavTool::Speed].first = QPoint(5, 6);
    // GPS opens with no size pointer; the logic still records it as visible.
    nav.Toggle(TNavTool::GPS);
    EXPECT_EQ(view.refs[TNavTool::GPS].second, nullptr);
    const TNavToolSettings saved = nav.SaveToolWindows();
    EXPECT_EQ(saved.Size[size_t(TNavReadout::Speed)], 2);
    EXPECT_EQ(saved.Posn[size_t(TNavTool::Speed)], QPoint(5, 6));
    // All open except Depth, which was never toggled.
    EXPECT_EQ(saved.Visible, (std::array<bool, NavToolCount>{true, true, false, true}));
    // Toggling an open tool releases it and unchecks it.
    nav.Toggle(TNavTool::Course);
    EXPECT_FALSE(nav.Checked(TNavTool::Course));
}

TEST(NavSentence, ValidSentenceFromTheAuxDeviceUpdatesTheThreeWindows)
{
    NavWindowsHostRig r;
    r.openReadouts();
    // Through the node: a generic write of the navigation kind, then the logic, then the three
    // panels.
    r.line(ValidMpg);
    EXPECT_EQ(r.text(TNavReadout::Course), QString::fromUtf8("180.0\u00B0"));
    EXPECT_EQ(r.text(TNavReadout::Depth), "12.3m");
    EXPECT_EQ(r.text(TNavReadout::Speed), "6.5knt");

    // The same through an aux message of the node.
    r.host.Logic.NavAux(QStringLiteral("$GPMPG,1,2,3,4,5,-1.5,7,,abc,10,*01"));
    EXPECT_EQ(r.text(TNavReadout::Speed), "-1.5knt");
    EXPECT_EQ(r.text(TNavReadout::Course), QString::fromUtf8("180.0\u00B0"));   // no course: the last stays
}

TEST(NavSentence, SentenceFailingACheckLeavesTheWindowsUnchanged)
{
    NavWindowsHostRig r;
    r.openReadouts();
    r.line(ValidMpg);
    const char* failing[] = {
        "$GPMPG,1,2,3,4,5,7.5,7,190.0,13.3,10,*72",      // wrong checksum
        "$GPMPX,1,2,3,4,5,6.5,7,180.0,12.3,10,*6D",      // another kind
        "$GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,*5F",         // eleven fields
        "GPMPG,1,2,3,4,5,6.5,7,180.0,12.3,10,*72",       // no '$'
        "$GPMPG,1,2*,3,4,5,6.5,7,180.0,12.3,10,*58",     // an earlier '*'
    };
    for (const char* s : failing) {
        SCOPED_TRACE(s);
        // Each line goes both through the node and straight to the logic. The processor's flags
        // drop to 0, but the panels keep the last valid text.
        r.line(QString::fromLatin1(s));   // the node itself drops a line whose checksum is wrong
        r.host.Logic.NavLine(QString::fromLatin1(s));
        EXPECT_EQ(r.host.Logic.Processor().Data().Flags, 0);
        EXPECT_EQ(r.text(TNavReadout::Course), QString::fromUtf8("180.0\u00B0"));
        EXPECT_EQ(r.text(TNavReadout::Depth), "12.3m");
        EXPECT_EQ(r.text(TNavReadout::Speed), "6.5knt");
    }
    // A valid line of another kind of generic data is not the navigation source's.
    r.line(QStringLiteral("$GPMPG,1,2,3,4,5,9.5,7,180.0,12.3,10,*7D"), 5);
    EXPECT_EQ(r.text(TNavReadout::Speed), "6.5knt");
}

// Loads settings with only Depth visible at each size. Out-of-range 7 falls back to 66x27 with
// font 12, and the panel is 4 pixels smaller than the client area each way (65x27 gives 61x23).
TEST(NavSentence, ReadoutWindowSizesPerSizeChoice)
{
    NavWindowsHostRig r;
    struct Row {
        int size;
        QSize client;
        int font;
    };
    const Row rows[] = {{0, {65, 27}, 12}, {1, {74, 32}, 15}, {2, {89, 37}, 18}, {7, {66, 27}, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        TNavToolSettings s;
        s.Visible[size_t(TNavTool::Depth)] = true;
        s.Size[size_t(TNavReadout::Depth)] = row.size;
        // Loading the settings opens the Depth window as a top-level window at the stored size.
        r.host.Logic.LoadToolWindows(s);
        TfrmNavReadout* f = r.host.Readout(TNavReadout::Depth);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isWindow());
        EXPECT_EQ(f->ClientSize(), row.client);
        EXPECT_EQ(f->Panel->size(), row.client - QSize(4, 4));
        EXPECT_EQ(f->Panel->font().pointSize(), row.font);
    }
}

TEST(NavSentence, LargeCourseWindowFromItsMenuIs89By37AndKeepsItsSize)
{
    NavWindowsHostRig r;
    r.host.Logic.Toggle(TNavTool::Course);
    TfrmNavReadout* f = r.host.Readout(TNavReadout::Course);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Course");
    // Size index 1 (Medium) by default.
    EXPECT_EQ(f->ClientSize(), QSize(74, 32));   // Medium by default

    // The right button on the panel opens the menu with the current size checked.
    ShellTest::mouse(f->Panel, QEvent::MouseButtonPress, QPoint(3, 3), Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(TestSupport::pumpUntil([f] { return f->pmuSetup->isVisible(); }));
    EXPECT_TRUE(f->pmuSizeMedium->isChecked());
    EXPECT_FALSE(f->pmuSizeLarge->isChecked());
    f->pmuSetup->hide();

    // Large is index 2: 89x37, and the logic stores 2 as this readout's size.
    f->pmuSizeLarge->trigger();
    EXPECT_EQ(f->ClientSize(), QSize(89, 37));
    EXPECT_EQ(r.host.Logic.DisplaySize(TNavReadout::Course), 2);

    // Released and opened again: at its size and where it was.
    f->move(40, 50);
    r.host.Logic.Toggle(TNavTool::Course);
    EXPECT_FALSE(r.host.Logic.Checked(TNavTool::Course));
    r.host.Logic.Toggle(TNavTool::Course);
    TfrmNavReadout* again = r.host.Readout(TNavReadout::Course);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, f);
    EXPECT_EQ(again->ClientSize(), QSize(89, 37));
    EXPECT_EQ(again->pos(), QPoint(40, 50));
    const TNavToolSettings saved = r.host.Logic.SaveToolWindows();
    EXPECT_EQ(saved.Size[size_t(TNavReadout::Course)], 2);
    EXPECT_EQ(saved.Posn[size_t(TNavTool::Course)], QPoint(40, 50));
    EXPECT_TRUE(saved.Visible[size_t(TNavTool::Course)]);
}

TEST(NavSentence, GPSInputOpensTheShellsGPSWindowOnTheProgramsGlobals)
{
    NavWindowsHostRig r;
    TNavToolSettings s;
    s.Visible[size_t(TNavTool::GPS)] = true;
    s.Posn[size_t(TNavTool::GPS)] = QPoint(30, 40);
    // Settings with GPS visible open the shell's TfrmGPS, parented to owner and placed at the
    // stored position.
    r.host.Logic.LoadToolWindows(s);
    auto* gps = qobject_cast<TfrmGPS*>(r.host.Form(TNavTool::GPS));
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->parentWidget(), &r.owner);
    EXPECT_EQ(gps->pos(), QPoint(30, 40));
    EXPECT_TRUE(r.host.Logic.Checked(TNavTool::GPS));

    // It shows the program's own fix.
    r.globals.ProcessGPS(QStringLiteral("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"));
    EXPECT_FALSE(gps->panCog->text().isEmpty());

    // Toggling closes GPS; the saved settings then mark it not visible.
    r.host.Logic.Toggle(TNavTool::GPS);
    EXPECT_FALSE(r.host.Logic.Checked(TNavTool::GPS));
    EXPECT_FALSE(r.host.Logic.SaveToolWindows().Visible[size_t(TNavTool::GPS)]);
}
