// The window's stored values: the schema's fallbacks for values outside their tables, the first
// close on an empty hive against its golden export, and the two dock panels' arrangement on a
// real main window.

#include "pellix/controller/pellix_start_fixture.h"
#include "core/regedit4.h"
#include "pellix/docks/dock_layout.h"
#include "pellix/docks/dock_rules.h"
#include "pellix/settings/pellix_settings.h"
#include "platform/reg_tree.h"
#include "shell/registry_ctrl_v4.h"
#include "support/hive_test_util.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace Pellix;

namespace {

// Gives each test its own empty in-memory hive with a settings controller bound to it. Because
// nothing is shared between instances, values written in one case cannot reach another.
struct PellixStore
{
    // Declared before reg because members are built in declaration order, and reg is handed this
    // hive's address as it is built.
    Registry::RegHive hive;
    TRegistryCtrlV4 reg{nullptr, &hive};

    // Sets the root path before any read or write. The close test then exports this same
    // PellixRootPath branch and finds the values there.
    PellixStore() { reg.SetRegPath(PellixRootPath); }

    // Loads into a default-constructed TPellixSettings, so any field the loader does not assign
    // keeps the constructor's default.
    TPellixSettings load()
    {
        TPellixSettings s;
        LoadPellixSettings(reg, s);
        return s;
    }
};

// The store's four numbers of a panel rectangle: left, top, width, height.
void writePanelRect(TRegistryCtrl& Reg, const QString& Name, int L, int T, int W, int H)
{
    QRect r;
    // setCoords puts W and H unchanged into the rectangle's right and bottom slots. The
    // width/height constructor would instead compute right as L+W-1, and a negative W or H would
    // not reach the store as written.
    r.setCoords(L, T, W, H);
    Reg.WriteRect(PellixSettingsKey, Name, r);
}

// Every value away from its default.
TPellixSettings otherThanDefaults()
{
    TPellixSettings s;
    // The backslash in the title checks that such text round-trips through the store unchanged.
    s.TitleText = QStringLiteral("Survey \\ North");
    s.ColourScheme = 4;
    s.SubCompassIsGlobal = true;
    s.ShowHints = false;
    s.PopupMenuVisibility = QStringLiteral("1,0,1");
    s.SectorIdx = 5;
    s.SectorMode = 1;
    s.Language = 1;
    s.ResMode = 2;
    s.FreqDevPos = -150;
    s.AlwaysOnTop = false;
    // The sounder panel docks onto the video panel, and the video panel (next line) floats with a
    // negative left edge. Both are far from the defaults, so a swapped or dropped field shows up
    // in the comparison.
    s.Sounder = {true, false, QRect(0, 0, 310, 120), dtTop, VideoPanelName};
    s.Video = {true, true, QRect(-40, 60, 320, 240), dtClient, AltitudePanelName};
    s.AuxType = 2;
    s.CursorLeftOn = false;
    s.CursorMiddleOn = true;
    s.CursorRightOn = true;
    s.ShowInsignia = false;
    s.GPSForm = {QPoint(11, 12), true};
    s.NavCourseForm = {QPoint(21, 22), true};
    s.NavDepthForm = {QPoint(31, 32), true};
    // A negative x checks that form positions keep their sign through save and load.
    s.NavSpeedForm = {QPoint(-41, 42), true};
    s.NavCourseDisplaySize = 0;
    s.NavDepthDisplaySize = 2;
    s.NavSpeedDisplaySize = 0;
    s.Alt = {9, 5, 0, 4, false};
    s.VideoLog = {QStringLiteral("USB Camera"), QStringLiteral("YUYV 640x480"), QStringLiteral("Composite"),
                  QStringLiteral("Built-in Mic"), false, 25, false, true, QStringLiteral("MJPG")};
    s.AutoLogOn = true;
    return s;
}

} // namespace

// Each case writes one raw value into a fresh store, loads, and compares one field. The fallback
// is not always zero or the type's minimum: SectorMode 4 becomes 3, and FreqDevPos is clamped
// instead of reset (151 gives 150, -400 gives -150).
TEST(PellixSettings, OutOfRangeValuesFallBack)
{
    using Write = std::function<void(TRegistryCtrl&)>;
    using Got = std::function<int(const TPellixSettings&)>;
    struct Case
    {
        const char* What;
        Write Put;
        Got Get;
        int Want;
    };
    const QString win = PellixSettingsKey;
    // The writer captures Key and V by value, so it stays usable after this lambda returns and the
    // case table is built.
    auto integer = [](QString Key, const char* Name, int V) -> Write {
        return [=](TRegistryCtrl& R) { R.WriteInteger(Key, QString::fromLatin1(Name), V); };
    };
    // Writes a single byte, the form the dock types and AuxType are stored in, so 255 tests the
    // top of that range.
    auto byte = [](QString Key, const char* Name, uint8_t V) -> Write {
        return [=](TRegistryCtrl& R) { R.WriteByte(Key, QString::fromLatin1(Name), V); };
    };
    // SectorIdx accepts 0..5, so 6 and -1 both give 0. The text case stores "4", a valid index, as
    // a string, and the test expects 0: a value of the wrong kind is ignored even when its content
    // would fit.
    const std::vector<Case> cases = {
        {"sector index 6", integer(win, "SectorIdx", 6), [](auto& s) { return s.SectorIdx; }, 0},
        {"sector index -1", integer(win, "SectorIdx", -1), [](auto& s) { return s.SectorIdx; }, 0},
        {"sector index 5", integer(win, "SectorIdx", 5), [](auto& s) { return s.SectorIdx; }, 5},
        {"sector mode 4", integer(win, "SectorMode", 4), [](auto& s) { return s.SectorMode; }, 3},
        {"sector mode -1", integer(win, "SectorMode", -1), [](auto& s) { return s.SectorMode; }, 3},
        {"sector mode 0", integer(win, "SectorMode", 0), [](auto& s) { return s.SectorMode; }, 0},
        {"sector index as text", [](TRegistryCtrl& R) { R.WriteString(PellixSettingsKey, QStringLiteral("SectorIdx"), QStringLiteral("4")); },
         [](auto& s) { return s.SectorIdx; }, 0},
        {"gating 10", integer(PellixAltKey, "Gating", 10), [](auto& s) { return s.Alt.Gating; }, 1},
        {"gating 9", integer(PellixAltKey, "Gating", 9), [](auto& s) { return s.Alt.Gating; }, 9},
        {"hold 6", integer(PellixAltKey, "Hold", 6), [](auto& s) { return s.Alt.Hold; }, 0},
        {"hold -3", integer(PellixAltKey, "Hold", -3), [](auto& s) { return s.Alt.Hold; }, 0},
        {"averaging 4", integer(PellixAltKey, "Averaging", 4), [](auto& s) { return s.Alt.Averaging; }, 3},
        {"averaging 0", integer(PellixAltKey, "Averaging", 0), [](auto& s) { return s.Alt.Averaging; }, 0},
        {"altitude dock type 6", byte(win, "SounderFormDockType", 6), [](auto& s) { return int(s.Sounder.DockType); },
         5},
        {"altitude dock type 255", byte(win, "SounderFormDockType", 255),
         [](auto& s) { return int(s.Sounder.DockType); }, 5},
        {"altitude dock type 0", byte(win, "SounderFormDockType", 0), [](auto& s) { return int(s.Sounder.DockType); },
         0},
        {"video dock type 9", byte(win, "VideoFormDockType", 9), [](auto& s) { return int(s.Video.DockType); }, 5},
        {"video dock type 1", byte(win, "VideoFormDockType", 1), [](auto& s) { return int(s.Video.DockType); }, 1},
        {"aux type 3", byte(win, "AuxType", 3), [](auto& s) { return int(s.AuxType); }, 0},
        {"frequency deviation 151", integer(win, "FreqDevPos", 151), [](auto& s) { return s.FreqDevPos; }, 150},
        {"frequency deviation -400", integer(win, "FreqDevPos", -400), [](auto& s) { return s.FreqDevPos; }, -150},
        {"frequency deviation -150", integer(win, "FreqDevPos", -150), [](auto& s) { return s.FreqDevPos; }, -150},
        {"frequency deviation 37", integer(win, "FreqDevPos", 37), [](auto& s) { return s.FreqDevPos; }, 37},
    };
    for (const Case& c : cases) {
        // Names the failing case in gtest's output, since every case shares the one EXPECT below.
        SCOPED_TRACE(c.What);
        // A fresh store per case. Otherwise an earlier case's value would still be in the hive and
        // could hide a fallback.
        PellixStore store;
        c.Put(store.reg);
        EXPECT_EQ(c.Get(store.load()), c.Want);
    }

    // Panel rectangles: a negative width or height takes the default; a zero size is kept.
    struct RectCase
    {
        const char* Name;
        int L, T, W, H;
        QRect Want;
    };
    // The expected result when a stored width or height is negative.
    const QRect panelDefault(0, 0, 200, 350);
    const std::vector<RectCase> rects = {
        {"SounderFormPosn", 10, 20, -1, 300, panelDefault},
        {"SounderFormPosn", 10, 20, 300, -5, panelDefault},
        {"SounderFormPosn", -10, -20, 0, 0, QRect(-10, -20, 0, 0)},
        {"VideoFormPosn", 5, 5, 100, -2, panelDefault},
        {"VideoFormPosn", 640, 480, 320, 240, QRect(640, 480, 320, 240)},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 %5").arg(c.Name).arg(c.L).arg(c.T).arg(c.W).arg(c.H).toStdString());
        PellixStore store;
        writePanelRect(store.reg, QString::fromLatin1(c.Name), c.L, c.T, c.W, c.H);
        const TPellixSettings s = store.load();
        // Picks the panel from the value name's prefix, so one table covers both Posn fields.
        EXPECT_EQ(QByteArray(c.Name).startsWith("Sounder") ? s.Sounder.Posn : s.Video.Posn, c.Want);
    }
}

// ArrangeDocks plans without touching any window. A plan is ordered: a panel docked onto the other
// panel comes after it, as in "video waits for the altitude panel", where altitude is listed
// first.
TEST(PellixSettings, DockPlansFollowTheStoredTargets)
{
    // A docked, switched-on panel of size 150x250. Only the dock type and target change between
    // cases.
    auto docked = [](uint8_t Type, const QString& To, QRect Posn = QRect(0, 0, 150, 250)) {
        return TDockPanelSettings{true, false, Posn, Type, To};
    };
    // A floating panel's plan carries its stored rectangle, as the first case expects for both
    // panels.
    const TDockPanelSettings floating{true, true, QRect(50, 60, 210, 160), dtBottom, DockSiteName};
    struct Case
    {
        const char* What;
        TDockPanelSettings Alt, Video;
        TDockPlan Want;
    };
    // When the panels are docked to each other the cycle is broken: altitude gets daLeaveUndocked
    // on the site, and video docks onto it. An unrecognised target name is planned as the dock
    // site.
    const std::vector<Case> cases = {
        {"both float", floating, floating,
         {{dpAltitude, daFloat, dgSite, dtBottom, floating.Posn}, {dpVideo, daFloat, dgSite, dtBottom, floating.Posn}}},
        {"video beside the picture, altitude on the site", docked(dtLeft, DockSiteName),
         docked(dtRight, PicturePanelName),
         {{dpVideo, daDock, dgPicture, dtRight, QRect(0, 0, 150, 250)},
          {dpAltitude, daDock, dgSite, dtLeft, QRect(0, 0, 150, 250)}}},
        {"an unknown target is the site", docked(dtTop, QStringLiteral("dxDockPanel9")), floating,
         {{dpVideo, daFloat, dgSite, dtBottom, floating.Posn}, {dpAltitude, daDock, dgSite, dtTop, QRect(0, 0, 150, 250)}}},
        {"altitude on the video panel", docked(dtClient, VideoPanelName), docked(dtBottom, DockSiteName),
         {{dpVideo, daDock, dgSite, dtBottom, QRect(0, 0, 150, 250)},
          {dpAltitude, daDock, dgPanel, dtClient, QRect(0, 0, 150, 250)}}},
        {"video waits for the altitude panel", docked(dtRight, DockSiteName), docked(dtBottom, AltitudePanelName),
         {{dpAltitude, daDock, dgSite, dtRight, QRect(0, 0, 150, 250)},
          {dpVideo, daDock, dgPanel, dtBottom, QRect(0, 0, 150, 250)}}},
        {"docked to each other", docked(dtClient, VideoPanelName), docked(dtClient, AltitudePanelName),
         {{dpAltitude, daLeaveUndocked, dgSite, dtClient, QRect(0, 0, 150, 250)},
          {dpVideo, daDock, dgPanel, dtClient, QRect(0, 0, 150, 250)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ArrangeDocks(c.Alt, c.Video), c.Want);
    }
}

namespace {

// The window's dock layout: a picture in the centre, the two panels around it.
struct DockWindow
{
    // Comes first so it exists when the two dock widgets below are created with it as their Qt
    // parent, which deletes them with the window.
    QMainWindow window;
    QDockWidget* altitude = new QDockWidget(QStringLiteral("Altitude"), &window);
    QDockWidget* video = new QDockWidget(QStringLiteral("Video Input"), &window);

    DockWindow()
    {
        // The central widget and the dock contents are set, and the window is sized, before
        // AddDockPanels, so the panels are added to a window that already has a centre and room
        // around it.
        window.setCentralWidget(new QLabel(QStringLiteral("picture"), &window));
        altitude->setWidget(new QLabel(QStringLiteral("chart"), altitude));
        video->setWidget(new QLabel(QStringLiteral("camera"), video));
        window.resize(1000, 800);
        AddDockPanels(window, *altitude, *video);
    }

    // Applies the stored settings before show, so the first layout Qt computes is the restored
    // one.
    void apply(const TDockPanelSettings& Alt, const TDockPanelSettings& Video)
    {
        ApplyDockSettings(window, *altitude, *video, Alt, Video);
        window.show();
    }

    void read(TDockPanelSettings& Alt, TDockPanelSettings& Video)
    {
        ReadDockSettings(window, *altitude, *video, Alt, Video);
    }
};

} // namespace

TEST(PellixSettings, MutuallyDockedPanelsLeaveTheAltitudePanelUndocked)
{
    const TDockPanelSettings alt{true, false, QRect(0, 0, 240, 180), dtClient, VideoPanelName};
    const TDockPanelSettings video{true, false, QRect(0, 0, 260, 200), dtRight, AltitudePanelName};
    DockWindow w;
    w.apply(alt, video);
    // Visibility is reached only after queued events run, so the test pumps the event loop until
    // both panels show before checking them.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return w.video->isVisible() && w.altitude->isVisible(); }));
    // The mutual case leaves altitude floating, matching daLeaveUndocked in the plan test.
    EXPECT_TRUE(w.altitude->isFloating());
    EXPECT_FALSE(w.video->isFloating());
    EXPECT_EQ(w.window.dockWidgetArea(w.video), Qt::RightDockWidgetArea);

    // What is stored next no longer waits on itself.
    TDockPanelSettings altBack = alt, videoBack = video;
    // Reads the live layout back over copies of what was applied.
    w.read(altBack, videoBack);
    EXPECT_TRUE(altBack.Float);
    EXPECT_FALSE(videoBack.Float);
    // Video now points at the site instead of the altitude panel, so the next load no longer finds
    // a cycle.
    EXPECT_EQ(videoBack.DockTo, DockSiteName);
    EXPECT_EQ(videoBack.DockType, dtRight);
}

TEST(PellixSettings, FloatingRestoredAtPositionAndSizeDockedKeepsOnlyItsSize)
{
    const TDockPanelSettings alt{true, true, QRect(120, 90, 230, 170), dtBottom, DockSiteName};
    const TDockPanelSettings video{true, false, QRect(400, 300, 180, 260), dtLeft, DockSiteName};
    DockWindow w;
    w.apply(alt, video);
    // A docked panel's width settles after later layout passes, so the wait includes it. The
    // message reports the width if the wait times out.
    ASSERT_TRUE(TestSupport::pumpUntil([&] {
        return w.video->isVisible() && w.altitude->isVisible() && w.video->width() == 180;
    })) << "video panel width " << w.video->width();
    EXPECT_TRUE(w.altitude->isFloating());
    // A floating panel is restored to its exact stored position and size.
    EXPECT_EQ(w.altitude->geometry(), QRect(120, 90, 230, 170));
    EXPECT_FALSE(w.video->isFloating());
    EXPECT_EQ(w.window.dockWidgetArea(w.video), Qt::LeftDockWidgetArea);
    // A docked panel ignores its stored position; only its width is used.
    EXPECT_NE(w.video->pos(), QPoint(400, 300));

    TDockPanelSettings altBack, videoBack;
    w.read(altBack, videoBack);
    EXPECT_EQ(altBack, alt);
    EXPECT_FALSE(videoBack.Float);
    // A docked panel reads back with a zero top-left, so only its size is stored.
    EXPECT_EQ(videoBack.Posn.topLeft(), QPoint(0, 0));
    EXPECT_EQ(videoBack.Posn.width(), 180);
    EXPECT_EQ(videoBack.DockType, dtLeft);
    EXPECT_EQ(videoBack.DockTo, DockSiteName);

    // Values are saved after the window has closed: the panels still count as switched on, and
    // a panel closed by its own button as off.
    w.video->close();
    // Closes the window after closing the video panel by its own button, as at shutdown.
    w.window.close();
    // Lets the close events run before reading, since the values are saved after the window has
    // closed.
    TestSupport::pumpPending();
    w.read(altBack, videoBack);
    EXPECT_TRUE(altBack.On);
    EXPECT_FALSE(videoBack.On);
    EXPECT_EQ(altBack.Posn, alt.Posn);
}

// Places altitude in Area on the site and docks video onto it with Type. Video always ends in
// altitude's area; only dtClient tabs the two, while the other types split beside it.
TEST(PellixSettings, PanelDockedToTheOtherReadsBackAsStored)
{
    struct Case
    {
        uint8_t Type;
        Qt::DockWidgetArea Area;
    };
    const std::vector<Case> cases = {
        {dtClient, Qt::BottomDockWidgetArea},
        {dtRight, Qt::BottomDockWidgetArea},
        {dtBottom, Qt::RightDockWidgetArea},
        {dtLeft, Qt::TopDockWidgetArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        // DockTypeOfArea turns the Qt area into the stored dock type, so altitude lands where the
        // case needs it.
        const TDockPanelSettings alt{true, false, QRect(0, 0, 300, 200), DockTypeOfArea(c.Area), DockSiteName};
        const TDockPanelSettings video{true, false, QRect(0, 0, 300, 200), c.Type, AltitudePanelName};
        DockWindow w;
        w.apply(alt, video);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return w.window.isVisible() && w.altitude->isVisible(); }));
        EXPECT_EQ(w.window.dockWidgetArea(w.video), c.Area);
        EXPECT_EQ(w.window.tabifiedDockWidgets(w.altitude).contains(w.video), c.Type == dtClient);
        TDockPanelSettings altBack, videoBack;
        w.read(altBack, videoBack);
        EXPECT_FALSE(altBack.Float);
        EXPECT_EQ(altBack.DockType, alt.DockType);
        EXPECT_EQ(altBack.DockTo, DockSiteName);
        EXPECT_FALSE(videoBack.Float);
        EXPECT_EQ(videoBack.DockType, c.Type);
        EXPECT_EQ(videoBack.DockTo, AltitudePanelName);
    }
}

// On an empty hive the first load must equal the defaults, and the close writes every row of the
// settings table.
TEST_F(PellixStart, ClosingOnAnEmptyHiveWritesEveryValue)
{
    PellixStore store;
    const TPellixSettings first = store.load();
    EXPECT_EQ(first, TPellixSettings{});

    // Closing: the store's window placement, then every value of the window.
    const TAppPlacement place = store.reg.LoadWindowPlacement(PellixPlacementApp, QSize(1280, 1024),
                                                              QStringLiteral("Pellix Sonar"));
    // The close saves the window placement first, and its values are part of the golden export.
    store.reg.SaveWindowPlacement(PellixPlacementApp, place.Bounds, place.State);
    ASSERT_TRUE(SavePellixSettings(store.reg, first));

    // Checks every schema row, so a row the save skips fails by name.
    for (const TSettingRow& row : PellixSettingsTable()) {
        EXPECT_TRUE(store.reg.ValueExists(row.Key, row.Name)) << row.Key.toStdString() << " " << row.Name.toStdString();
    }

    // Temporary directory, removed with the test.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pellix.reg"));
    ASSERT_TRUE(ExportRegEdit4(HKEY_CURRENT_USER, PellixRootPath, out, &store.hive));
    const QByteArray got = HiveTest::readBytes(out);
    const QString goldenPath = QStringLiteral(TEST_DATA_DIR "/pellix_first_close.reg");
    // Setting this environment variable rewrites the golden file from this run's export instead of
    // only comparing with it.
    if (qEnvironmentVariableIsSet("VELKOR_WRITE_GOLDEN")) {
        ASSERT_TRUE(HiveTest::writeBytes(goldenPath, got));
    }
    // Compares as Latin-1 strings so a mismatch prints as readable text.
    EXPECT_EQ(QString::fromLatin1(got), QString::fromLatin1(HiveTest::readBytes(goldenPath)));

    // The next start reads back what was written.
    EXPECT_EQ(store.load(), first);
}

// A full round trip, then the groups one at a time.
TEST_F(PellixStart, EveryValueReadsBackAfterARestart)
{
    PellixStore store;
    const TPellixSettings s = otherThanDefaults();
    ASSERT_TRUE(SavePellixSettings(store.reg, s));
    EXPECT_EQ(store.load(), s);

    // The groups load and save apart: the tool windows leave the rest as it was.
    TPellixSettings tools;
    // Loading only sgToolWindows fills the tool window fields. Sector and altimeter fields keep
    // their defaults, as the checks below show.
    LoadPellixSettings(store.reg, tools, sgToolWindows);
    EXPECT_EQ(tools.NavSpeedForm.Posn, QPoint(-41, 42));
    EXPECT_EQ(tools.NavDepthDisplaySize, 2);
    EXPECT_EQ(tools.SectorIdx, 0);
    EXPECT_EQ(tools.Alt.Gating, DefaultGating);
    PellixStore other;
    // Saves only the altimeter and log groups into a second empty store. The window and video keys
    // must then not exist under "#ROOT".
    ASSERT_TRUE(SavePellixSettings(other.reg, s, sgAltimeter | sgLog));
    EXPECT_FALSE(other.reg.KeyExists(QStringLiteral("#ROOT"), PellixSettingsKey));
    EXPECT_FALSE(other.reg.KeyExists(QStringLiteral("#ROOT"), PellixVideoKey));
    EXPECT_TRUE(other.reg.ReadBool(PellixLogKey, QStringLiteral("AutoLogOn"), false));
}
