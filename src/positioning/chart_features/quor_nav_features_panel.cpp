/*
 * Builds the Qt widgets of the chart features and answers the view calls that TQuorNavFeatures
 * makes. The constructor builds the "Chart Overlays" and "User Chart Features" group boxes under
 * Parent, and Bind attaches the logic later. Until then, and after a null Bind, every signal
 * handler checks logic and does nothing. ShowFeatureRows sets filling while it rebuilds the grid,
 * so only the operator's clicks on On boxes reach the logic. The comment popup is a QMenu holding
 * a line edit: edits reach CommentChanged, and Return closes the menu.
 */
#include "positioning/chart_features/quor_nav_features_panel.h"

#include "widgets/aled.h"

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QTableWidget* grid(QWidget* Parent, const QString& Name, const QStringList& Columns)
{
    // The table starts with no rows and one column per label; the Show methods set the row count
    // later.
    auto* g = new QTableWidget(0, int(Columns.size()), Parent);
    g->setObjectName(Name);
    g->setHorizontalHeaderLabels(Columns);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell text can be edited; the On boxes still toggle through their ItemIsUserCheckable
    // flag.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

QTableWidgetItem* textItem(const QString& Text)
{
    auto* item = new QTableWidgetItem(Text);
    // Without ItemIsUserCheckable or ItemIsEditable these cells carry text only.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QPixmap markerPixmap(const TChartMarkRec& Marker)
{
    // A null image gives a null pixmap, so the list icon is blank and the Id cell gets no picture.
    return Marker.Bitmap.isNull() ? QPixmap() : QPixmap::fromImage(Marker.Bitmap);
}

} // namespace

TQuorNavFeaturesPanel::TQuorNavFeaturesPanel(QWidget* Parent, TTimerList* Timers) : QObject(Parent)
{
    buildOverlays(Parent);
    buildUserGroup(Parent);
    // The LED exists only after buildUserGroup, so the timer list is set after both builds.
    ledFeaturePending->SetTimerList(Timers);
}

TQuorNavFeaturesPanel::~TQuorNavFeaturesPanel()
{
    // The LED may outlive the panel by a moment when both go with their parent.
    if (ledFeaturePending)
        ledFeaturePending->OnTimer = nullptr;
}

void TQuorNavFeaturesPanel::Bind(TQuorNavFeatures* Logic)
{
    // Each handler tests logic, so passing null detaches the panel safely.
    logic = Logic;
}

void TQuorNavFeaturesPanel::buildOverlays(QWidget* Parent)
{
    gbChartMark = new QGroupBox(QStringLiteral("Chart Overlays"), Parent);
    gbChartMark->setObjectName(QStringLiteral("gb_ChartMark"));
    auto* row = new QHBoxLayout(gbChartMark);

    auto* marks = new QGroupBox(QStringLiteral("Markers"), gbChartMark);
    auto* marksLayout = new QVBoxLayout(marks);
    // ShowMarkers fills only the No and Id columns; the other three stay empty.
    grMarks = grid(marks, QStringLiteral("gr_Marks"),
                   {QStringLiteral("No"), QStringLiteral("Id"), QStringLiteral("Time"), QStringLiteral("Easting"),
                    QStringLiteral("Northing")});
    marksLayout->addWidget(grMarks);
    row->addWidget(marks);

    auto* refs = new QGroupBox(QStringLiteral("Reference Chart Features"), gbChartMark);
    auto* refsLayout = new QVBoxLayout(refs);
    grFeatures = grid(refs, QStringLiteral("gr_Features"),
                      {QStringLiteral("On"), QStringLiteral("Feature"), QStringLiteral("File")});
    grFeatures->horizontalHeader()->setStretchLastSection(true);
    refsLayout->addWidget(grFeatures);
    colbFeatureLine = new QLabel(refs);
    colbFeatureLine->setObjectName(QStringLiteral("colb_FeatureLine"));
    colbFeatureLine->setMinimumSize(48, 16);
    // Without auto-fill the Window colour that ShowFeatureLineColour sets would not be painted.
    colbFeatureLine->setAutoFillBackground(true);
    colbFeatureLine->setEnabled(false);
    refsLayout->addWidget(colbFeatureLine);
    row->addWidget(refs, 1);

    // itemChanged also fires for every setItem in ShowFeatureRows; filling and the column 0 test
    // let only On box toggles through.
    connect(grFeatures, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
        if (filling || !logic || Item->column() != 0)
            return;
        logic->FeatureOnClicked(Item->row(), Item->checkState() == Qt::Checked);
        // The colour box also follows the row whose box was toggled.
        logic->FeatureSelected(Item->row());
    });
    connect(grFeatures, &QTableWidget::cellClicked, this, [this](int Row, int) {
        if (logic)
            logic->FeatureSelected(Row);
    });
}

void TQuorNavFeaturesPanel::buildUserGroup(QWidget* Parent)
{
    gbChartFeature = new QGroupBox(QStringLiteral("User Chart Features"), Parent);
    gbChartFeature->setObjectName(QStringLiteral("gb_ChartFeature"));
    auto* column = new QVBoxLayout(gbChartFeature);

    ilbMarks = new QListWidget(gbChartFeature);
    ilbMarks->setObjectName(QStringLiteral("ILB_Marks"));
    ilbMarks->setToolTip(QStringLiteral("Select A Feature Marker\nLeft Click on Chart to Tentative Place\n"
                                        "Edit Name, and <Return> if Required\nLeft Click again to Commit, or\n"
                                        "Right Click to Abandon"));
    column->addWidget(ilbMarks, 1);

    grCurrentFeatures = grid(gbChartFeature, QStringLiteral("gr_CurrentFeatures"),
                             {QStringLiteral("No"), QStringLiteral("Id"), QStringLiteral("Comment"),
                              QStringLiteral("Time"), QStringLiteral("Easting"), QStringLiteral("Northing")});
    grCurrentFeatures->setVisible(false);
    column->addWidget(grCurrentFeatures);

    auto* pendingRow = new QHBoxLayout;
    ledFeaturePending = new TALed(gbChartFeature);
    ledFeaturePending->setObjectName(QStringLiteral("led_FeaturePending"));
    // True and blink colours are both red, so the pending LED flashes red.
    ledFeaturePending->SetTrueColor(QColor(255, 0, 0));
    ledFeaturePending->SetBlinkColor(QColor(255, 0, 0));
    // The LED's timer drives BlinkTick, which changes the label only while a feature is pending.
    ledFeaturePending->OnTimer = [this](QObject*) {
        if (logic)
            logic->BlinkTick();
    };
    pendingRow->addWidget(ledFeaturePending);
    lblFeaturePending = new QLabel(gbChartFeature);
    lblFeaturePending->setObjectName(QStringLiteral("lbl_FeaturePending"));
    lblFeaturePending->setToolTip(QStringLiteral("Left Click on Chart To Accept\nRight Click to Reject"));
    pendingRow->addWidget(lblFeaturePending, 1);
    column->addLayout(pendingRow);

    auto* buttons = new QHBoxLayout;
    btClear = new QPushButton(QStringLiteral("Clear"), gbChartFeature);
    btClear->setObjectName(QStringLiteral("bt_ClearNewFeatures"));
    btClear->setToolTip(QStringLiteral("Reset Current User Feature File"));
    btSaveCopy = new QPushButton(QStringLiteral("Save Copy"), gbChartFeature);
    btSaveCopy->setObjectName(QStringLiteral("bt_SaveNewFeatures"));
    btSaveCopy->setToolTip(QStringLiteral("Copy User Feature File to Reference Directory"));
    buttons->addWidget(btClear);
    buttons->addWidget(btSaveCopy);
    column->addLayout(buttons);

    ckPlotNewFeatureDescr = new QCheckBox(QStringLiteral("Show Feature Text"), gbChartFeature);
    ckPlotNewFeatureDescr->setObjectName(QStringLiteral("ck_PlotNewFeatureDescr"));
    // Disabled until ShowUserOptions enables it together with showing user features.
    ckPlotNewFeatureDescr->setEnabled(false);
    ckShowNewFeatures = new QCheckBox(QStringLiteral("Show User Features"), gbChartFeature);
    ckShowNewFeatures->setObjectName(QStringLiteral("ck_ShowNewFeatures"));
    column->addWidget(ckPlotNewFeatureDescr);
    column->addWidget(ckShowNewFeatures);

    connect(btClear, &QPushButton::clicked, this, [this] {
        if (logic)
            logic->ClearClicked();
    });
    connect(btSaveCopy, &QPushButton::clicked, this, [this] {
        if (logic)
            logic->SaveCopyClicked();
    });
    // clicked, unlike toggled, is not emitted by setChecked, so ShowUserOptions does not call back
    // into the logic.
    connect(ckShowNewFeatures, &QCheckBox::clicked, this, [this](bool Checked) {
        if (logic)
            logic->ShowUserFeaturesClicked(Checked);
    });
    connect(ckPlotNewFeatureDescr, &QCheckBox::clicked, this, [this](bool Checked) {
        if (logic)
            logic->ShowFeatureTextClicked(Checked);
    });

    // The comment popup: one edit; Return closes it.
    pmuFeatures = new QMenu(Parent);
    pmuFeatures->setObjectName(QStringLiteral("pmuFeatures"));
    auto* holder = new QWidget(pmuFeatures);
    auto* editRow = new QHBoxLayout(holder);
    editRow->setContentsMargins(4, 2, 4, 2);
    editRow->addWidget(new QLabel(QStringLiteral("Comment"), holder));
    fmFeatureComment = new QLineEdit(holder);
    fmFeatureComment->setObjectName(QStringLiteral("fmFeatureComment"));
    editRow->addWidget(fmFeatureComment);
    // The QWidgetAction places the comment row inside the menu as its only entry.
    auto* action = new QWidgetAction(pmuFeatures);
    action->setDefaultWidget(holder);
    pmuFeatures->addAction(action);
    // textEdited, unlike textChanged, ignores the setText in PopupComment, so opening the popup
    // does not rename the point.
    connect(fmFeatureComment, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (logic)
            logic->CommentChanged(Text);
    });
    connect(fmFeatureComment, &QLineEdit::returnPressed, pmuFeatures, &QMenu::close);
}

void TQuorNavFeaturesPanel::SetCurrentFeaturesHeadingColour(const QColor& Colour)
{
    // An invalid colour is ignored and the previous heading colour stays.
    if (!Colour.isValid())
        return;
    headingColour = Colour;
    // A style sheet with a border of its own: styles paint header sections from their own
    // gradients otherwise, only tinted by the colour.
    grCurrentFeatures->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: none; border-right: 1px solid %2; }")
            .arg(Colour.name(), Colour.darker(130).name()));
}

// --- the view

void TQuorNavFeaturesPanel::ShowFeatureRows(const std::vector<TFeatureRow>& Rows)
{
    // Set before the grid is cleared and refilled, and reset only after every item is placed.
    filling = true;
    // clearContents keeps the header labels and deletes only the cell items.
    grFeatures->clearContents();
    grFeatures->setRowCount(int(Rows.size()));
    for (int r = 0; r < int(Rows.size()); ++r) {
        const TFeatureRow& row = Rows[size_t(r)];
        auto* on = new QTableWidgetItem;
        // Only the On cell is checkable; the other two come from textItem.
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        on->setCheckState(row.On ? Qt::Checked : Qt::Unchecked);
        grFeatures->setItem(r, 0, on);
        grFeatures->setItem(r, 1, textItem(row.Feature));
        grFeatures->setItem(r, 2, textItem(row.File));
    }
    filling = false;
}

void TQuorNavFeaturesPanel::ShowFeatureLineColour(TColor Colour, bool Enabled)
{
    QPalette p = colbFeatureLine->palette();
    // NavColours::ToRgb converts the TColor into the RGB value that QColor takes.
    p.setColor(QPalette::Window, QColor::fromRgb(NavColours::ToRgb(Colour)));
    colbFeatureLine->setPalette(p);
    colbFeatureLine->setEnabled(Enabled);
}

void TQuorNavFeaturesPanel::ShowMarkers(const std::vector<TChartMarkRec>& Markers)
{
    ilbMarks->clear();
    grMarks->clearContents();
    grMarks->setRowCount(int(Markers.size()));
    for (int i = 0; i < int(Markers.size()); ++i) {
        const TChartMarkRec& m = Markers[size_t(i)];
        const QPixmap picture = markerPixmap(m);
        // The list and the grid use the same index per marker, so SelectedMarker indexes Markers
        // directly in startFeature.
        ilbMarks->addItem(new QListWidgetItem(QIcon(picture), m.Name));
        grMarks->setItem(i, 0, textItem(QString::number(i + 1)));
        auto* id = textItem(QString());
        if (!picture.isNull())
            id->setData(Qt::DecorationRole, picture);
        grMarks->setItem(i, 1, id);
    }
    if (!Markers.empty())
        ilbMarks->setCurrentRow(0);
}

int TQuorNavFeaturesPanel::SelectedMarker() const
{
    return ilbMarks->currentRow();
}

void TQuorNavFeaturesPanel::ShowUserGroup(bool Visible)
{
    gbChartFeature->setVisible(Visible);
}

void TQuorNavFeaturesPanel::ShowPending(bool Blinking, const QString& Label)
{
    // The value and blinking are set together, so the LED is off and steady when nothing is
    // pending.
    ledFeaturePending->SetValue(Blinking);
    ledFeaturePending->SetBlinking(Blinking);
    lblFeaturePending->setText(Label);
}

void TQuorNavFeaturesPanel::ShowPendingRed(bool Red)
{
    QPalette p = lblFeaturePending->palette();
    // Outside the red phase the label takes the group's own text colour again.
    p.setColor(QPalette::WindowText, Red ? QColor(255, 0, 0) : gbChartFeature->palette().color(QPalette::WindowText));
    lblFeaturePending->setPalette(p);
}

void TQuorNavFeaturesPanel::PopupComment(const QString& Text, QPoint At)
{
    fmFeatureComment->setText(Text);
    // popup does not block; focus and selectAll follow it so typing replaces the proposed name.
    pmuFeatures->popup(At);
    fmFeatureComment->setFocus();
    fmFeatureComment->selectAll();
}

void TQuorNavFeaturesPanel::ShowUserOptions(bool ShowFeatures, bool ShowText, bool TextEnabled)
{
    ckShowNewFeatures->setChecked(ShowFeatures);
    ckPlotNewFeatureDescr->setChecked(ShowText);
    // Enabled separately from checked, so the text box keeps its state while it is greyed out.
    ckPlotNewFeatureDescr->setEnabled(TextEnabled);
}
