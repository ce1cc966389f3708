/*
 * Builds the Doppler pane's window: a toolbar with a Setup menu and a master LED, fixed-size value
 * grids on the left, and on the right beam bars, plot options, a scrolling frequency strip chart
 * and a position track with its scale bar and read-outs. The widgets forward to a TDopplerPane. It
 * is created before any widget, because the widgets read its options as they are built and their
 * signals call into it, and it is started only once all of them exist. The pane then shows values
 * through the Show and Draw methods, which address grid cells by 1-based column and row.
 */
#include "instruments/doppler/doppler_form.h"

#include "core/registry_ctrl.h"
#include "instruments/common/logical_panel.h"
#include "instruments/doppler/con_doppler.h"
#include "shell/pane_form_kit.h"
#include "widgets/aled.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace DopplerPane;

namespace {

// Grid geometry in pixels. The grids are sized exactly from these values and have no scroll bars,
// so a change here changes each grid's fixed size.
constexpr int dopplerFormRowHeight = 18;
constexpr int dopplerFormColWidth = 62;
constexpr int dopplerFormNameWidth = 62;   // the row names' column
// Upper end of the track scale's scroll bar, whose lower end is 1.
constexpr int dopplerFormMaxScale = 1000;
// The track's side column has a fixed width, so the scale label's wrapped text cannot change the
// plot's size.
constexpr int dopplerFormSideWidth = 110;
constexpr int dopplerFormTimeWidth = 90;    // "hh:mm:ss.zzz"

} // namespace

void RegisterDopplerApp()
{
    TbaDopplerForm::Register();
}

void TbaDopplerForm::Register()
{
    // Ties this form class to the atDoppler app class.
    SetPaneFormClass<TbaDopplerForm>(atDoppler);
}

TbaDopplerForm::TbaDopplerForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TPaneForm(Args), parts(PartsWithFormStore(Parts, Args))
{
    setObjectName(QStringLiteral("TbaDopplerForm"));
    setWindowTitle(QStringLiteral("Basic Doppler"));

    // Made first: the toolbar and chart builders read the pane's options and connect signals that
    // call into it.
    pane = std::make_unique<TDopplerPane>(*this, parts);
    buildToolBar();
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbDoppler);
    // With no constraint, the form's minimum size is not taken from its contents.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // A pane smaller than the grids and charts need scrolls rather than squeezing them.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("sbBack"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's size but never shrinks below its own minimum; below that,
    // the area scrolls.
    scroller->setWidgetResizable(true);
    auto* body = new QWidget(scroller);
    body->setObjectName(QStringLiteral("panBack"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(buildGrids());
    // The charts take all the spare width, and the grids keep their fixed sizes.
    row->addWidget(buildCharts(), 1);
    scroller->setWidget(body);
    layout->addWidget(scroller, 1);

    AppBar = tbDoppler;
    // Started last, once every widget the Show and Draw methods use has been built.
    pane->Start();
}

TbaDopplerForm::~TbaDopplerForm()
{
    // The pane goes before the other members, while the child widgets it shows through still
    // exist.
    pane.reset();
}

// --- widgets -----------------------------------------------------------------------------------

void TbaDopplerForm::buildToolBar()
{
    tbDoppler = new QToolBar(QStringLiteral("Doppler"), this);
    tbDoppler->setObjectName(QStringLiteral("tbDoppler"));
    mnuDoppler = new QMenu(QStringLiteral("Doppler"), this);
    mnuDoppler->setObjectName(QStringLiteral("mnuDoppler"));
    QAction* setup = mnuDoppler->addAction(QStringLiteral("Setup"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    connect(setup, &QAction::triggered, this, [this] { pane->EditConfig(); });
    tbDoppler->addAction(mnuDoppler->menuAction());
    // The LED flips pause from the client's current Paused state, so each press toggles it.
    ledMaster = PaneForm::AddMasterLed(tbDoppler, parts.Timers, [this] { pane->SetPaused(!pane->DopplerClient().Paused); });
    ledMaster->setToolTip(QStringLiteral("Pause"));
}

QTableWidget* TbaDopplerForm::newGrid(TGrid G, QWidget* Parent)
{
    const TGridShape& s = GridShape(G);
    auto* t = new QTableWidget(s.Rows, s.Cols, Parent);
    t->setObjectName(QLatin1String(s.Name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(dopplerFormRowHeight);
    t->horizontalHeader()->setDefaultSectionSize(dopplerFormColWidth);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A grid without headings has no header row, and its height below counts none.
    if (s.Headings.empty())
        t->horizontalHeader()->hide();
    // Columns past the given headings get empty header items, so ShowHeading always finds one to
    // set.
    for (int c = 0; c < s.Cols; ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem(c < int(s.Headings.size()) ? QLatin1String(s.Headings[size_t(c)])
                                                                                      : QString()));
    // Row names fill column 0, for at most Rows rows.
    for (int r = 0; r < int(s.RowNames.size()) && r < s.Rows; ++r)
        t->setItem(r, 0, new QTableWidgetItem(QLatin1String(s.RowNames[size_t(r)])));
    QFont f = t->font();
    // The font is capped at 8 points and never made larger.
    f.setPointSize(std::min(f.pointSize(), 8));
    t->setFont(f);
    t->horizontalHeader()->setFont(f);
    // Only the times grid has wider value columns, to fit the time text.
    const int valueWidth = G == gdTimes ? dopplerFormTimeWidth : dopplerFormColWidth;
    t->setColumnWidth(0, dopplerFormNameWidth);
    for (int c = 1; c < s.Cols; ++c)
        t->setColumnWidth(c, valueWidth);
    const int header = s.Headings.empty() ? 0 : t->horizontalHeader()->sizeHint().height();
    // Example: 3 columns in a grid other than the times grid give 62 + 2 * 62 = 186 pixels, and 4
    // rows give 72 pixels plus the header, each with the frame on both sides.
    t->setFixedSize(dopplerFormNameWidth + (s.Cols - 1) * valueWidth + 2 * t->frameWidth(),
                    s.Rows * dopplerFormRowHeight + header + 2 * t->frameWidth());
    grids[G] = t;
    return t;
}

QWidget* TbaDopplerForm::buildGrids()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("panGrids"));
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(newGrid(gdWorldVel, w), 0, 0);
    g->addWidget(newGrid(gdTimes, w), 0, 1, Qt::AlignTop);
    g->addWidget(newGrid(gdRaw, w), 1, 0);
    g->addWidget(newGrid(gdCalc, w), 2, 0);
    auto* filtered = new QGroupBox(QStringLiteral("Filtered Data"), w);
    filtered->setObjectName(QStringLiteral("gbFiltered"));
    (new QVBoxLayout(filtered))->addWidget(newGrid(gdFilt, filtered));
    // The filtered grid's box spans grid rows 1 and 2 beside the raw and calculated grids.
    g->addWidget(filtered, 1, 1, 2, 1);
    auto* summary = new QGroupBox(QStringLiteral("Zorvel Data"), w);
    summary->setObjectName(QStringLiteral("gbZorvel"));
    (new QVBoxLayout(summary))->addWidget(newGrid(gdSummary, summary));
    g->addWidget(summary, 3, 0);
    // The empty row below takes the spare height, so the grids stay packed at the top.
    g->setRowStretch(4, 1);
    return w;
}

QWidget* TbaDopplerForm::buildCharts()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("panCharts"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);

    // Beam bars and what the strip chart plots.
    auto* controls = new QHBoxLayout();
    auto* barBox = new QVBoxLayout();
    for (int i = 0; i < TDopplerPane::BeamCount; ++i) {
        auto* b = new QProgressBar(w);
        b->setObjectName(QStringLiteral("pb_DopFreq%1").arg(i));
        // Every bar shares the BarMin to BarMax range, the one ShowBar values are given in.
        b->setRange(BarMin, BarMax);
        b->setValue(0);
        b->setTextVisible(false);
        b->setFixedHeight(12);
        bars[size_t(i)] = b;
        barBox->addWidget(b);
    }
    controls->addLayout(barBox, 1);
    auto* cgPlot = new QGroupBox(QStringLiteral("Plot"), w);
    cgPlot->setObjectName(QStringLiteral("cgPlot"));
    auto* items = new QGridLayout(cgPlot);
    items->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < TDopplerPane::BeamCount; ++i) {
        auto* c = new QCheckBox(QString::number(i + 1), cgPlot);
        c->setChecked(pane->PlotBeam[size_t(i)]);
        // Each box starts from the pane's flag and writes straight back into it on every toggle.
        connect(c, &QCheckBox::toggled, this, [this, i](bool On) { pane->PlotBeam[size_t(i)] = On; });
        plotBoxes[size_t(i)] = c;
        items->addWidget(c, i / 2, i % 2);
    }
    controls->addWidget(cgPlot);
    auto* checks = new QVBoxLayout();
    const auto check = [&](const char* Name, const char* Caption, bool& Option) {
        auto* c = new QCheckBox(QLatin1String(Caption), w);
        c->setObjectName(QLatin1String(Name));
        c->setChecked(Option);
        // Option is a reference to the pane's own flag, so the box and the pane hold a single
        // value.
        connect(c, &QCheckBox::toggled, this, [&Option](bool On) { Option = On; });
        checks->addWidget(c);
        return c;
    };
    cbPlotAll = check("cbPlotAll", "PlotAll", pane->PlotAll);
    ck_PlotFilt = check("ck_PlotFilt", "Plot Filtered", pane->PlotFilt);
    ck_AccFilt = check("ck_AccFilt", "AccFilt", pane->AccFilt);
    controls->addLayout(checks);
    v->addLayout(controls);

    // The strip chart: one logical unit per pixel across, new points at logical X 0.
    lpFreqData = new TLogicalPanel(w);
    lpFreqData->setObjectName(QStringLiteral("lpFreqData"));
    lpFreqData->setMinimumSize(200, 120);
    // Example: 200 pixels wide gives left -1 and right 199, which is one unit per pixel with X 0
    // at column 1. Top and bottom set the frequency range down the height.
    lpFreqData->LogicalCanvas().SetWindow(-1, -1 + lpFreqData->width(), FreqChartTop, FreqChartBottom);
    // Only the right edge follows the width, so left stays -1 and the scale stays one unit per
    // pixel; the vertical scale follows the new height.
    lpFreqData->OnResized = [](TLogicalPanel* P) { P->LogicalCanvas().SetLogicalWidth(P->width()); };
    v->addWidget(lpFreqData, 1);

    // The track: east across, north up; its read-outs below it take the width they are given,
    // so that no text changes the plot's size.
    auto* track = new QHBoxLayout();
    lp_Position = new TLogicalPanel(w);
    lp_Position->setObjectName(QStringLiteral("lp_Position"));
    lp_Position->setMinimumSize(140, 140);
    // The pane gets the mouse as east and north in the track's logical units.
    lp_Position->OnLogicalMouseMove = [this](TLogicalPanel*, Qt::KeyboardModifiers, double X, double Y) {
        pane->TrackMouseMove(X, Y);
    };
    track->addWidget(lp_Position, 1);
    sb_PositionScale = new QScrollBar(Qt::Vertical, w);
    sb_PositionScale->setObjectName(QStringLiteral("sb_PositionScale"));
    sb_PositionScale->setRange(1, dopplerFormMaxScale);
    sb_PositionScale->setValue(pane->PositionScale());
    // The bar's value is handed to the pane as the new position scale.
    connect(sb_PositionScale, &QScrollBar::valueChanged, this, [this](int p) { pane->SetPositionScale(p); });
    track->addWidget(sb_PositionScale);
    auto* side = new QWidget(w);
    side->setFixedWidth(dopplerFormSideWidth);
    auto* sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(0, 0, 0, 0);
    lbl_PositionScale = new QLabel(side);
    lbl_PositionScale->setObjectName(QStringLiteral("lbl_PositionScale"));
    lbl_PositionScale->setWordWrap(true);
    sideBox->addWidget(lbl_PositionScale);
    bt_PosReset = new QPushButton(QStringLiteral("Reset Pos"), side);
    bt_PosReset->setObjectName(QStringLiteral("bt_PosReset"));
    connect(bt_PosReset, &QPushButton::clicked, this, [this] { pane->ResetPosition(); });
    sideBox->addWidget(bt_PosReset);
    sideBox->addStretch(1);
    track->addWidget(side);
    v->addLayout(track, 1);
    const auto readout = [&](const char* Name) {
        auto* l = new QLabel(w);
        l->setObjectName(QLatin1String(Name));
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        v->addWidget(l);
        return l;
    };
    pan_FiltPos = readout("pan_FiltPos");
    pan_FiltAcc = readout("pan_FiltAcc");
    return w;
}

// --- TBasicAppForm -----------------------------------------------------------------------------------

void TbaDopplerForm::SaveSettings()
{
    pane->SaveSettings();
}

// --- TDopplerPaneView ----------------------------------------------------------------------------------

TRegistryCtrl* TbaDopplerForm::PaneSettings() const
{
    // With no registry the pane gets null rather than a store.
    return HasRegistry() ? RegCtrl.data() : nullptr;
}

void TbaDopplerForm::ShowCell(TGrid Grid, int Col, int Row, const QString& Text)
{
    // Column and row are 1-based: Col 1, Row 1 is item (0, 0), which in grids with row names is
    // the name column. A missing item is created.
    QTableWidget* t = grids[Grid];
    if (QTableWidgetItem* item = t->item(Row - 1, Col - 1))
        item->setText(Text);
    else
        t->setItem(Row - 1, Col - 1, new QTableWidgetItem(Text));
}

// The summary's heading changes at every record. Told to the grid as header data, that lays
// every item out again a turn later and repaints the whole grid once more; the header alone
// shows the change.
void TbaDopplerForm::ShowHeading(TGrid Grid, int Col, const QString& Text)
{
    QTableWidget* t = grids[Grid];
    QTableWidgetItem* item = t->horizontalHeaderItem(Col - 1);
    // Unchanged text does nothing, so an unchanged heading costs no repaint.
    if (item->text() == Text)
        return;
    {
        // With the model's signals blocked, its own header-change notice never goes out; the
        // header view is told below, for this one section.
        const QSignalBlocker quiet(t->model());
        item->setText(Text);
    }
    t->horizontalHeader()->headerDataChanged(Qt::Horizontal, Col - 1, Col - 1);
}

void TbaDopplerForm::ShowBar(int Beam, int Value)
{
    bars[size_t(Beam)]->setValue(Value);
}

void TbaDopplerForm::DrawFreqPoint(const QColor& Colour, double X, double Y)
{
    lpFreqData->DrawPixel(Colour, X, Y);
}

void TbaDopplerForm::ScrollFreq()
{
    // Moves the chart one pixel, one logical unit, to the right.
    lpFreqData->Scroll(1, 0);
}

void TbaDopplerForm::ShowPositionScale(int Scale, const QString& Label)
{
    // A square window of Scale each way around the origin, east across and north up. The panel's
    // SetWindow also fills the picture with the background, so each change of scale starts the
    // track afresh.
    lp_Position->SetWindow(-Scale, Scale, Scale, -Scale);
    lbl_PositionScale->setText(Label);
    // The bar is set only when it differs, so a scale that came from the bar does not set it
    // again.
    if (sb_PositionScale && sb_PositionScale->value() != Scale)
        sb_PositionScale->setValue(Scale);
}

void TbaDopplerForm::DrawTrackPoint(const QColor& Colour, double East, double North)
{
    // East is the logical X and north the logical Y.
    lp_Position->DrawPixel(Colour, East, North);
}

void TbaDopplerForm::ClearTrack()
{
    // The track is cleared to its background; the window stays as it is.
    lp_Position->Fill();
}

void TbaDopplerForm::ShowFiltPos(const QString& Text)
{
    pan_FiltPos->setText(Text);
}

void TbaDopplerForm::ShowFiltAcc(const QString& Text)
{
    pan_FiltAcc->setText(Text);
}
