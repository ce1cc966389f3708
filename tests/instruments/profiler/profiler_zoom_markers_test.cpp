// The profiler picture control: magnifier layout and dragging, markers and the measuring line,
// the cursor read-out, dragging a head or the origin, and the picture's settings.

#include "prf_line_fixture.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "sonar/marker_manager.h"
#include "widgets/popup.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

// In a namespace of its own: unity batches join this file with others.
namespace ProfilerZoomMarkersTests {

using namespace PrfLineFixture;

namespace {

// 200 x 200, origin (100, 100), 100 mm a pixel.
struct PrfControlRig
{
    // Shared state handed to the picture by setUpPicture; the pipe test changes it through
    // SetPipeTracker and SetRollOffset and then reads the picture, so it must live as long as
    // plot.
    TConGlobals globals;
    TPrfPlot plot;
    // Keeps what the picture asked its view to show (hint text, whether the hint is up, the cursor
    // shape), which the tests read back instead of a real widget.
    RecordingView view;
    // The single size gives a square client area: 400 gives a 40 by 40 magnifier at 10 percent in
    // the zoom test, so width and height follow the same value.
    explicit PrfControlRig(int size = 200)
    {
        setUpPicture(plot, globals, size);
        plot.View = &view;
    }
};

// Renders bytes as lowercase hex pairs separated by spaces, the form the stored-block expectations
// are written in.
QString prfControlHex(const uint8_t* p, size_t n)
{
    return QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)).toHex(' ');
}

} // namespace

// Magnifier layout: its side is a percentage of the plot, and its logical scale is the plot's
// divided by the zoom factor.
TEST(ProfilerZoomMarkers, ZoomTakesItsShareOfThePlotAndItsFactor)
{
    PrfControlRig rig(400);
    // 10 percent of 400 pixels gives the 40-pixel sides checked below.
    rig.plot.SetZoomSizePct(10);
    rig.plot.SetZoomFactor(2);
    EXPECT_EQ(rig.plot.Zoom().ClientWidth(), 40);
    EXPECT_EQ(rig.plot.Zoom().ClientHeight(), 40);
    EXPECT_DOUBLE_EQ(rig.plot.Magnification(), 20.0);
    // Factor 2 halves the logical distance per device pixel inside the magnifier.
    EXPECT_DOUBLE_EQ(rig.plot.Zoom().DpToLp(), rig.plot.DpToLp() / 2);

    // The setters clamp: a size below 1 becomes 1, and a factor above 20 becomes 20.
    rig.plot.SetZoomSizePct(0);
    EXPECT_EQ(rig.plot.ZoomSizePct(), 1);
    rig.plot.SetZoomFactor(21);
    EXPECT_EQ(rig.plot.ZoomFactor(), 20);

    // A size of 0 from the settings becomes 10 percent at the next layout.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.WriteInteger(QStringLiteral("Prf"), QStringLiteral("ZoomSizePct"), 0);
    rig.plot.LoadSettings(&reg, QStringLiteral("Prf"));
    // LoadSettings keeps the 0 as read; only the layout in SetClientSize turns it into the 10
    // percent default.
    EXPECT_EQ(rig.plot.ZoomSizePct(), 0);
    rig.plot.SetClientSize(400, 400);
    EXPECT_EQ(rig.plot.ZoomSizePct(), 10);
    EXPECT_EQ(rig.plot.Zoom().ClientWidth(), 40);
}

// For each of the four units, a one-sample line is drawn and the magnifier is dragged so it shows
// that dot near its centre.
TEST(ProfilerZoomMarkers, ZoomShowsThePictureUnderTheZoomPointInEveryUnit)
{
    for (int unit = 0; unit < 4; ++unit) {
        PrfControlRig rig;
        rig.plot.SetUnits(unit);
        rig.plot.SetZoomSizePct(20);
        rig.plot.SetZoomFactor(2);
        PrfLine l;
        l.left = 3200;
        l.samples = {2000};
        ASSERT_TRUE(rig.plot.AddProfile(l.build()));
        const TPrfHeadStore& s = rig.plot.HeadStore(0);
        const QPoint dot = s.Points[0];
        // The dot must be in the main picture first, so a miss in the magnifier is not blamed on
        // the drawing.
        ASSERT_EQ(pixel(rig.plot, dot.x(), dot.y()), 3) << unit;

        rig.plot.SetZoomVisible(true);
        EXPECT_TRUE(rig.plot.Zoom().Visible());
        // Drag the zoom point onto the dot: a left press in the magnifier, then the move.
        const QRect b = rig.plot.Zoom().Bounds();
        // A left press on the magnifier's own bottom-right pixel starts ZoomDrag; the next
        // MouseMove on the plot then moves the zoom point.
        rig.plot.Zoom().MouseDown(Qt::LeftButton, QPoint(b.width() - 1, b.height() - 1));
        EXPECT_TRUE(rig.plot.ZoomDrag);
        rig.plot.MouseMove(dot);
        const QRect z = rig.plot.Zoom().Bounds();
        EXPECT_EQ(z.topLeft() + QPoint(z.width(), z.height()), dot) << unit;   // bottom-right on the point
        int found = 0;
        // A 3 by 3 window round the magnifier's centre leaves a pixel of rounding either way.
        const int cx = z.width() / 2, cy = z.height() / 2;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                found += rig.plot.Zoom().Raster().Pixel(x, y) == 3;
        EXPECT_GT(found, 0) << unit;
        rig.plot.MouseUp(Qt::LeftButton, dot);
        EXPECT_FALSE(rig.plot.ZoomDrag);

        // A new line redraws the magnifier too.
        l.samples = {1000};
        ASSERT_TRUE(rig.plot.AddProfile(l.build()));
        found = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                found += rig.plot.Zoom().Raster().Pixel(x, y) == 3;
        // After the second line the centre no longer shows colour 3, so the magnifier does not
        // keep its earlier picture.
        EXPECT_EQ(found, 0) << unit;
        // The magnifier is framed in colour 1.
        EXPECT_EQ(rig.plot.Zoom().Raster().Pixel(0, 0), 1);
    }

    // Off-centre and strongly magnified: still the same place.
    PrfControlRig rig;
    // Moving the plot centre and using factor 4 on a 20-pixel magnifier checks that the mapping
    // holds away from the origin and at a stronger scale; the window widens to 5 by 5.
    rig.plot.SetPlotCentre(QPoint(30, -20));
    rig.plot.SetZoomSizePct(10);
    rig.plot.SetZoomFactor(4);
    PrfLine l;
    l.left = 1600;
    l.samples = {1000};
    ASSERT_TRUE(rig.plot.AddProfile(l.build()));
    const QPoint dot = rig.plot.HeadStore(0).Points[0];
    ASSERT_EQ(pixel(rig.plot, dot.x(), dot.y()), 3);
    rig.plot.SetZoomVisible(true);
    // A press on the magnifier's top-left pixel also starts the drag, as the move that follows
    // places it.
    rig.plot.Zoom().MouseDown(Qt::LeftButton, QPoint(0, 0));
    rig.plot.MouseMove(dot);
    const QRect z = rig.plot.Zoom().Bounds();
    int found = 0;
    for (int y = z.height() / 2 - 2; y <= z.height() / 2 + 2; ++y)
        for (int x = z.width() / 2 - 2; x <= z.width() / 2 + 2; ++x)
            found += rig.plot.Zoom().Raster().Pixel(x, y) == 3;
    EXPECT_GT(found, 0);
}

// A sits at (1000, 1000) mm and B at (-2000, 3000); the marker line's Pos is A's spot and its Size
// is B's, so the line joins them. At 100 mm a pixel from origin (100, 100), A is pixel (110, 110).
TEST(ProfilerZoomMarkers, APressOnAMarkerDragsItAndItsEndOfTheLineAB)
{
    PrfControlRig rig;
    TMarkerManager& m = rig.plot.Markers();
    m.SetMarkerPos(TPrfPlot::MarkerA, {1000, 1000});
    m.SetMarkerOn(TPrfPlot::MarkerA, true);
    m.SetMarkerPos(TPrfPlot::MarkerB, {-2000, 3000});
    m.SetMarkerOn(TPrfPlot::MarkerB, true);
    m.SetMarkerPos(TPrfPlot::MarkerLine, {1000, 1000});
    m.SetMarkerSize(TPrfPlot::MarkerLine, {-2000, 3000});
    m.SetMarkerOn(TPrfPlot::MarkerLine, true);
    EXPECT_EQ(pixel(rig.plot, 110, 110) & PrfColour::Markers, PrfColour::Markers);

    for (int marker : {TPrfPlot::MarkerA, TPrfPlot::MarkerB}) {
        const TDblPair at = m.GetMarkerPos(marker);
        const QPoint p = rig.plot.LogicalToPixel(at);
        // The cursor is moved onto the marker before the press, as a user's would be.
        rig.plot.MouseMove(p);
        rig.plot.MouseDown(Qt::LeftButton, p);
        EXPECT_EQ(rig.plot.DragMarker(), marker);
        // A press on a marker drags it and does not start a measurement.
        EXPECT_FALSE(rig.plot.Measuring());
        // Pixel (150, 60) is 50 right of and 40 above the origin: (5000, -4000) mm at 100 mm a
        // pixel, with logical y growing downwards.
        rig.plot.MouseMove(QPoint(150, 60));
        const TDblPair now{5000, -4000};
        EXPECT_EQ(m.GetMarkerPos(marker), now);
        // Dragging A moves the line's start (Pos); dragging B moves its end (Size).
        EXPECT_EQ(marker == TPrfPlot::MarkerA ? m.GetMarkerPos(TPrfPlot::MarkerLine) : m.GetMarkerSize(TPrfPlot::MarkerLine),
                  now);
        rig.plot.MouseUp(Qt::LeftButton, QPoint(150, 60));
        EXPECT_EQ(rig.plot.DragMarker(), -1);
        EXPECT_FALSE(rig.view.hintShown);
        // Put it back off the other's spot.
        m.SetMarkerPos(marker, at);
    }
    // Neither drag switches on the measuring line.
    EXPECT_FALSE(m.GetMarkerOn(TPrfPlot::MeasureLine));
}

TEST(ProfilerZoomMarkers, TheMeasuringHintGivesTheLinesExtentNotTheCursor)
{
    // A left press on empty picture starts measuring and shows the hint straight away.
    PrfControlRig rig;   // RangeScale 8000: three decimals
    rig.plot.MouseMove(QPoint(110, 110));
    rig.plot.MouseDown(Qt::LeftButton, QPoint(110, 110));
    EXPECT_TRUE(rig.plot.Measuring());
    EXPECT_TRUE(rig.view.hintShown);
    rig.plot.MouseMove(QPoint(140, 150));
    EXPECT_TRUE(rig.plot.Markers().GetMarkerOn(TPrfPlot::MeasureLine));
    // The line from (1000, 1000) to (4000, 5000): 3 across, 4 down, 5 long.
    EXPECT_EQ(rig.view.hint, QStringLiteral("Dx=3.000, Dy=4.000, Rng=5.000, Brg=36.9\u00B0"));
    // (125, 130) is the midpoint of the two pixels, so it lies on the drawn line.
    EXPECT_EQ(pixel(rig.plot, 125, 130) & PrfColour::Markers, PrfColour::Markers);

    rig.plot.MouseUp(Qt::LeftButton, QPoint(140, 150));
    EXPECT_FALSE(rig.view.hintShown);
    EXPECT_FALSE(rig.plot.Measuring());
    EXPECT_FALSE(rig.plot.Markers().GetMarkerOn(TPrfPlot::MeasureLine));
    // Releasing the button clears the line from the picture as well as from the markers.
    EXPECT_EQ(pixel(rig.plot, 125, 130) & PrfColour::Markers, 0);

    // A right press measures nothing and hands the button on.
    Qt::MouseButton handed = Qt::NoButton;
    // OnMouseDown receives the right button, and no measuring hint appears.
    rig.plot.OnMouseDown = [&](TPrfPlot*, Qt::MouseButton b, QPoint) { handed = b; };
    rig.plot.MouseDown(Qt::RightButton, QPoint(120, 120));
    rig.plot.MouseMove(QPoint(130, 120));
    EXPECT_EQ(handed, Qt::RightButton);
    EXPECT_FALSE(rig.view.hintShown);
}

// Cursor text precision falls as the range scale grows; 12345.6 mm is shown in units of 1000 mm.
TEST(ProfilerZoomMarkers, CursorTextsTakeTheirPrecisionFromTheScale)
{
    struct Case
    {
        uint32_t scale;
        const char* text;
    } cases[] = {{9999, "12.346"}, {10000, "12.35"}, {99999, "12.35"}, {100000, "12.3"}};
    PrfControlRig rig;
    for (const Case& c : cases) {
        rig.plot.SetRangeScale(c.scale);
        EXPECT_EQ(rig.plot.FormatUnits(12345.6), QString::fromLatin1(c.text)) << c.scale;
    }
    rig.plot.SetRangeScale(8000);
    double x = 0, y = 0;
    rig.plot.OnCursor = [&](TPrfPlot*, double X, double Y) {
        x = X;
        y = Y;
    };
    // Pixel (125, 80) is 25 right of and 20 above the origin: (2500, -2000) mm at 100 mm a pixel.
    rig.plot.MouseMove(QPoint(125, 80));
    EXPECT_EQ(x, 2500);
    EXPECT_EQ(y, -2000);
    QString xt, yt;
    rig.plot.FormatCursor(xt, yt);
    EXPECT_EQ(xt, QStringLiteral("2.500"));
    EXPECT_EQ(yt, QStringLiteral("-2.000"));
}

// In mouse mode 2 a left drag moves the head named by MouseHead; its stored position is the
// cursor's millimetres scaled into the chosen unit.
TEST(ProfilerZoomMarkers, DraggingAHeadPutsItUnderTheCursorInEveryUnit)
{
    for (int unit = 0; unit < 4; ++unit) {
        PrfControlRig rig;
        rig.plot.SetUnits(unit);
        int fired = -1;
        rig.plot.OnHeadPos = [&](TBasicPrfPlot*, int hd) { fired = hd; };
        rig.plot.MouseHead = phPriSlave;
        rig.plot.SetMouseMode(2);
        EXPECT_EQ(rig.view.cursor, Qt::SizeAllCursor);
        rig.plot.MouseDown(Qt::LeftButton, QPoint(150, 60));
        EXPECT_FALSE(rig.plot.Measuring());
        // Pixel (140, 70) is (4000, -3000) mm from the origin.
        rig.plot.MouseMove(QPoint(140, 70));
        EXPECT_EQ(fired, int(phPriSlave));
        const TPrfHeadPos pos = rig.plot.GetHeadPos(phPriSlave);
        const double f = TBasicPrfPlot::UnitFactorOf(unit);
        // The stored values are the millimetres divided by the unit's factor and rounded, so each
        // unit is checked against its own factor.
        EXPECT_EQ(pos.X, RoundInt(4000 / f)) << unit;
        EXPECT_EQ(pos.Y, RoundInt(-3000 / f)) << unit;
        // Its symbol is drawn where the cursor is.
        EXPECT_EQ(pixel(rig.plot, 140, 70), PrfColour::FirstHead + phPriSlave) << unit;
        rig.plot.MouseUp(Qt::LeftButton, QPoint(140, 70));
        EXPECT_FALSE(rig.view.hintShown);
    }

    // Mode 1 moves the origin with the cursor.
    PrfControlRig rig;
    // Mouse mode 1: a press at the origin followed by a move to (120, 90) leaves the origin at
    // (120, 90).
    rig.plot.SetMouseMode(1);
    rig.plot.MouseDown(Qt::LeftButton, QPoint(100, 100));
    rig.plot.MouseMove(QPoint(120, 90));
    EXPECT_EQ(rig.plot.Origin(), QPoint(120, 90));
    rig.plot.MouseUp(Qt::LeftButton, QPoint(120, 90));
    rig.plot.SetMouseMode(0);
    // Mode 0 brings back the arrow cursor that mode 2 replaced.
    EXPECT_EQ(rig.view.cursor, Qt::ArrowCursor);
}

// Fixed binary layouts for the pipe, roll and marker blocks: 32, 32 and 16 bytes, the sizes the
// settings test finds stored.
TEST(ProfilerZoomMarkers, SettingBlocksHaveTheirStoredBytes)
{
    const auto pipe = PrfCodec::EncodePipeInfo(TPrfPipeInfo{1.5, -2.25, 0.5, 12, true});
    EXPECT_EQ(prfControlHex(pipe.data(), pipe.size()),
              QStringLiteral("00 00 00 00 00 00 f8 3f 00 00 00 00 00 00 02 c0 00 00 00 00 00 00 e0 3f "
                             "0c 00 00 00 01 00 00 00"));
    const auto roll = PrfCodec::EncodeRollInfo(TPrfRollInfo{1000, -500, 12.5, true});
    EXPECT_EQ(prfControlHex(roll.data(), roll.size()),
              QStringLiteral("00 00 00 00 00 40 8f 40 00 00 00 00 00 40 7f c0 00 00 00 00 00 00 29 40 "
                             "01 00 00 00 00 00 00 00"));
    const auto marker = PrfCodec::EncodeMarkerPos({1.5, -2.25});
    EXPECT_EQ(prfControlHex(marker.data(), marker.size()), QStringLiteral("00 00 00 00 00 00 f8 3f 00 00 00 00 00 00 02 c0"));

    // Short or missing blocks read as zeros beyond what they hold.
    const TPrfPipeInfo cut = PrfCodec::DecodePipeInfo(std::span<const uint8_t>(pipe.data(), 10));
    EXPECT_EQ(cut.XOffset, 1.5);
    EXPECT_EQ(cut.YOffset, 0);
    EXPECT_EQ(cut.Thickness, 0u);
    EXPECT_FALSE(cut.Enabled);
    // An empty span gives a block with every field zero.
    const TPrfRollInfo none = PrfCodec::DecodeRollInfo({});
    EXPECT_EQ(none.Rotation, 0);
    EXPECT_FALSE(none.Enabled);
    // Decoding the encoded marker gives back the same pair.
    EXPECT_EQ(PrfCodec::DecodeMarkerPos(marker), (TDblPair{1.5, -2.25}));
}

// Saves a picture's settings into a hive, loads them into a fresh picture, and checks defaults,
// clamping and calls made with no registry.
TEST(ProfilerZoomMarkers, SettingsComeBackAsSavedAndMissingOnesTakeTheirDefaults)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    const QString key = QStringLiteral("Software\\Test\\Profiler");

    // Nothing stored: the defaults, and a pipe block of zeros (hidden, diameter 0).
    {
        PrfControlRig rig;
        rig.plot.LoadSettings(&reg, key);
        EXPECT_EQ(rig.plot.NGrid(), 4);
        EXPECT_TRUE(rig.plot.RangeGridOn());
        EXPECT_TRUE(rig.plot.RangeLabelsOn());
        EXPECT_EQ(rig.plot.PipeDiameter(), 0);
        EXPECT_FALSE(rig.plot.PipeEnabled());
        EXPECT_EQ(rig.plot.ZoomFactor(), 2);
        EXPECT_TRUE(rig.plot.ZoomEnable);
        EXPECT_TRUE(rig.plot.PopupEnable(TPrfPlot::ppCursor));
        EXPECT_TRUE(rig.plot.GetHeadVisible(3));
        EXPECT_EQ(rig.plot.GetHeadPos(2).X, 0);
    }
    {
        PrfControlRig rig;
        rig.plot.SetNGrid(7);
        rig.plot.SetDotSize(3);
        rig.plot.SetRangeLabelsOn(false);
        rig.plot.InterpolateOn = true;
        rig.plot.InterpolateDeltaMM = 250;
        rig.plot.SetHeadPos(2, TPrfHeadPos{-1234, 567, 12.5, -40});
        rig.plot.SetHeadVisible(1, false);
        rig.plot.SetPipeDiameter(0.75);
        rig.plot.SetPipeEnabled(true);
        rig.plot.SetRollYOffset(-300);
        rig.plot.SetRollEnabled(true);
        rig.plot.SetZoomSizePct(25);
        rig.plot.SetZoomFactor(5);
        rig.plot.ZoomEnable = false;
        rig.plot.PopupEnable(TPrfPlot::ppPipeSetup) = false;
        rig.plot.PopupSlot(TPrfPlot::ppRollSetup).Posn = QPoint(30, 40);
        rig.plot.Markers().SetMarkerPos(TPrfPlot::MarkerB, {250.5, -10});
        rig.plot.Markers().SetMarkerOn(TPrfPlot::MarkerB, true);
        rig.plot.SetPlotCentre(QPoint(10, -20));
        rig.plot.SaveSettings(&reg, key);
    }
    // The binary blocks are stored at their encoded sizes: 32, 32 and 16 bytes.
    EXPECT_EQ(reg.BinarySize(key, QStringLiteral("PipetrackerInfo")), 32);
    EXPECT_EQ(reg.BinarySize(key, QStringLiteral("RollSensor")), 32);
    EXPECT_EQ(reg.BinarySize(key, QStringLiteral("MarkerPos1")), 16);
    // With no popup open, CursorFormVisible is stored as false, so the default of true passed to
    // ReadBool is not used.
    EXPECT_FALSE(reg.ReadBool(key, QStringLiteral("CursorFormVisible"), true));

    PrfControlRig rig;
    rig.plot.LoadSettings(&reg, key);
    EXPECT_EQ(rig.plot.NGrid(), 7);
    EXPECT_EQ(rig.plot.DotSize(), 3);
    EXPECT_FALSE(rig.plot.RangeLabelsOn());
    EXPECT_TRUE(rig.plot.InterpolateOn);
    EXPECT_EQ(rig.plot.InterpolateDeltaMM, 250);
    const TPrfHeadPos p = rig.plot.GetHeadPos(2);
    EXPECT_EQ(p.X, -1234);
    EXPECT_EQ(p.Y, 567);
    EXPECT_EQ(p.Rotation, 12.5);
    EXPECT_EQ(p.TimeCoor, -40);
    EXPECT_FALSE(rig.plot.GetHeadVisible(1));
    EXPECT_EQ(rig.plot.PipeDiameter(), 0.75);
    EXPECT_TRUE(rig.plot.PipeEnabled());
    EXPECT_EQ(rig.plot.RollYOffset(), -300);
    EXPECT_TRUE(rig.plot.RollEnabled());
    EXPECT_EQ(rig.plot.ZoomSizePct(), 25);
    EXPECT_EQ(rig.plot.ZoomFactor(), 5);
    EXPECT_FALSE(rig.plot.ZoomEnable);
    EXPECT_FALSE(rig.plot.PopupEnable(TPrfPlot::ppPipeSetup));
    EXPECT_EQ(rig.plot.PopupSlot(TPrfPlot::ppRollSetup).Posn, QPoint(30, 40));
    EXPECT_EQ(rig.plot.Markers().GetMarkerPos(TPrfPlot::MarkerB), (TDblPair{250.5, -10}));
    EXPECT_TRUE(rig.plot.Markers().GetMarkerOn(TPrfPlot::MarkerB));
    EXPECT_FALSE(rig.plot.Markers().GetMarkerOn(TPrfPlot::MarkerLine));   // A is not shown
    EXPECT_EQ(rig.plot.PlotCentre(), QPoint(10, -20));

    // Sizes no picture can draw in time are held to what the setters allow.
    reg.WriteInteger(key, QStringLiteral("DotSize"), 1000000);
    reg.WriteInteger(key, QStringLiteral("NGrid"), -5);
    reg.WriteInteger(key, QStringLiteral("ZoomFactor"), 0);
    rig.plot.LoadSettings(&reg, key);
    EXPECT_EQ(rig.plot.DotSize(), 10);
    EXPECT_EQ(rig.plot.NGrid(), 0);
    EXPECT_EQ(rig.plot.ZoomFactor(), 1);
    rig.plot.SetClientSize(200, 200);
    // With NGrid 0, the next layout gives a grid spacing of 0.
    EXPECT_EQ(rig.plot.GridSpacing(), 0);

    // Nothing without a registry.
    rig.plot.SaveSettings(nullptr, key);
    rig.plot.LoadSettings(nullptr, key);
    rig.plot.RestorePopups(nullptr, key);
}

namespace {
// Records the order in which popup classes are constructed; the test clears it just before
// RestorePopups.
std::vector<int> zoomMarkersOpened;

// A popup that pushes its slot number K when it is constructed, so the order in which popups open
// can be read back.
template <int K>
class TRecordedPopup : public TfrmPopup
{
public:
    TRecordedPopup(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) { zoomMarkersOpened.push_back(K); }
};

// Installs TRecordedPopup<K> as the class for popup slot K.
template <int K>
void registerRecorded()
{
    TPrfPlot::SetPopupClass<TRecordedPopup<K>>(TPrfPlot::TPrfPopup(K));
}
} // namespace

TEST(ProfilerZoomMarkers, PopupsOpenAgainInTheirOrderAndSaveWhetherOpen)
{
    // The popup classes are registered globally, so the originals are kept here and put back at
    // the end; otherwise later tests in the same batch would open recording popups.
    std::array<TPopupClassOpener, TPrfPlot::PopupCount> kept;
    for (int k = 0; k < TPrfPlot::PopupCount; ++k)
        kept[size_t(k)] = TPrfPlot::PopupClass(TPrfPlot::TPrfPopup(k));
    registerRecorded<0>();
    registerRecorded<1>();
    registerRecorded<2>();
    registerRecorded<3>();
    registerRecorded<4>();
    registerRecorded<5>();
    registerRecorded<6>();
    registerRecorded<7>();

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    const QString key = QStringLiteral("Prf");
    // Every popup is stored as visible, so RestorePopups should open all eight.
    for (const char* n : TPrfPlot::PopupNames)
        reg.WriteBool(key, QString::fromLatin1(n) + QStringLiteral("FormVisible"), true);
    {
        QWidget parent;
        parent.show();
        PrfControlRig rig;
        rig.plot.PopupParent = &parent;
        zoomMarkersOpened.clear();
        rig.plot.RestorePopups(&reg, key);
        // Popups open in this fixed order, which the test names slot by slot.
        EXPECT_EQ(zoomMarkersOpened, (std::vector<int>{TPrfPlot::ppZoomSetup, TPrfPlot::ppCursor, TPrfPlot::ppMarkers,
                                                       TPrfPlot::ppPosition, TPrfPlot::ppDisplay,
                                                       TPrfPlot::ppPipetracker, TPrfPlot::ppPipeSetup,
                                                       TPrfPlot::ppRollSetup}));
        EXPECT_TRUE(rig.plot.RollSetupFormVisible());
        // Only the roll setup popup is hidden; the zoom and marker popups must still save as
        // visible.
        rig.plot.SetRollSetupFormVisible(false);
        Registry::RegHive out;
        TRegistryCtrl saved{nullptr, &out};
        rig.plot.SaveSettings(&saved, key);
        EXPECT_TRUE(saved.ReadBool(key, QStringLiteral("ZoomFormVisible"), false));
        EXPECT_TRUE(saved.ReadBool(key, QStringLiteral("MarkerFormVisible"), false));
    }
    for (int k = 0; k < TPrfPlot::PopupCount; ++k)
        TPrfPlot::SetPopupClass(TPrfPlot::TPrfPopup(k), kept[size_t(k)]);
}

TEST(ProfilerZoomMarkers, ThePipeFollowsThePipeTrackerAndRollsTakeTheRollOffset)
{
    // A pipe diameter of 1.0 draws a circle of radius 500 mm, which is 5 pixels at this scale.
    PrfControlRig rig;   // 100 mm a pixel, origin (100, 100)
    rig.plot.SetPipeThickness(1);
    rig.plot.SetPipeDiameter(1.0);
    rig.plot.SetPipeEnabled(true);
    TPipetrackerRec rec;
    rec.Flags = TPipetrackerRec::LateralBit | TPipetrackerRec::VerticalBit;
    rec.Lateral = 1.0;
    rec.Vertical = 0.5;
    rig.globals.SetPipeTracker(rec);
    // Centre (1000, 1000) mm, radius 500: a circle of 5 pixels round (110, 110) in the overlay bit.
    EXPECT_TRUE(rig.plot.PipeDrawn());
    // (110, 105) lies 5 pixels above the centre (110, 110), on the circle; the centre and (100,
    // 95) lie off it.
    EXPECT_EQ(pixel(rig.plot, 110, 105) & PrfColour::Overlay, PrfColour::Overlay);
    EXPECT_EQ(pixel(rig.plot, 110, 110) & PrfColour::Overlay, 0);
    EXPECT_EQ(pixel(rig.plot, 100, 95) & PrfColour::Overlay, 0);
    rec.Lateral = 0;
    // With Lateral 0 the circle moves 10 pixels left, so its top is now at (100, 105).
    rig.globals.SetPipeTracker(rec);
    EXPECT_EQ(pixel(rig.plot, 110, 105) & PrfColour::Overlay, 0);
    EXPECT_EQ(pixel(rig.plot, 100, 105) & PrfColour::Overlay, PrfColour::Overlay);

    rig.globals.SetRollOffset(12.5);
    // The roll offset set on the globals is read back by the picture as its roll rotation.
    EXPECT_EQ(rig.plot.RollRotation(), 12.5);
    // The roll centre's circle is in the overlay bit over what lies below.
    rig.plot.SetRollXOffset(-3000);
    rig.plot.SetRollEnabled(true);
    EXPECT_TRUE(rig.plot.RollDrawn());
    EXPECT_EQ(pixel(rig.plot, 65, 100), PrfColour::Lines | PrfColour::Overlay);   // on the axis
}

} // namespace ProfilerZoomMarkersTests
