// The profile picture's window: it shows the picture's bitmap in the scheme's colours, repaints
// only what a line changed, hands the mouse and the hint on, and carries the magnifier as a
// child window whose mouse acts on the picture at the same place.

#include "instruments/profiler/prf_cols.h"
#include "instruments/profiler/profiler_colour_setup.h"
#include "prf_widget_fixture.h"
#include "support/pump.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QToolTip>

#include <memory>

#include <gtest/gtest.h>

using namespace PrfWidgetFixture;
using PrfLineFixture::PrfLine;

namespace {

// Every pixel of what w shows against the colour its picture's index stands for.
int prfWidgetWrongPixels(QWidget& w, const TV4Bitmap& bitmap)
{
    // Compares what the widget actually painted with the bitmap's own image, RGB only with alpha
    // masked; a size mismatch returns -1, so a window of the wrong size fails the zero check
    // instead of being compared in part.
    const QImage shown = w.grab().toImage();
    const QImage expected = bitmap.Image();
    if (shown.size() != expected.size())
        return -1;
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
    return wrong;
}

// A one-sample line from node 20 (head 0 in the fixture), with the bearing carried in the left
// limit. With bearing 0 the dot lands at (35, 19), 15 pixels above the head pixel; with 1600 it
// lands at (20, 34), 15 pixels to its left.
PrfLine prfWidgetLine(uint16_t bearing, uint16_t sample)
{
    PrfLine l;
    l.tx = 20;
    l.left = bearing;
    l.samples = {sample};
    return l;
}

} // namespace

TEST(ProfilerPlotWidget, ShowsThePictureAndRepaintsOnlyWhatALineChanged)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    ASSERT_TRUE(p.AddProfile(prfWidgetLine(0, 2000).build()));
    EXPECT_EQ(p.Raster().Pixel(35, 19), PrfColour::FirstHead);
    EXPECT_EQ(prfWidgetWrongPixels(w.window, p.Bitmap()), 0);

    // Drains the first line's paint so that the converted-pixel count below measures only the
    // second line's repaint.
    TestSupport::pumpPending();
    const int64_t before = p.Bitmap().ConvertedPixels();
    ASSERT_TRUE(p.AddProfile(prfWidgetLine(1600, 2000).build()));   // the dot moves to (20, 34)
    TestSupport::pumpPending();
    // The growth in ConvertedPixels is what was turned from indices into colours; staying under a
    // quarter of 64 x 64 shows that only part of the picture was repainted.
    const int64_t line = p.Bitmap().ConvertedPixels() - before;
    EXPECT_GT(line, 0);
    EXPECT_LT(line, 64 * 64 / 4);
    EXPECT_EQ(prfWidgetWrongPixels(w.window, p.Bitmap()), 0);
    EXPECT_EQ(p.Raster().Pixel(35, 19), PrfColour::Background);
    EXPECT_EQ(p.Raster().Pixel(20, 34), PrfColour::FirstHead);

    // A resize follows the window.
    w.window.resize(80, 50);
    // Checked without pumping events, so the new size reaches the picture as the widget resizes.
    EXPECT_EQ(p.ClientWidth(), 80);
    EXPECT_EQ(p.ClientHeight(), 50);
    EXPECT_EQ(prfWidgetWrongPixels(w.window, p.Bitmap()), 0);
}

TEST(ProfilerPlotWidget, HandsTheMouseToThePictureAndShowsTheMeasuringHint)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    std::vector<Qt::MouseButton> downs;
    p.OnMouseDown = [&](TPrfPlot*, Qt::MouseButton b, QPoint) { downs.push_back(b); };

    // With the origin in the middle and 100 mm a pixel, (42, 22) is ten pixels off on each axis,
    // giving (1000, -1000).
    moveTo(&w.window, QPoint(42, 22), Qt::NoButton);
    EXPECT_EQ(p.CursorPixel(), QPoint(42, 22));
    EXPECT_EQ(p.CursorPos(), (TDblPair{1000, -1000}));

    press(&w.window, QPoint(42, 22));
    // Dragging ten pixels with the left button down starts measuring; ten pixels of 100 mm is the
    // Dx of 1.000 in the hint.
    moveTo(&w.window, QPoint(52, 22));
    EXPECT_TRUE(p.Measuring());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), p.MeasureHintText());
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Dx=1.000, Dy=0.000")));
    release(&w.window, QPoint(52, 22));
    EXPECT_FALSE(p.Measuring());
    EXPECT_FALSE(p.LeftDown());
    EXPECT_FALSE(QToolTip::isVisible());

    press(&w.window, QPoint(10, 10), Qt::RightButton);   // the pane's menu
    release(&w.window, QPoint(10, 10), Qt::RightButton);
    // Both presses reach OnMouseDown in press order; the left one comes from the measuring drag
    // above.
    EXPECT_EQ(downs, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));

    // The mode set on the picture shows on the widget's cursor through the view, and mode 0 sets
    // the arrow back.
    p.SetMouseMode(1);
    EXPECT_EQ(w.window.cursor().shape(), Qt::SizeAllCursor);
    p.SetMouseMode(0);
    EXPECT_EQ(w.window.cursor().shape(), Qt::ArrowCursor);
}

TEST(ProfilerPlotWidget, TheMagnifierWindowActsOnThePictureWhereItLies)
{
    // A 200-pixel picture with a 20 percent magnifier gives the 40 x 40 child window checked
    // below.
    PictureWindow w(200);
    TPrfPlot& p = w.plot();
    p.SetZoomSizePct(20);
    QWidget* z = w.window.ZoomWindow();
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->isVisible());
    p.SetZoomVisible(true);
    ASSERT_TRUE(z->isVisible());
    // The child's geometry is the magnifier's Bounds in picture pixels, so the widget's and the
    // picture's coordinates coincide.
    EXPECT_EQ(z->geometry(), p.Zoom().Bounds());
    EXPECT_EQ(z->size(), QSize(40, 40));
    EXPECT_EQ(prfWidgetWrongPixels(*z, p.Zoom().Bitmap()), 0);

    // Pointing into the magnifier points at the picture under it.
    const QPoint topLeft = p.Zoom().Bounds().topLeft();
    moveTo(z, QPoint(3, 4), Qt::NoButton);
    // A move inside the child window is offset by the child's top-left before it reaches the
    // picture.
    EXPECT_EQ(p.CursorPixel(), topLeft + QPoint(3, 4));

    // A left press there drags the magnifier: its bottom-right corner follows the pointer.
    press(z, QPoint(3, 4));
    EXPECT_TRUE(p.ZoomDrag);
    EXPECT_FALSE(p.Measuring());
    const QRect at = p.Zoom().Bounds();
    // QRect's bottom-right is one short of topLeft plus size, so the corner is rebuilt from width
    // and height to match the pointer exactly.
    EXPECT_EQ(at.topLeft() + QPoint(at.width(), at.height()), topLeft + QPoint(3, 4));
    EXPECT_EQ(z->geometry(), at);
    // The window holds the mouse while the button is down, wherever the pointer goes.
    const QPoint target(150, 120);
    // The target is turned into the child's own coordinates; z->pos() is read before the move,
    // because the child moves with the drag.
    moveTo(z, target - z->pos());
    const QRect moved = p.Zoom().Bounds();
    EXPECT_EQ(moved.topLeft() + QPoint(moved.width(), moved.height()), target);
    EXPECT_EQ(z->geometry(), moved);
    release(z, target - z->pos());
    EXPECT_FALSE(p.ZoomDrag);
    EXPECT_FALSE(p.LeftDown());

    p.SetZoomVisible(false);
    EXPECT_FALSE(z->isVisible());
}

TEST(ProfilerPlotWidget, ColourEditorOpensFromTheSchemeAndRecoloursThePicture)
{
    Registry::RegHive hive;
    TPrfCols cols;
    cols.SetHive(&hive);
    cols.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    Registry::RegKey* key =
        hive.openKey(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Colours\\Profiler"), true);
    const QByteArray dflt("\x01\x00\x80\x80\x02\x00\x00\x40\x03\xFF\x00\x00", 12);
    const QByteArray user1("\x02\x00\x00\x40\x03\x0A\x14\x1E", 8);   // head 0 in (10, 20, 30)
    key->setValue(QStringLiteral("Default"), Registry::REG_BINARY, dflt);
    key->setValue(QStringLiteral("User1"), Registry::REG_BINARY, user1);
    cols.Loaded();
    cols.SelectScheme(0);

    PictureWindow w(64, &cols);
    TPrfPlot& p = w.plot();
    ASSERT_TRUE(p.AddProfile(prfWidgetLine(0, 2000).build()));
    // Dot (35, 19) carries head 0's index; its colour under the Default scheme is taken before the
    // scheme is switched.
    EXPECT_EQ(w.window.grab().toImage().pixel(35, 19) & 0xFFFFFF, 0xFF0000u);

    bool opened = false;
    // ShowSetup runs the editor modally, so these checks are queued on a zero-delay timer to run
    // inside its event loop while it is the active modal widget; accept() ends that loop and lets
    // ShowSetup return.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TProfilerColourSetupForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        opened = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Profiler Colour Setup"));
        EXPECT_EQ(form->CurColour->currentText(), QStringLiteral("Default"));
        ASSERT_TRUE(form->SelectedPatch());
        EXPECT_EQ(form->SelectedPatch()->Tag, 3);   // "Head 0" first
        QList<int> tags;
        for (TColourPatch* patch : form->Patches())
            tags << patch->Tag;
        // The patch list covers these indices in this order, whatever entries the selected scheme
        // stores.
        EXPECT_EQ(tags, (QList<int>{2, 1, 8, 16, 3, 4, 5, 6}));

        // Choosing a scheme recolours the picture at once; the dots keep their index.
        form->ChooseScheme(1);
        EXPECT_EQ(PaletteRgb(p.Palette()[3]) & 0xFFFFFF, 0x0A141Eu);
        EXPECT_EQ(PaletteRgb(p.Palette()[1]) & 0xFFFFFF, 0u);   // no entry: black
        EXPECT_EQ(w.window.grab().toImage().pixel(35, 19) & 0xFFFFFF, 0x0A141Eu);
        EXPECT_EQ(p.Raster().Pixel(35, 19), PrfColour::FirstHead);
        form->accept();
    });
    cols.ShowSetup();
    EXPECT_TRUE(opened);
    // Accepting keeps the scheme chosen in the editor as the current one, and the window already
    // shows its colours.
    EXPECT_EQ(cols.CurrentIndex(), 1);
    EXPECT_EQ(prfWidgetWrongPixels(w.window, p.Bitmap()), 0);
}

TEST(ProfilerPlotWidget, APictureThatGoesFirstLeavesAnEmptyWindow)
{
    // The widget is handed the picture but does not own it; Plot() returning null after the reset
    // shows that destroying the picture cleared the widget's pointer.
    auto plot = std::make_unique<TPrfPlot>();
    TPrfPlotWidget window(plot.get());
    window.resize(40, 30);
    window.show();
    EXPECT_EQ(plot->PopupParent, &window);
    EXPECT_EQ(plot->ClientWidth(), 40);
    plot->Loaded();
    plot->SetZoomVisible(true);
    EXPECT_TRUE(window.ZoomWindow()->isVisible());

    // Painting, moving the mouse over both windows and resizing all run here with no picture
    // behind the widget.
    plot.reset();
    window.update();
    window.ZoomWindow()->update();
    TestSupport::pumpPending();
    moveTo(&window, QPoint(5, 5), Qt::NoButton);
    moveTo(window.ZoomWindow(), QPoint(1, 1), Qt::NoButton);
    window.resize(50, 50);
    EXPECT_EQ(window.Plot(), nullptr);
}
