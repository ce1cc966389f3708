/*
 * Checks how TSonPlotSettings loads an overlay file into its plot's marker table, and how it saves
 * and restores the rest of the display's settings and its popups. Settings live in an in-memory
 * hive under Key. loadWith writes an overlay file in a temporary folder, points the OverlayFile
 * value at it and calls LoadSettings, which turns each good line of the file into a marker from
 * FirstOverlayMarker on and places one more marker, the overlay picture, after them. Markers are
 * then read back through the plot's marker manager. The popup test registers static openers, so it
 * clears them again before it ends.
 */
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "support/overlay_file_writer.h"
#include "widgets/popup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using TestSupport::OverlayLine;
using TestSupport::OverlayShape;
using TestSupport::WriteOverlayFile;

namespace {

// Registry key holding every display setting used here, the overlay file name and its switch
// included.
const QString Key = QStringLiteral("Apps\\Sonar\\Sonar");

// A plain struct rather than a gtest fixture, so one test can build two displays, as the
// save-and-load test does.
struct OverlayDisplay
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    QTemporaryDir dir;
    TSonPlot plot;
    // Bound to plot, so plot must be declared above it to be built first.
    TSonPlotSettings settings{plot};

    OverlayDisplay() { reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor")); }

    // Settings naming an overlay file of Lines, then loaded.
    void loadWith(const QStringList& Lines, bool FileOn = true)
    {
        const QString path = dir.filePath(QStringLiteral("shapes.v4ovl"));
        // An ASSERT in a void helper ends only the helper; the test goes on, so a failed write
        // also shows as later failures.
        ASSERT_TRUE(WriteOverlayFile(path, Lines));
        reg.WriteString(Key, QStringLiteral("OverlayFile"), path);
        // FileOn is stored before loading because LoadSettings reads it along with the file; false
        // leaves the loaded shapes hidden.
        reg.WriteBool(Key, QStringLiteral("OverlayFileOn"), FileOn);
        settings.LoadSettings(&reg, Key);
    }
    // A copy of marker k from the plot's table.
    TMarkerRec marker(int k) { return plot.Markers().GetMarker(k); }
};

// Index of the first marker an overlay file fills.
constexpr int First = TSonPlotSettings::FirstOverlayMarker;

} // namespace

TEST(OverlayFile, EveryShapeReadsBackAsWritten)
{
    OverlayDisplay d;
    std::vector<OverlayShape> shapes;
    // Names in mixed case, so the shape keyword is matched without regard to case; their order is
    // the order of the shape numbers, since shape k must read back as k.
    const char* names[] = {"cross", "SQRCROSS", "Circle", "dblcircle", "Rectangle",
                             "DblRectangle", "triangle", "DblTriangle", "POINT", "line"};
    for (int k = 0; k < 10; ++k)
        shapes.push_back({QString::fromLatin1(names[k]), 10.0 * k, -5.5 * k, 3.0 + k, 4.0 + k, 1.0 + k, k % 3 == 0, k % 2 == 0, k % 2 == 1,
                          k % 4 == 1});
    // A comment line and an empty line before the shapes add no markers.
    QStringList lines = {QStringLiteral("; overlay of the test pier"), QString()};
    for (const OverlayShape& s : shapes)
        lines << OverlayLine(s) << QStringLiteral(";") + OverlayLine(s);   // commented copies add nothing
    d.loadWith(lines);

    for (int k = 0; k < 10; ++k) {
        const TMarkerRec m = d.marker(First + k);
        const OverlayShape& s = shapes[size_t(k)];
        EXPECT_EQ(m.Shape, k) << names[k];
        EXPECT_EQ(m.Position, (TDblPair{s.x, s.y})) << names[k];
        EXPECT_EQ(m.Size, (TDblPair{s.sizeX, s.sizeY})) << names[k];
        EXPECT_EQ(m.PenWidth, s.pen) << names[k];
        EXPECT_EQ(m.PixelSize, s.pixels) << names[k];
        EXPECT_EQ(m.CentreCross, s.cross) << names[k];
        EXPECT_TRUE(m.Shown) << names[k];
    }
    // Ten shapes fill First to First + 9, so the picture takes First + 10 and the first free slot
    // is First + 11.
    EXPECT_EQ(d.settings.OverlayMarker(), First + 10) << "the overlay picture follows the file's shapes";
    EXPECT_EQ(d.settings.LastOverlayMarker(), First + 10);
    EXPECT_EQ(d.plot.Markers().FirstFree(), First + 11);
}

TEST(OverlayFile, WorkedExampleGivesACircleWithCrossAndALine)
{
    OverlayDisplay d;
    // Comma-separated and space-separated lines both load; the fields are shape, x, y, two sizes,
    // pen width, then the pixel-size and centre-cross flags as F or T.
    d.loadWith({QStringLiteral("; harbour wall"), QStringLiteral("Circle, 100, 200, 50, 50, 2, F, T"),
                QStringLiteral("Line 0 0 300 0 1 F F")});
    const TMarkerRec c = d.marker(First);
    EXPECT_EQ(c.Shape, msCircle);
    EXPECT_EQ(c.Position, (TDblPair{100, 200})) << "10 m right, 20 m up, in tenths";
    EXPECT_EQ(c.Size, (TDblPair{50, 50})) << "5 m radius";
    EXPECT_TRUE(c.CentreCross);
    EXPECT_FALSE(c.PixelSize);
    const TMarkerRec l = d.marker(First + 1);
    EXPECT_EQ(l.Shape, msLine);
    EXPECT_EQ(l.Position, (TDblPair{0, 0}));
    // For a line the size pair is its far end, (300, 0), not a width and height.
    EXPECT_EQ(l.Size, (TDblPair{300, 0})) << "ends 30 m to the right";
}

TEST(OverlayFile, MalformedLinesAreSkippedAndTheGoodOnesAroundThemLoad)
{
    OverlayDisplay d;
    d.loadWith({
        QStringLiteral("Circle 1 1 1 1 1 F F"),                      // good
        QStringLiteral("Hexagon 1 2 3 4 5 F F"),                     // unknown shape
        QStringLiteral("Rectangle 1 2 3"),                           // too few fields
        QStringLiteral("Point x 7 y 2 q F T"),                       // non-numbers: 0, pen 1.0
        QStringLiteral("   "),                                       // blank
        QStringLiteral("\"Triangle\", \" 12 \", \"3, 4\", 5, 6, 2, T, F"),   // quoted, with blank and comma
        QString(5000, QLatin1Char('7')),                             // far too long
        QString::fromLatin1("\x01\x02\xff\xfe binary"),
        QStringLiteral("Cross 9 9 9 9 9 F F"),                       // good
    });
    // The rejected lines between the good ones leave no gaps: each good line takes the next
    // marker.
    EXPECT_EQ(d.marker(First).Shape, msCircle);
    const TMarkerRec p = d.marker(First + 1);
    EXPECT_EQ(p.Shape, msPoint);
    // Fields go by position: "x" reads 0 for x, 7 is y, "y" reads 0 for the first size, 2 is the
    // second, and "q" as pen gives 1.0.
    EXPECT_EQ(p.Position, (TDblPair{0, 7}));
    EXPECT_EQ(p.Size, (TDblPair{0, 2}));
    EXPECT_EQ(p.PenWidth, 1.0);
    EXPECT_TRUE(p.CentreCross);
    // The quoted " 12 " with blanks inside the quotes still reads 12.
    const TMarkerRec t = d.marker(First + 2);
    EXPECT_EQ(t.Shape, msTriangle);
    EXPECT_EQ(t.Position, (TDblPair{12, 0})) << "\"3, 4\" is one field and no number";
    EXPECT_TRUE(t.PixelSize);
    EXPECT_EQ(d.marker(First + 3).Shape, msCross);
    EXPECT_EQ(d.marker(First + 3).Position, (TDblPair{9, 9}));
    EXPECT_EQ(d.settings.OverlayMarker(), First + 4) << "only the four good lines added shapes";
}

TEST(OverlayFile, MissingFileOrFullTableAddsNothingMore)
{
    {
        OverlayDisplay d;
        // The file name points at a file the temporary folder never had.
        d.reg.WriteString(Key, QStringLiteral("OverlayFile"), d.dir.filePath(QStringLiteral("none.v4ovl")));
        d.settings.LoadSettings(&d.reg, Key);
        EXPECT_EQ(d.settings.OverlayMarker(), First) << "only the overlay picture";
    }
    OverlayDisplay d;
    TMarkerManager& m = d.plot.Markers();
    // Fill the table until two slots are left, so only two of the five circles fit.
    while (m.FirstFree() < TMarkerManager::MaxMarkers - 2)
        m.AddMarker(msPoint, false, 0, 0, false);
    QStringList lines;
    for (int k = 0; k < 5; ++k)
        lines << QStringLiteral("Circle %1 0 1 1 1 F F").arg(k);
    d.loadWith(lines);
    // The second circle, k = 1, holds the last slot.
    EXPECT_EQ(m.GetMarkerPos(TMarkerManager::MaxMarkers - 1), (TDblPair{1, 0})) << "two free slots, two shapes";
    EXPECT_EQ(d.settings.LastOverlayMarker(), TMarkerManager::MaxMarkers - 1);
    EXPECT_EQ(d.settings.OverlayMarker(), -1) << "no room for the overlay picture either";
}

TEST(OverlayFile, SwitchShowsFileShapesAndTheOverlayPicture)
{
    OverlayDisplay d;
    d.reg.WriteBool(Key, QStringLiteral("OverlayVisible"), false);
    // The file switch is off as well, so loading shows neither the file's shapes nor the picture.
    d.loadWith({QStringLiteral("Circle 1 1 1 1 1 F F"), QStringLiteral("Line 0 0 5 5 1 F F")}, false);
    const int pic = d.settings.OverlayMarker();
    for (int k = First; k <= pic; ++k)
        EXPECT_FALSE(d.marker(k).Shown) << k;
    // Switching the file on shows the file shapes and the picture, though OverlayVisible was
    // stored false.
    d.settings.SetOverlayFileOn(true);
    for (int k = First; k <= pic; ++k)
        EXPECT_TRUE(d.marker(k).Shown) << k;
    // The marker after the picture is left as it was.
    EXPECT_FALSE(d.marker(pic + 1).Shown);
}

TEST(OverlayFile, DisplaySettingsSurviveSaveAndLoad)
{
    OverlayDisplay a;
    // Loading with nothing stored gives the defaults checked next.
    a.settings.LoadSettings(&a.reg, Key);
    EXPECT_EQ(a.plot.NRangeRings(), 4u) << "defaults without stored values";
    EXPECT_EQ(a.plot.DisplayMode(), TBasicSonPlot::dmCentre);
    EXPECT_EQ(a.settings.SnailPoints(), 24);
    EXPECT_EQ(a.settings.OverlayStyle(), msCircle);

    a.plot.SetNRangeRings(7);
    a.plot.SetSectorLL(1600);
    a.plot.SetSectorRL(4800);
    a.plot.SetSectorOn(true);
    a.plot.SetDisplayMode(TBasicSonPlot::dmFree);
    a.plot.SetAcoRangeRingInterval(2.5f);
    a.plot.SetShipCentre(QPoint(12, -30));
    // Markers 2 and 3 are the ends of the second fixed line; turning both on makes that line show
    // after loading.
    a.plot.Markers().SetMarkerPos(2, {100, -50});
    a.plot.Markers().SetMarkerOn(2, true);
    a.plot.Markers().SetMarkerPos(3, {300, 40});
    a.plot.Markers().SetMarkerOn(3, true);
    a.settings.Magnifier().SetZoomSizePct(25);
    a.settings.Magnifier().SetZoomFactor(4);
    a.settings.AcoZoomParams.Pos = {-120.5, 33.25};
    a.settings.PopupPosn(TSonPlotSettings::ppShip) = QPoint(40, 50);
    a.settings.PopupEnable[TSonPlotSettings::ppOverlay] = false;
    a.settings.SetSnailPoints(60);
    a.settings.SetOverlayPosn({15, 25});
    a.settings.SetOverlayStyle(msTriangle);
    a.settings.SetOverlayVisible(true);
    a.settings.SaveSettings(&a.reg, Key);

    OverlayDisplay b;
    // b reads a's hive; b's own hive stays empty.
    b.settings.LoadSettings(&a.reg, Key);
    EXPECT_EQ(b.plot.NRangeRings(), 7u);
    EXPECT_TRUE(b.plot.SectorOn());
    EXPECT_EQ(b.plot.SectorLL(), 1600);
    EXPECT_EQ(b.plot.DisplayMode(), TBasicSonPlot::dmFree);
    EXPECT_FLOAT_EQ(b.plot.AcoRangeRingInterval(), 2.5f);
    EXPECT_EQ(b.plot.ShipCentre(), QPoint(12, -30));
    EXPECT_EQ(b.settings.Magnifier().ZoomSizePct(), 25);
    EXPECT_EQ(b.settings.Magnifier().ZoomFactor(), 4);
    EXPECT_EQ(b.settings.AcoZoomParams.Pos, (TDblPair{-120.5, 33.25}));
    EXPECT_EQ(b.settings.PopupPosn(TSonPlotSettings::ppShip), QPoint(40, 50));
    EXPECT_FALSE(b.settings.PopupEnable[TSonPlotSettings::ppOverlay]);
    EXPECT_TRUE(b.settings.PopupEnable[TSonPlotSettings::ppShip]);
    EXPECT_EQ(b.settings.SnailPoints(), 60);
    // The second fixed line runs from marker 2 to marker 3: its Position is marker 2's place and
    // its Size is marker 3's.
    const TMarkerRec line = b.plot.Markers().GetMarker(TSonPlot::FirstLine + 1);
    EXPECT_TRUE(line.Shown) << "C and D shown: the C-D line is";
    EXPECT_EQ(line.Position, (TDblPair{100, -50}));
    EXPECT_EQ(line.Size, (TDblPair{300, 40}));
    // Markers 0 and 1 were never turned on, so the first line stays hidden.
    EXPECT_FALSE(b.plot.Markers().GetMarkerOn(TSonPlot::FirstLine)) << "A-B hidden";
    const TMarkerRec pic = b.plot.Markers().GetMarker(b.settings.OverlayMarker());
    EXPECT_EQ(pic.Shape, msTriangle);
    EXPECT_EQ(pic.Position, (TDblPair{15, 25}));
    EXPECT_TRUE(pic.Shown);

    // While replaying SaveSettings writes nothing, so the hive keeps 7 rings though the plot now
    // has 2.
    a.plot.Replaying = true;
    a.plot.SetNRangeRings(2);
    a.settings.SaveSettings(&a.reg, Key);
    EXPECT_EQ(a.reg.ReadInteger(Key, QStringLiteral("NRings"), 0), 7) << "nothing is written while replaying";
}

namespace {
// The smallest popup that can be opened: it passes its owner and data to TfrmPopup.
struct OrderPopup : TfrmPopup
{
    OrderPopup(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) {}
};
} // namespace

TEST(OverlayFile, PopupHoldersRestoreInOrderAndReportTheirOwnVisibility)
{
    using S = TSonPlotSettings;
    OverlayDisplay d;
    std::vector<int> opened;
    const S::TPlotPopup used[] = {S::ppDisplay, S::ppAcoZoomDisplay, S::ppCursor};
    for (S::TPlotPopup w : used)
        S::SetPopupOpener(w, [w, &opened](S* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form) {
            opened.push_back(w);
            QPointer<OrderPopup> f;
            TfrmPopup::OpenPopup<OrderPopup>(nullptr, Owner, Posn, f, true);
            EXPECT_NE(Data, nullptr);
            Form = f.data();
        });
    QRect zoomPlace;
    // The zoom popup's opener gets a rectangle rather than a point, which is compared with the
    // stored one.
    S::SetAcoZoomOpener([&](S*, QWidget* Owner, QRect* Posn, QPointer<TfrmPopup>& Form) {
        opened.push_back(S::ppAcoZoom);
        zoomPlace = *Posn;
        Form = new OrderPopup(Owner, nullptr);
        Form->show();
    });
    for (const char* n : {"DisplayFormVisible", "AcoZoomDisplayFormVisible", "AcoZoomFormVisible", "CursorFormVisible"})
        d.reg.WriteBool(Key, QString::fromLatin1(n), true);
    d.reg.WritePoint(Key, QStringLiteral("DisplayFormPosn"), QPoint(5, 6));
    QRect stored;
    // setCoords takes left, top, right and bottom; the same rectangle must come back through the
    // hive and the opener.
    stored.setCoords(10, 20, 300, 200);
    d.reg.WriteRect(Key, QStringLiteral("AcoZoomFormPosn"), stored);
    d.settings.LoadSettings(&d.reg, Key);
    d.settings.RestorePopups(&d.reg, Key);
    EXPECT_TRUE(opened.empty()) << "no popups without the display's window";

    QWidget pane;
    pane.resize(500, 400);
    pane.show();
    d.settings.PopupParent = &pane;
    // With a parent window the popups stored as visible open, in the order checked below rather
    // than the order their values were written.
    d.settings.RestorePopups(&d.reg, Key);
    EXPECT_EQ(opened, (std::vector<int>{S::ppAcoZoom, S::ppCursor, S::ppDisplay, S::ppAcoZoomDisplay}));
    EXPECT_EQ(zoomPlace, stored) << "left, top, width, height as stored";
    // The display popup is moved to its stored position.
    EXPECT_EQ(d.settings.PopupForm(S::ppDisplay)->pos(), QPoint(5, 6));
    EXPECT_TRUE(d.settings.PopupVisible(S::ppDisplay) && d.settings.PopupVisible(S::ppAcoZoomDisplay));

    // Closing the display popup and saving stores it as hidden while the others keep their stored
    // state.
    d.settings.TogglePopup(S::ppDisplay);
    d.settings.SaveSettings(&d.reg, Key);
    EXPECT_FALSE(d.reg.ReadBool(Key, QStringLiteral("DisplayFormVisible"), true));
    EXPECT_TRUE(d.reg.ReadBool(Key, QStringLiteral("AcoZoomDisplayFormVisible"), false));
    EXPECT_EQ(d.reg.ReadRect(Key, QStringLiteral("AcoZoomFormPosn"), QRect()), stored);

    d.reg.WriteBool(Key, QStringLiteral("CursorFormVisible"), false);
    // Restoring again brings the open popups into line with the stored values.
    d.settings.RestorePopups(&d.reg, Key);
    EXPECT_FALSE(d.settings.PopupVisible(S::ppCursor)) << "an open popup whose value is False goes";
    // The openers are cleared so later tests find none registered.
    for (S::TPlotPopup w : used)
        S::SetPopupOpener(w, {});
    S::SetAcoZoomOpener({});
}
