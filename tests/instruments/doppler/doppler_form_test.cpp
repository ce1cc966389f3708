// The Doppler form offscreen: its grids, bars, strip chart and track show what its pane decides,
// its check boxes and scale reach the pane, and the application's form class is registered.

#include "doppler_pane_fixture.h"
#include "instruments/common/logical_panel.h"
#include "instruments/doppler/doppler_form.h"
#include "support/pump.h"
#include "widgets/aled.h"

#include <QApplication>
#include <QEvent>
#include <QCheckBox>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace DopplerFormTest {

using namespace DopplerPane;
using namespace DopplerPaneFixture;

// Registry path the form reads its settings from; "Head" set to "Doppler" here brings the form's
// client to the key "Heads\Doppler", as the first test checks.
const QString DopplerFormPath = QStringLiteral("Apps\\Doppler\\Doppler");
// 36,000,000 ms is 10 h, so Time1 values built on it read as 10:00:00.000 onward.
constexpr uint32_t Ten = 36000000;

// A console with a Doppler form shown on it at 1100 by 760, its head on node 70.
struct DopplerFormRig
{
    PaneConsoleFixture::PaneConsole console;
    std::unique_ptr<TbaDopplerForm> form;

    // The head name and node are written before showForm so the form finds them when it is built.
    DopplerFormRig()
    {
        console.reg.WriteString(DopplerFormPath, QStringLiteral("Head"), QStringLiteral("Doppler"));
        console.reg.WriteInteger(DopplerHeadKey, QStringLiteral("Node"), DopplerNode);
        form = console.showForm<TbaDopplerForm>(DopplerFormPath, QStringLiteral("Doppler"), 1100, 760);
    }
    // Destroys the form in the body, before any member, so the form always goes while the console
    // it was shown on is still whole.
    ~DopplerFormRig() { form.reset(); }

    // Col and Row are 1-based as the pane counts them, hence the minus ones; a cell never written
    // has no item and reads as an empty string.
    QString text(TGrid G, int Col, int Row) const
    {
        const QTableWidgetItem* item = form->Grid(G)->item(Row - 1, Col - 1);
        return item ? item->text() : QString();
    }
};

// Counts every pixel exactly equal to Colour, alpha included, by scanning the whole image; no near
// shades are counted.
int countColour(const QImage& Image, const QColor& Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour.rgb();
    return n;
}

TEST(DopplerForm, GridsTakeTheirShapesAndHeadings)
{
    DopplerFormRig r;
    TbaDopplerForm& f = *r.form;
    EXPECT_EQ(f.windowTitle(), "Basic Doppler");
    EXPECT_EQ(f.Pane().DopplerClient().Key, DopplerHeadKey);
    for (int g = 0; g < GridCount; ++g) {
        const TGridShape& s = GridShape(TGrid(g));
        const QTableWidget* t = f.Grid(TGrid(g));
        EXPECT_EQ(t->objectName(), QLatin1String(s.Name));
        EXPECT_EQ(t->columnCount(), s.Cols) << s.Name;
        EXPECT_EQ(t->rowCount(), s.Rows) << s.Name;
    }
    // BeamColumn is 1-based, the header index 0-based: beam 0's column minus one is its header
    // item.
    EXPECT_EQ(f.Grid(gdRaw)->horizontalHeaderItem(BeamColumn(0) - 1)->text(), "Chan 0");
    EXPECT_EQ(f.Grid(gdSummary)->horizontalHeaderItem(BeamColumn(3) - 1)->text(), "Chan 3");
    EXPECT_EQ(f.Grid(gdWorldVel)->horizontalHeaderItem(1)->text(), "m/sec");
    EXPECT_EQ(f.Grid(gdWorldVel)->horizontalHeaderItem(2)->text(), "Position");
    // The times grid has no column headings at all.
    EXPECT_TRUE(f.Grid(gdTimes)->horizontalHeader()->isHidden());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.Bar(i)->objectName(), QStringLiteral("pb_DopFreq%1").arg(i));
        EXPECT_EQ(f.Bar(i)->minimum(), -1000);
        EXPECT_EQ(f.Bar(i)->maximum(), 1000);
        EXPECT_TRUE(f.PlotBox(i)->isChecked());
    }
    // The track starts at a scale of 5 m either way, the label spelling out the same number.
    EXPECT_EQ(f.PositionScaleBar()->value(), 5);
    EXPECT_EQ(f.PositionScaleLabel()->text(), "Position Plot Scale = +/- 5metres");
}

TEST(DopplerForm, RecordsShowInCellsBarsAndTheStripChart)
{
    DopplerFormRig r;
    TbaDopplerForm& f = *r.form;
    TLogicalCanvas& chart = f.FreqChart()->LogicalCanvas();
    // One logical unit per pixel across, whatever the layout made of the chart's width.
    EXPECT_DOUBLE_EQ(chart.XScale(), 1.0);
    // Logical x 0 sits at pixel 1, not at the edge.
    EXPECT_EQ(chart.LogicalToPixelX(0), 1);
    // The chart spans +1000 Hz at the top to -1000 Hz at the bottom, the same range as the bars.
    EXPECT_DOUBLE_EQ(chart.LogicalTop(), 1000);
    EXPECT_DOUBLE_EQ(chart.LogicalBottom(), -1000);

    // Shifts of -499.75, 500.25, -899.19 and 0 Hz.
    for (uint32_t n = 0; n < 3; ++n)
        f.Pane().DopplerData(Record(Ten + 200 * n, {40020, 39980, 40036, 40000}));
    // Row 3 of the calculated grid shows the shift to one decimal: 500.25 Hz reads "500.3".
    EXPECT_EQ(r.text(gdCalc, BeamColumn(1), 3), "500.3");
    // Raw row 4 is set 2's tick count, shown as it came.
    EXPECT_EQ(r.text(gdRaw, BeamColumn(2), 4), "40036");
    // Column 2 of the times grid shows the last record's Time1: Ten + 400 ms is 10:00:00.400.
    EXPECT_EQ(r.text(gdTimes, 2, 1), "10:00:00.400");
    // The summary heading carries only Time1's low byte: (36000400 & 255).
    EXPECT_EQ(f.Grid(gdSummary)->horizontalHeaderItem(0)->text(), QStringLiteral("T= %1").arg((Ten + 400) & 255));
    // Bars take the shift to the nearest whole Hz: -499.75 gives -500, 500.25 gives 500, -899.19
    // gives -899.
    EXPECT_EQ(f.Bar(0)->value(), -500);
    EXPECT_EQ(f.Bar(1)->value(), 500);
    EXPECT_EQ(f.Bar(2)->value(), -899);

    // Each beam's three points in its colour, one column apart from column 2 on; column 0 clean.
    const QImage img = chart.Image();
    const std::array<double, 4> shifts = {-499.75, 500.25, -899.19, 0.0};
    for (int i = 0; i < 4; ++i) {
        // Exactly three pixels per colour, so nothing else on the chart is drawn in a beam's
        // colour.
        EXPECT_EQ(countColour(img, BeamColour(i)), 3) << "beam " << i;
        for (int x = 2; x <= 4; ++x)
            EXPECT_EQ(img.pixel(x, chart.LogicalToPixelY(shifts[size_t(i)])), BeamColour(i).rgb()) << i << " at " << x;
    }
    // ASSERT stops at the first row of column 0 that isn't white rather than failing once per row.
    for (int y = 0; y < img.height(); ++y)
        ASSERT_EQ(img.pixel(0, y), qRgb(255, 255, 255)) << y;

    // The check boxes are the pane's options: filtered points plot velocities (near 0 here).
    f.PlotFiltBox()->click();
    f.AccFiltBox()->click();
    f.PlotAllBox()->click();
    f.PlotBox(2)->click();
    EXPECT_TRUE(f.Pane().PlotFilt);
    EXPECT_TRUE(f.Pane().AccFilt);
    EXPECT_TRUE(f.Pane().PlotAll);
    EXPECT_FALSE(f.Pane().PlotBeam[2]);
}

// Paint events a widget gets.
struct PaintCount : QObject
{
    int paints = 0;
    // Counts the paint events W itself gets, through an event filter on it.
    explicit PaintCount(QWidget* W) { W->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        // Returning false lets each event go on to W, so painting still happens as usual.
        return false;
    }
};

// The summary's heading changes at every record: the header shows it, the grid's cells are
// neither laid out nor repainted again for it.
TEST(DopplerForm, SummaryHeadingRepaintsItsHeaderAlone)
{
    DopplerFormRig r;
    QTableWidget* grid = r.form->Grid(gdSummary);
    // Drains the paints left from showing the form, so only those caused by the heading change are
    // counted.
    TestSupport::pumpPending();
    PaintCount cells(grid->viewport()), header(grid->horizontalHeader()->viewport());
    const int height = grid->horizontalHeader()->height();
    r.form->ShowHeading(gdSummary, 1, QStringLiteral("T= 7"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "T= 7");
    // Waits until the header has repainted; the pump after it gives any late paint of the cells
    // time to arrive.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return header.paints > 0; }));
    TestSupport::pumpPending();
    EXPECT_EQ(cells.paints, 0);
    // An unchanged header height shows the new text caused no new layout.
    EXPECT_EQ(grid->horizontalHeader()->height(), height);
}

TEST(DopplerForm, TrackScaleResetAndMouse)
{
    DopplerFormRig r;
    TbaDopplerForm& f = *r.form;
    TSimDopplerMotion m;
    m.Vx = 1.0;
    m.Vy = 0.5;
    // Four records 200 ms apart; the first, far from the start's time 0, isn't integrated, leaving
    // three steps and three black points.
    for (int n = 0; n < 4; ++n) {
        TDopplerData d = SimRecord(m, n);
        d.SetTime1(Ten + uint32_t(200 * n));
        f.Pane().DopplerData(d);
    }
    const QColor black(Qt::black);
    EXPECT_EQ(countColour(f.PositionPlot()->LogicalCanvas().Image(), black), 3);
    EXPECT_TRUE(f.FiltAcc()->text().startsWith("Dist ")) << f.FiltAcc()->text().toStdString();

    // Moving the scale bar sets the track's logical range to +/-10 m and clears what was drawn.
    f.PositionScaleBar()->setValue(10);
    EXPECT_EQ(f.PositionScaleLabel()->text(), "Position Plot Scale = +/- 10metres");
    EXPECT_DOUBLE_EQ(f.PositionPlot()->LogicalCanvas().LogicalRight(), 10);
    EXPECT_DOUBLE_EQ(f.PositionPlot()->LogicalCanvas().LogicalBottom(), -10);
    EXPECT_EQ(countColour(f.PositionPlot()->LogicalCanvas().Image(), black), 0) << "a new scale starts the plot again";

    // 200 ms after the last record, so this one is integrated and draws one point.
    TDopplerData d = SimRecord(m, 4);
    d.SetTime1(Ten + 800);
    f.Pane().DopplerData(d);
    EXPECT_EQ(countColour(f.PositionPlot()->LogicalCanvas().Image(), black), 1);
    // The reset button clears the track and sets the total distance back to 0.
    f.PosResetButton()->click();
    EXPECT_EQ(countColour(f.PositionPlot()->LogicalCanvas().Image(), black), 0);
    EXPECT_EQ(f.Pane().TotalDistance(), 0);

    // The mouse over the track: its logical point, east then north.
    TLogicalPanel* p = f.PositionPlot();
    const TLogicalCanvas& c = p->LogicalCanvas();
    // The pixel under logical (3, 4); the read-out is checked against that pixel mapped back,
    // since rounding to a pixel moves it slightly.
    const QPoint at(c.LogicalToPixelX(3), c.LogicalToPixelY(4));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), p->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p, &move);
    EXPECT_EQ(f.FiltPos()->text(), PositionText(c.PixelToLogicalX(at.x()), c.PixelToLogicalY(at.y())));
    EXPECT_NEAR(c.PixelToLogicalX(at.x()), 3, 0.1);
}

TEST(DopplerForm, RegisteredForTheDopplerClass)
{
    // Registration puts the form's maker into the table under atDoppler; a maker left empty fails
    // the ASSERT before it is called.
    RegisterDopplerApp();
    const TAppFormClass& make = AppFormClasses()[atDoppler];
    ASSERT_TRUE(make);
    PaneConsoleFixture::PaneConsole console;
    // The form built through the table is the Doppler form class, and its class name is what the
    // table reports.
    std::unique_ptr<TBasicAppForm> form(make(TAppFormArgs{nullptr, &console.reg, DopplerFormPath, "Doppler", true}));
    EXPECT_NE(dynamic_cast<TbaDopplerForm*>(form.get()), nullptr);
    EXPECT_EQ(AppFormClassName(atDoppler), "TbaDopplerForm");
}

} // namespace DopplerFormTest
