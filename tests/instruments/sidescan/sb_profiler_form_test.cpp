// The SB profiler pane's form offscreen: its parts as the pane sets them, "Show HF" and the
// layout, a line through both waterfalls and echo strips, the menus and the App Setup popup.

#include "instruments/sidescan/sb_profiler_app_setup.h"
#include "instruments/sidescan/sb_profiler_form.h"
#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/sonar_echo_plotter.h"
#include "sb_profiler_fixture.h"
#include "widgets/img_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLine>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace SBProfilerFormTest {

using namespace SBProfilerFixture;
namespace HD = HeadData;

// Adds the real form on top of SbRig's store and head settings.
struct FormRig : SbRig
{
    std::unique_ptr<TbaSBProfilerForm> form;
    TbaSBProfilerForm& open()
    {
        // Opens the form at 640 by 480 under the SB Profiler app key, so the layout checks below
        // can work from a 480-pixel height.
        form = showForm<TbaSBProfilerForm>(SbAppKey, QStringLiteral("SB Profiler"), 640, 480);
        return *form;
    }
    // The form is destroyed before the SbRig part tears down the pane and the recording view.
    ~FormRig() { form.reset(); }
};

TEST(SBProfilerPane, FormSetsUpBothWaterfallsAndShowsHFOnRequest)
{
    FormRig rig;
    TbaSBProfilerForm& f = rig.open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sub-Bottom Profiler"));
    EXPECT_EQ(f.AltitudePanel()->Caption(), QStringLiteral("Altitude N/A"));
    for (TSBChannel c : {sbLF, sbHF}) {
        TSidePlot& p = f.Plot(c);
        EXPECT_EQ(p.ScrollMode(), spsmScrollLeft);
        EXPECT_TRUE(p.SingleChan());
        EXPECT_EQ(int(p.Channel()), int(c));
        EXPECT_TRUE(p.GridOn());
        EXPECT_EQ(p.NGrid(), 4);
        EXPECT_TRUE(p.ScaleMSecsOn);
    }
    EXPECT_FALSE(f.Pane().ShowHF);
    EXPECT_TRUE(f.Display(sbHF)->isHidden());
    // With HF hidden, the LF display runs from its top down to the bottom of the 480-pixel form.
    EXPECT_EQ(f.Display(sbLF)->geometry().height(), 480 - f.Display(sbLF)->geometry().top());

    f.ShowHFButton()->click();
    EXPECT_TRUE(f.Pane().ShowHF);
    EXPECT_FALSE(f.Display(sbHF)->isHidden());
    EXPECT_TRUE(f.ShowHFBox()->isChecked());
    EXPECT_EQ(f.ShowHFButton()->text(), QStringLiteral("Hide HF"));
    const QRect hf = f.Display(sbHF)->geometry(), lf = f.Display(sbLF)->geometry();
    // With HF shown, HF sits directly above LF and takes half the height below its top. For
    // example, a top of 40 gives (480 - 40) / 2 = 220 rows.
    EXPECT_EQ(hf.bottom() + 1, lf.top());
    EXPECT_EQ(hf.height(), (480 - hf.top()) / 2);

    // The check box and the button must stay in step: clicking the box hides HF and restores the
    // button's text.
    f.ShowHFBox()->click();
    EXPECT_FALSE(f.Pane().ShowHF);
    EXPECT_EQ(f.ShowHFButton()->text(), QStringLiteral("Show HF"));
}

TEST(SBProfilerPane, FormTakesALineIntoBothWaterfallsEchoStripsAndZoomBar)
{
    FormRig rig;
    TbaSBProfilerForm& f = rig.open();
    f.Pane().SetShowHF(true);
    const int lfIdx = f.Plot(sbLF).LineIdx(), hfIdx = f.Plot(sbHF).LineIdx();
    // The 400 samples are split between two channels, which is why the zoom bar and each echo
    // strip expect 200. The echo record gives the altitude caption a value.
    const TConMsg m = sbLine(400, HD::CtlEightBit | HD::CtlTwoChannels, 1600, 20000);
    f.Pane().SidescanClientData(m);
    EXPECT_NE(f.Plot(sbLF).LineIdx(), lfIdx);
    EXPECT_NE(f.Plot(sbHF).LineIdx(), hfIdx);
    EXPECT_EQ(f.ZoomBar()->maximum(), 200);
    EXPECT_EQ(f.EchoPlot(sbLF)->Line().Samples(), 200);
    EXPECT_EQ(f.EchoPlot(sbHF)->Line().Samples(), 200);
    EXPECT_TRUE(f.AltitudePanel()->Caption().startsWith(QStringLiteral("Altitude ")));
    EXPECT_NE(f.AltitudePanel()->Caption(), QStringLiteral("Altitude N/A"));
    // Moving the zoom bar must move the LF plot's first shown sample to the same value.
    f.ZoomBar()->setValue(50);
    EXPECT_EQ(f.Plot(sbLF).StartSample, 50);
    // Paints once with data in place, so the paint path runs on a filled form.
    f.repaint();
}

TEST(SBProfilerPane, EchoStripShowsThePixelsOfItsBarsDrawnAsLines)
{
    // The strip writes its bars as pixel spans: they must be the pixels the painter gives the
    // same bars as one-pixel lines, empty and full-width bars and odd widths included.
    struct Case
    {
        int w, h;
        QColor back, ink;
    };
    // The cases cover odd widths (51 and 7), an even width, and heights both below and above the
    // 256 samples, so rows must be both dropped and repeated.
    const Case cases[] = {{51, 40, Qt::lightGray, Qt::black}, {60, 300, Qt::black, Qt::green}, {7, 513, Qt::white, Qt::blue}};
    TConMsg m = sbLine(256, HD::CtlEightBit);   // samples 0..255: every half width
    for (const Case& c : cases) {
        TSonarEchoPlotter strip;
        QPalette pal = strip.palette();
        pal.setColor(QPalette::Window, c.back);
        pal.setColor(QPalette::WindowText, c.ink);
        strip.setPalette(pal);
        strip.resize(c.w, c.h);
        strip.PlotEcho(m);
        const QImage got = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);

        QImage want(c.w, c.h, QImage::Format_RGB32);
        want.fill(c.back);
        QPainter p(&want);
        p.setPen(c.ink);
        // The reference uses the strip's own row mapping, so this test checks only how bars become
        // pixels, not how samples become rows.
        const std::vector<int> rows = strip.Line().Rows(c.w, c.h);
        ASSERT_EQ(int(rows.size()), c.h);
        const int half = c.w / 2;
        for (int y = 0; y < c.h; ++y) {
            const int a = rows[size_t(y)];
            // A bar of half-width a covers columns half - a to half + a. An empty bar still draws
            // the two centre pixels.
            p.drawLine(a > 0 ? QLine(half - a, y, half + a, y) : QLine(half, y, half + 1, y));
        }
        p.end();
        EXPECT_EQ(got, want) << c.w << " x " << c.h;
    }
}

// A ping repaints only the rows whose bars changed, and there only the columns either bar
// covers: after each ping the window shows the strip drawn whole, and a ping like the last
// repaints nothing.
TEST(SBProfilerPane, EchoStripRepaintsOnlyWhatItsBarsChanged)
{
    // Adds up every region the strip is asked to repaint, so each step can check how much one ping
    // touched.
    struct Strip : TSonarEchoPlotter
    {
        QRegion painted;
        void paintEvent(QPaintEvent* e) override
        {
            painted += e->region();
            TSonarEchoPlotter::paintEvent(e);
        }
    };
    const auto echo = [](const std::vector<uint8_t>& Samples) {
        TestSupport::SonarLine l;
        l.headType = 3;
        l.tx = SbHeadNode;
        l.control = HD::CtlEightBit;
        l.bearing = 1600;
        l.leftLimit = 1600;
        l.rightLimit = 4800;
        l.samples = Samples;
        return l.build();
    };
    Strip strip;
    strip.resize(51, 64);
    // Showing the strip and processing events gets its first paint over before any step measures.
    strip.show();
    QCoreApplication::processEvents();
    // A sample a row; half width = sample / 10 on a strip 51 wide.
    enum Before { Nothing, Recolour, Hide };
    struct Step
    {
        const char* what;
        int first, last, value;
        int top, bottom, width;   // the rows repainted at most, and the band's width; top -1: none
        Before before = Nothing;
    };
    // Band widths follow from the halves: rows 10 to 19 going from 40 to 200 widen from 4 to 20,
    // covering 25 ± 20, which is 41 columns. Row 63 going from 40 to 0 covers 25 ± 4, which is 9
    // columns. Row 30 going from 150 to 40 covers 25 ± 15, which is 31 columns.
    const Step steps[] = {
        {"the first line", 0, 63, 40, 0, 63, 51},
        {"rows 10-19 wider", 10, 19, 200, 10, 19, 41},
        {"the same line", 10, 19, 200, -1, -1, 0},
        {"row 63 empty", 63, 63, 0, 63, 63, 9},
        {"rows 10-19 back", 10, 19, 40, 10, 19, 41},
        {"row 0 full", 0, 0, 255, 0, 0, 51},
        {"new colours", 5, 5, 100, 0, 63, 51, Recolour},
        {"a line while hidden", 30, 39, 150, 0, 63, 51, Hide},
        {"row 30 after", 30, 30, 40, 30, 30, 31},
    };
    std::vector<uint8_t> samples(64, 0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.before == Recolour) {
            QPalette pal = strip.palette();
            pal.setColor(QPalette::Window, Qt::black);
            pal.setColor(QPalette::WindowText, Qt::green);
            strip.setPalette(pal);
        }
        if (s.before == Hide) {
            strip.hide();
            QCoreApplication::processEvents();
        }
        // Samples build up across steps, so each step changes only its own rows and keeps the
        // earlier ones.
        std::fill(samples.begin() + s.first, samples.begin() + s.last + 1, uint8_t(s.value));
        // Cleared just before the ping, so only this step's repaints are counted.
        strip.painted = QRegion();
        strip.PlotEcho(echo(samples));
        // The line was plotted while the strip was hidden, so showing it is expected to repaint
        // the whole strip.
        if (s.before == Hide)
            strip.show();
        QCoreApplication::processEvents();
        if (s.top < 0) {
            EXPECT_TRUE(strip.painted.isEmpty());
        } else {
            const QRect r = strip.painted.boundingRect();
            EXPECT_GE(r.top(), s.top);
            EXPECT_LE(r.bottom(), s.bottom);
            EXPECT_LE(r.width(), s.width);
        }
        QImage want(51, 64, QImage::Format_RGB32);
        // The expected image takes the current palette, so after the recolour step every pixel
        // must show the new colours.
        want.fill(strip.palette().window().color());
        QPainter p(&want);
        p.setPen(strip.palette().windowText().color());
        for (int y = 0; y < 64; ++y) {
            const int a = samples[size_t(y)] / 10;
            p.drawLine(a > 0 ? QLine(25 - a, y, 25 + a, y) : QLine(25, y, 26, y));
        }
        p.end();
        // Grabs what the window actually shows rather than a fresh render, so rows left stale by a
        // missed repaint would fail the comparison.
        const QImage shown = strip.screen()->grabWindow(strip.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), want.size());
        EXPECT_EQ(shown, want);
    }
}

TEST(SBProfilerPane, FormMenusFollowVisibilityAndAppSetupAppliesAtOnce)
{
    FormRig rig;
    // The stored flags show the LF cursor item, hide the display item and show the setup item. HF
    // has no setting, and its item stays visible.
    rig.reg.WriteString(SbAppKey + QStringLiteral("\\LF"), QStringLiteral("PopupMenuVisibility"), QStringLiteral("1,0,1"));
    TbaSBProfilerForm& f = rig.open();
    f.UpdatePopupMenus();
    EXPECT_TRUE(f.LFItem(TSBProfilerPane::lfCursor)->isVisible());
    EXPECT_FALSE(f.LFItem(TSBProfilerPane::lfDisplay)->isVisible());
    EXPECT_TRUE(f.LFItem(TSBProfilerPane::lfSetup)->isVisible());
    EXPECT_TRUE(f.HFItem(TSBProfilerPane::hfOffsets)->isVisible());

    f.LFItem(TSBProfilerPane::lfAppSetup)->trigger();
    ASSERT_TRUE(f.AppSetupFormVisible());
    TfrmPopupSBProfilerAppSetup* setup = f.AppSetupForm();
    // Each box in the popup takes effect on the pane and the form right away, with no confirm
    // step.
    setup->Box(QStringLiteral("chkShowEchoPlotLF"))->setChecked(false);
    EXPECT_FALSE(f.Pane().ShowEchoPlotLF);
    EXPECT_TRUE(f.EchoPlot(sbLF)->isHidden());
    setup->Box(QStringLiteral("chkIsGlobalAltimeter"))->setChecked(true);
    EXPECT_TRUE(f.Pane().IsGlobalAltimeter);
    EXPECT_FALSE(setup->MenuVisibility()->isEnabled());   // service mode only
    // The same toggle that opened the popup closes it again.
    f.ToggleAppSetupForm();
    EXPECT_FALSE(f.AppSetupFormVisible());
}

TEST(SBProfilerPane, FormKeyBarShowsForAKeyAndGoesAfterItsHold)
{
    FormRig rig;
    TbaSBProfilerForm& f = rig.open();
    EXPECT_FALSE(f.KeyBarItem()->isVisible());   // the only pane of its application
    // A key makes the bar visible, and it stays up for exactly VuskHold ticks.
    f.VuskKey(&f, 9);
    EXPECT_TRUE(f.KeyBarItem()->isVisible());
    for (int i = 0; i < TSBProfilerPane::VuskHold; ++i)
        f.Pane().Tick(false);
    EXPECT_FALSE(f.KeyBarItem()->isVisible());
}

TEST(SBProfilerPane, RegisterSetsTheFormClass)
{
    // Registering fills the factory slot for this app type. The form is then built through that
    // table, not constructed directly.
    RegisterSBProfilerApp();
    const TAppFormClass& make = AppFormClasses()[atSBProfiler];
    ASSERT_TRUE(bool(make));
    SbRig rig;
    std::unique_ptr<TBasicAppForm> f(make(TAppFormArgs{nullptr, &rig.reg, SbAppKey, QStringLiteral("SB Profiler"), false}));
    // The cast checks that the table makes this form class and not some other app form.
    EXPECT_NE(qobject_cast<TbaSBProfilerForm*>(f.get()), nullptr);
}

} // namespace SBProfilerFormTest
