/*
 * Builds the Nav Setup popup as a thin view over a TQuorNavJobSetup logic object. Each operator
 * action is forwarded to one of the logic's methods. The logic answers by passing a complete
 * TScreen to ShowScreen, which copies it onto every control. The logic must exist before the pages
 * are made, because makeGrid hands the logic's grid bindings to each grid's cell delegate. The
 * showing flag marks ShowScreen's own updates, so signals that also fire on programmatic changes
 * are not sent back as operator edits. Closing the window, by the operator or through CloseSetup,
 * calls the logic's FormClose before the base class's close handling.
 */
#include "positioning/job_setup/popup_quor_nav_setup.h"

#include "positioning/job_setup/job_setup_items.h"
#include "positioning/job_setup/job_setup_rules.h"
#include "positioning/job_setup/nav_grid_binding.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace JobSetup;

// A paint box showing the vessel as the logic lays it out.
class TVesselBox : public QWidget
{
public:
    // The minimum size keeps the box from collapsing in its layout. The fill colour is painted
    // even when nothing else is drawn.
    TVesselBox(QWidget* Parent, const QColor& Fill) : QWidget(Parent), fill(Fill) { setMinimumSize(160, 220); }
    // Keeps its own copy of the drawing and schedules a repaint. The shapes are recomputed from
    // that copy on every paint, so they follow the widget's current size.
    void SetDrawing(const TVesselDrawing& D)
    {
        drawing = D;
        update();
    }

protected:
    // Paints in stages. It stops after the background when Show is off, and after the background
    // again when VesselShapes reports nothing drawn. It stops after the red hull and centre circle
    // when there are no marks. The painter has no brush for the hull, so only its outline shows,
    // while the GPS and transducer marks are filled dots with labels above them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fill);
        if (!drawing.Show)
            return;
        const TVesselShapes s = VesselShapes(width(), height(), drawing);
        if (!s.Drawn)
            return;
        p.setPen(Qt::red);
        p.drawPolygon(s.Hull.data(), int(s.Hull.size()));
        p.drawEllipse(s.Centre, s.CentreRadius, s.CentreRadius);
        if (!s.Marks)
            return;
        p.setPen(Qt::blue);
        p.setBrush(Qt::blue);
        p.drawEllipse(s.Gps, s.MarkRadius, s.MarkRadius);
        p.drawText(s.GpsText, QStringLiteral("Gps"));
        p.setPen(Qt::red);
        p.setBrush(Qt::red);
        p.drawEllipse(s.Aco, s.MarkRadius, s.MarkRadius);
        p.drawText(s.AcoText, QStringLiteral("Aco"));
    }

private:
    QColor fill;
    TVesselDrawing drawing;
};

namespace {

// Each bound grid's cells edit through a line with the column's mask; the text left in it goes
// to the logic, which formats it again or empties the cell.
class TGridCellDelegate : public QStyledItemDelegate
{
public:
    using TMask = std::function<QString(int Row, int Col)>;
    using TEdited = std::function<void(int Row, int Col, const QString& Text)>;
    using TInvalid = std::function<void(int Row, int Col)>;
    // The three callbacks are the delegate's only link to the form, so it holds no grid or binding
    // itself. makeGrid ties each callback to one grid index.
    TGridCellDelegate(QObject* Parent, TMask Mask, TEdited Edited, TInvalid Invalid)
        : QStyledItemDelegate(Parent), mask(std::move(Mask)), edited(std::move(Edited)), invalid(std::move(Invalid))
    {
    }
    // Model rows and columns count from 0 but the masks count from 1, hence the +1. A cell with a
    // mask gets a case-insensitive validator that refuses keystrokes which cannot lead to a match.
    // A cell without a mask edits freely.
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const override
    {
        auto* e = new QLineEdit(Parent);
        const QString m = mask(Index.row() + 1, Index.column() + 1);
        if (!m.isEmpty())
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(m, QRegularExpression::CaseInsensitiveOption), e));
        return e;
    }
    // Never writes to the model itself. Text that fits the whole mask goes to Edited and anything
    // else to Invalid; the grid's cells only change when the logic shows its screen again.
    // Intermediate text the validator let through, such as a lone "-" in a signed column, fails
    // FitsGridMask here and is reported as invalid.
    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const override
    {
        auto* e = qobject_cast<QLineEdit*>(Editor);
        if (!e)
            return;
        const int row = Index.row() + 1, col = Index.column() + 1;
        if (FitsGridMask(mask(row, col), e->text()))
            edited(row, col, e->text());
        else
            invalid(row, col);
    }

private:
    TMask mask;
    TEdited edited;
    TInvalid invalid;
};

// These small builders only create a widget under its parent and set its object name. Layout and
// connections are done by their callers.
QComboBox* combo(QWidget* Parent, const QString& Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Name);
    c->addItems(Items);
    return c;
}

QPushButton* button(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(Name);
    return b;
}

QGroupBox* group(QWidget* Parent, const QString& Name, const QString& Title)
{
    auto* g = new QGroupBox(Title, Parent);
    g->setObjectName(Name);
    return g;
}

// Steps of 0.1 degrees; a page step is 10 degrees.
class TAngleEdit : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // A page step arrives as 10 steps and is multiplied by 10 again. With the 0.1 single step,
    // PageUp therefore moves 100 x 0.1 = 10 degrees. Any other count, such as an arrow key's 1,
    // passes through unchanged.
    void stepBy(int Steps) override { QDoubleSpinBox::stepBy(std::abs(Steps) == 10 ? Steps * 10 : Steps); }
};

QDoubleSpinBox* angleEdit(QWidget* Parent, const QString& Name)
{
    auto* s = new TAngleEdit(Parent);
    s->setObjectName(Name);
    // Corrections are limited to -50..50 degrees with two decimals shown. The spin box clamps any
    // value set outside that range.
    s->setRange(-50, 50);
    s->setDecimals(2);
    s->setSingleStep(0.1);
    return s;
}

void setIndex(QComboBox* Box, int Index)
{
    // An index outside the box's items becomes -1, which leaves the box with no current item
    // instead of keeping the previous one.
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
}

void setItems(QComboBox* Box, const QStringList& Items, int Index)
{
    QStringList now;
    for (int i = 0; i < Box->count(); ++i)
        now << Box->itemText(i);
    // The items are replaced only when they differ from what the box already holds. A repeated
    // screen with the same list leaves the box untouched apart from its index.
    if (now != Items) {
        Box->clear();
        Box->addItems(Items);
    }
    setIndex(Box, Index);
}

void setList(QListWidget* List, const QStringList& Items, const std::vector<int>* Selection = nullptr)
{
    QStringList now;
    for (int i = 0; i < List->count(); ++i)
        now << List->item(i)->text();
    if (now != Items) {
        List->clear();
        List->addItems(Items);
    }
    // A null Selection leaves the list's selection as it is. Otherwise each row is selected
    // exactly when its index appears in the vector, so duplicate or out-of-range numbers change
    // nothing further.
    if (!Selection)
        return;
    for (int i = 0; i < List->count(); ++i)
        List->item(i)->setSelected(std::find(Selection->begin(), Selection->end(), i) != Selection->end());
}

// Returns the selected rows in ascending order, whatever order the operator picked them in.
std::vector<int> selectedRows(QListWidget* List)
{
    std::vector<int> rows;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void setCell(QTableWidget* Grid, int Row, int Col, const QString& Text, bool Editable)
{
    // Creates the item on first use, since a fresh QTableWidget has none. Only the editable flag
    // is set or cleared; the item's other flags are kept.
    QTableWidgetItem* it = Grid->item(Row, Col);
    if (!it) {
        it = new QTableWidgetItem;
        Grid->setItem(Row, Col, it);
    }
    it->setText(Text);
    it->setFlags(Editable ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
}

} // namespace

TfrmPopupQuorNavSetup::TfrmPopupQuorNavSetup(QWidget* Owner, TQuorNavJobSetupHost& Host)
    : TfrmPopup(Owner, nullptr)
{
    setObjectName(QStringLiteral("frmPopupQuorNavSetup"));
    setWindowTitle(QStringLiteral("Nav Setup"));
    // The logic is created before any page because makeGrid passes logic.get() to each grid's
    // delegate. If the pages were made first, that pointer would be null.
    logic = std::make_unique<TQuorNavJobSetup>(Host, *this);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Job Folder"), this), 0, 0);
    lbl_JobPath = new QLabel(QStringLiteral("Select A Job Folder"), this);
    lbl_JobPath->setObjectName(QStringLiteral("lbl_JobPath"));
    top->addWidget(lbl_JobPath, 0, 1);
    bt_Browse = button(this, QStringLiteral("bt_Browse"), QStringLiteral("Browse"));
    top->addWidget(bt_Browse, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Job Name"), this), 1, 0);
    cb_Jobs = combo(this, QStringLiteral("cb_Jobs"), {});
    cb_Jobs->setToolTip(QStringLiteral("Enter New Job Name"));
    // The job box, New button, pages and save buttons start disabled. ShowScreen enables them from
    // the logic's screen.
    cb_Jobs->setEnabled(false);
    top->addWidget(cb_Jobs, 1, 1);
    btNew = button(this, QStringLiteral("btNew"), QStringLiteral("New Job"));
    btNew->setEnabled(false);
    top->addWidget(btNew, 1, 2);

    gb_NewJob = group(this, QStringLiteral("gb_NewJob"), QStringLiteral("Create New Job Name"));
    auto* nl = new QHBoxLayout(gb_NewJob);
    ed_NewJobName = new QLineEdit(QStringLiteral("New"), gb_NewJob);
    ed_NewJobName->setObjectName(QStringLiteral("ed_NewJobName"));
    bt_NewJobOk = button(gb_NewJob, QStringLiteral("bt_NewJobOk"), QStringLiteral("Ok"));
    bt_NewJobQuit = button(gb_NewJob, QStringLiteral("bt_NewJobQuit"), QStringLiteral("Quit"));
    nl->addWidget(ed_NewJobName);
    nl->addWidget(bt_NewJobOk);
    nl->addWidget(bt_NewJobQuit);
    // The new-name group stays hidden until a screen sets NewJobShown.
    gb_NewJob->hide();
    outer->addWidget(gb_NewJob);

    pgMain = new QTabWidget(this);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    // Tabs are added in TPage order, because ShowScreen uses the TPage values as tab indexes for
    // both visibility and the active page.
    pgMain->addTab(makeJobPage(), QStringLiteral("Job Setup"));
    pgMain->addTab(makeFixedPage(), QStringLiteral("Fixed Platform"));
    pgMain->addTab(makeMobilePage(), QStringLiteral("Mobile Platform"));
    pgMain->addTab(makeVehiclePage(), QStringLiteral("Vehicle"));
    pgMain->addTab(makeUSBLPage(), QStringLiteral("PellixNav USBL"));
    pgMain->addTab(makeChartPage(), QStringLiteral("Chart Setup"));
    // All pages stay disabled until a screen sets PagesEnabled.
    pgMain->setEnabled(false);
    outer->addWidget(pgMain, 1);

    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    auto* del = button(this, QStringLiteral("bt_Delete"), QStringLiteral("Delete"));
    auto* copy = button(this, QStringLiteral("bt_CreateCopy"), QStringLiteral("Create Copy"));
    // Delete and Create Copy are created hidden and are neither stored nor connected, so nothing
    // in this form shows or handles them.
    del->hide();
    copy->hide();
    bottom->addWidget(del);
    bottom->addWidget(copy);
    bottom->addStretch();
    bt_Cancel = button(this, QStringLiteral("bt_Cancel"), QStringLiteral("Quit"));
    btSave = button(this, QStringLiteral("btSave"), QStringLiteral("Save"));
    bt_Ok = button(this, QStringLiteral("bt_Ok"), QStringLiteral("Save Exit"));
    btSave->setEnabled(false);
    bt_Ok->setEnabled(false);
    bottom->addWidget(bt_Cancel);
    bottom->addWidget(btSave);
    bottom->addWidget(bt_Ok);

    // The signals are wired before FormCreate runs, so any screen it shows already has its guarded
    // connections. Ready is set only after FormCreate returns.
    connectControls();
    logic->FormCreate();
    Ready = true;
}

TfrmPopupQuorNavSetup::~TfrmPopupQuorNavSetup() = default;

TfrmPopupQuorNavSetup* TfrmPopupQuorNavSetup::Open(TQuorNavJobSetupHost& Host, QWidget* Owner, QPoint* Posn,
                                                   QPointer<TfrmPopupQuorNavSetup>& Form)
{
    // Form is set before Loaded and show run, so the caller's handle is valid during them; being a
    // QPointer, it becomes null once the form is destroyed. A null Posn passes a default QPoint to
    // PlaceAt, and PosnRef keeps the pointer itself.
    auto* f = new TfrmPopupQuorNavSetup(Owner, Host);
    Form = f;
    f->Loaded();
    PlaceAt(f, Posn ? *Posn : QPoint());
    f->PosnRef = Posn;
    f->show();
    return f;
}

TPopupSlot::TOpener TfrmPopupQuorNavSetup::Opener(TQuorNavJobSetupHost& Host)
{
    // Host is captured by reference, so it must outlive the returned opener. The form is opened
    // through Open, and its pointer is handed back through the base-class QPointer.
    return [&Host](QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form) {
        QPointer<TfrmPopupQuorNavSetup> f;
        Open(Host, Owner, Posn, f);
        Form = f.data();
    };
}

QTableWidget* TfrmPopupQuorNavSetup::makeGrid(int Index, QWidget* Parent, const QStringList& Headings, int Rows)
{
    // Registers the grid under Index in Grids and as its "Tag" property. It then gives the grid a
    // delegate whose callbacks carry that index into the logic: the mask is read from the logic's
    // GridRecs, typed text goes to CellEdited and a rejected edit to CellInvalid. The raw logic
    // pointer is captured; the logic lives in a unique_ptr member for the form's lifetime, and the
    // delegate is parented to the grid.
    auto* g = new QTableWidget(Rows, int(Headings.size()), Parent);
    g->setHorizontalHeaderLabels(Headings);
    g->verticalHeader()->hide();
    g->setProperty("Tag", Index);
    Grids[size_t(Index)] = g;
    TQuorNavJobSetup* l = logic.get();
    g->setItemDelegate(new TGridCellDelegate(
        g, [l, Index](int Row, int Col) { return GridCellMask(l->GridRecs, Index, Row, Col); },
        [l, Index](int Row, int Col, const QString& Text) { l->CellEdited(Index, Row, Col, Text); },
        [l, Index](int Row, int Col) { l->CellInvalid(Index, Row, Col); }));
    return g;
}

QWidget* TfrmPopupQuorNavSetup::makeJobPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsJob"));
    auto* l = new QGridLayout(page);

    auto* compass = group(page, QStringLiteral("gb_Compass"), QStringLiteral("Magnetic Compass Corrections"));
    auto* cl = new QGridLayout(compass);
    cb_NorthSelect = combo(compass, QStringLiteral("cb_NorthSelect"), NorthSelectItems());
    cl->addWidget(cb_NorthSelect, 0, 0, 1, 3);
    // Builds one row of caption, spin box and side label. The new edit and label are returned
    // through references into the form's members.
    auto angleRow = [&](int row, const QString& caption, const QString& hint, const QString& name, QDoubleSpinBox*& edit,
                        QLabel*& label) {
        auto* c = new QLabel(caption, compass);
        c->setToolTip(hint);
        edit = angleEdit(compass, name);
        label = new QLabel(compass);
        cl->addWidget(c, row, 0);
        cl->addWidget(edit, row, 1);
        cl->addWidget(label, row, 2);
    };
    angleRow(1, QStringLiteral("Magnetic Variation (Declination)"),
             QStringLiteral("The angle from true north to magnetic north"), QStringLiteral("se_Variation"), se_Variation,
             lbl_Variation);
    angleRow(2, QStringLiteral("True North to Grid North Angle"),
             QStringLiteral("The angle from true north to the grid's north"), QStringLiteral("se_GridAngle"),
             se_GridAngle, lbl_GridAngle);
    angleRow(3, QStringLiteral("Magnetic To Grid Correction"),
             QStringLiteral("The sum of the two: magnetic north to grid north"), QStringLiteral("se_MagToGrid"),
             se_MagToGrid, lbl_MagToGrid);
    // The magnetic-to-grid edit is display only. It is never enabled here or in ShowScreen, which
    // sets only its value and label.
    se_MagToGrid->setEnabled(false);
    l->addWidget(compass, 0, 0);

    gb_Platform = group(page, QStringLiteral("gb_Platform"), QStringLiteral("Platform"));
    auto* pl = new QVBoxLayout(gb_Platform);
    cbPlatform = combo(gb_Platform, QStringLiteral("cbPlatform"), PlatformItems());
    ck_HaveGPS = new QCheckBox(QStringLiteral("Have GPS"), gb_Platform);
    ck_HaveGPS->setObjectName(QStringLiteral("ck_HaveGPS"));
    cb_PlatformCompass = combo(gb_Platform, QStringLiteral("cb_PlatformCompass"), PlatformCompassItems());
    pl->addWidget(cbPlatform);
    pl->addWidget(ck_HaveGPS);
    pl->addWidget(cb_PlatformCompass);
    // The GPS group sits inside the platform group. ShowScreen shows or hides it together with the
    // compass box and the conversion group, using GPSShown.
    gb_GPS = group(gb_Platform, QStringLiteral("gb_GPS"), QStringLiteral("GPS"));
    auto* gl = new QGridLayout(gb_GPS);
    const QStringList gpsCaptions{QStringLiteral("Lat/Lon Display:"), QStringLiteral("Cog/Sog Display:"),
                                  QStringLiteral("Heading Display:"), QStringLiteral("Set System Time:")};
    const QStringList gpsNames{QStringLiteral("cbLatLon"), QStringLiteral("cbCogSog"), QStringLiteral("cbHeading"),
                               QStringLiteral("cbSetTime")};
    const std::array<QStringList, 4> gpsItems{LatLonItems(), CogSogItems(), HeadingItems(), SetTimeItems()};
    // The four boxes are stored in cbGPS in this order. connectControls passes the same position
    // as the first argument of GPSMessageChanged.
    for (int i = 0; i < 4; ++i) {
        gl->addWidget(new QLabel(gpsCaptions[i], gb_GPS), i, 0);
        cbGPS[size_t(i)] = combo(gb_GPS, gpsNames[i], gpsItems[size_t(i)]);
        gl->addWidget(cbGPS[size_t(i)], i, 1);
    }
    pl->addWidget(gb_GPS);
    l->addWidget(gb_Platform, 0, 1, 2, 1);

    gb_Geoid = group(page, QStringLiteral("gb_Geoid"), QStringLiteral("Coordinate Conversion"));
    auto* ol = new QVBoxLayout(gb_Geoid);
    ck_LLtoEN = new QCheckBox(QStringLiteral("Lat/Lon to E/N "), gb_Geoid);
    ck_LLtoEN->setObjectName(QStringLiteral("ck_LLtoEN"));
    radUTM = new QRadioButton(QStringLiteral("UTM"), gb_Geoid);
    radUTM->setObjectName(QStringLiteral("radUTM"));
    radOSGB = new QRadioButton(QStringLiteral("OSGB (from ETRS89/WGS84)"), gb_Geoid);
    radOSGB->setObjectName(QStringLiteral("radOSGB"));
    ol->addWidget(ck_LLtoEN);
    ol->addWidget(radUTM);
    ol->addWidget(radOSGB);
    gb_UTM = group(gb_Geoid, QStringLiteral("gb_UTM"), QStringLiteral("UTM Conversion"));
    auto* ul = new QGridLayout(gb_UTM);
    ul->addWidget(new QLabel(QStringLiteral("Ellipsoid:"), gb_UTM), 0, 0);
    cbEllipsoid = combo(gb_UTM, QStringLiteral("cbEllipsoid"), EllipsoidItems());
    ul->addWidget(cbEllipsoid, 0, 1);
    ul->addWidget(new QLabel(QStringLiteral("Area:"), gb_UTM), 1, 0);
    stEllipsoidAreas = new QLabel(gb_UTM);
    stEllipsoidAreas->setObjectName(QStringLiteral("stEllipsoidAreas"));
    stEllipsoidAreas->setWordWrap(true);
    ul->addWidget(stEllipsoidAreas, 1, 1);
    // The national grid's group stands where the UTM group is; one of them shows.
    gbOSGB = group(gb_Geoid, QStringLiteral("gbOSGB"), QStringLiteral(" OSGB36 Conversion "));
    auto* bl = new QGridLayout(gbOSGB);
    bl->addWidget(new QLabel(QStringLiteral("Vert Datum"), gbOSGB), 0, 0);
    cbVertDatum = combo(gbOSGB, QStringLiteral("cbVertDatum"), VertDatumItems());
    bl->addWidget(cbVertDatum, 0, 1);
    auto* ostn = new QLabel(QStringLiteral("OSTN02 Transform (\"Grid InQuest\")"), gbOSGB);
    ostn->setStyleSheet(QStringLiteral("color: red"));
    bl->addWidget(ostn, 1, 0, 1, 2);
    // Both conversion groups go into the same layout. ShowScreen sets their visibility separately
    // from UTMShown and OSGBShown.
    ol->addWidget(gb_UTM);
    ol->addWidget(gbOSGB);
    l->addWidget(gb_Geoid, 1, 0);

    auto* aco = group(page, QStringLiteral("gb_AcoNav"), QStringLiteral("Acoustic Navigation"));
    auto* al = new QVBoxLayout(aco);
    cb_Quor100System = combo(aco, QStringLiteral("cb_Quor100System"), AcoSystemItems());
    ck_HaveMobile = new QCheckBox(QStringLiteral("Have Mobile"), aco);
    ck_HaveMobile->setObjectName(QStringLiteral("ck_HaveMobile"));
    ck_HaveXpdrNet = new QCheckBox(QStringLiteral("Have Transponder Net"), aco);
    ck_HaveXpdrNet->setObjectName(QStringLiteral("ck_HaveXpdrNet"));
    // These two checks are hidden from the start. ShowScreen changes only their checked and
    // enabled states, never their visibility.
    ck_HaveMobile->hide();
    ck_HaveXpdrNet->hide();
    al->addWidget(cb_Quor100System);
    al->addWidget(ck_HaveMobile);
    al->addWidget(ck_HaveXpdrNet);
    l->addWidget(aco, 2, 0);

    auto* veh = group(page, QStringLiteral("gb_Vehicle"), QStringLiteral("Vehicle"));
    auto* vl = new QVBoxLayout(veh);
    cbMobile = combo(veh, QStringLiteral("cbMobile"), VehicleItems());
    vl->addWidget(cbMobile);
    l->addWidget(veh, 2, 1);
    return page;
}

QWidget* TfrmPopupQuorNavSetup::makeFixedPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ts_FixedPlatform"));
    auto* l = new QVBoxLayout(page);
    auto* ll = group(page, QStringLiteral("gb_DatumLL"), QStringLiteral("Position - Latitude Longitude"));
    auto* lll = new QVBoxLayout(ll);
    // Two rows with degrees, minutes and hemisphere in columns 2 to 4, the columns the lat/lon
    // masks cover.
    lll->addWidget(makeGrid(grDatumLL, ll, {QString(), QStringLiteral("Degs"), QStringLiteral("Minutes"), QString()}, 2));
    Grids[grDatumLL]->setObjectName(QStringLiteral("gr_DatumLL"));
    l->addWidget(ll);
    auto* gp = group(page, QStringLiteral("gb_DatumGrid"), QStringLiteral("Grid Position"));
    auto* gpl = new QVBoxLayout(gp);
    // One row of five columns: the name, X, Y, Z and the zone in column 5, which is the column a
    // position binding with a datum masks.
    gpl->addWidget(makeGrid(grDatumGrid, gp,
                            {QStringLiteral("Datum"), QStringLiteral("X Coord"), QStringLiteral("Y Coord"),
                             QStringLiteral("Z Coord"), QStringLiteral("Zone")},
                            1));
    Grids[grDatumGrid]->setObjectName(QStringLiteral("gr_DatumGrid"));
    Grids[grDatumGrid]->setToolTip(QStringLiteral("If Entering A Grid Datum, First input\n"
                                                  "an estimated Latitude and Longitude\n"
                                                  "To Initialise a UTM Grid Zone"));
    l->addWidget(gp);
    l->addStretch();
    return page;
}

namespace {
const QStringList xyz{QString(), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
const QStringList rpy{QString(), QStringLiteral("Roll"), QStringLiteral("Pitch"), QStringLiteral("Yaw")};
} // namespace

QWidget* TfrmPopupQuorNavSetup::makeMobilePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ts_MobilePlatform"));
    auto* l = new QHBoxLayout(page);
    pb_Mobile = new TVesselBox(page, QColor(0xff, 0xfb, 0xf0));
    pb_Mobile->setObjectName(QStringLiteral("pb_Mobile"));
    l->addWidget(pb_Mobile, 1);
    auto* right = new QVBoxLayout;
    l->addLayout(right);

    auto* vp = group(page, QStringLiteral("gb_Vessel"), QStringLiteral("Vessel Parameters"));
    auto* vl = new QGridLayout(vp);
    vl->addWidget(new QLabel(QStringLiteral("Name"), vp), 0, 0);
    ed_VesselName = new QLineEdit(vp);
    ed_VesselName->setObjectName(QStringLiteral("ed_VesselName"));
    vl->addWidget(ed_VesselName, 0, 1);
    gr_Vessel = new QTableWidget(4, 2, vp);
    gr_Vessel->setObjectName(QStringLiteral("gr_Vessel"));
    gr_Vessel->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Dimension")});
    gr_Vessel->verticalHeader()->hide();
    // The parameter captions in column 0 are read-only. ShowScreen fills column 1, also read-only.
    const QStringList rows{QStringLiteral("Length"), QStringLiteral("Beam"), QStringLiteral("Draught"),
                           QStringLiteral("Bow Angle")};
    for (int r = 0; r < 4; ++r)
        setCell(gr_Vessel, r, 0, rows[r], false);
    vl->addWidget(gr_Vessel, 1, 0, 1, 2);
    // Starting positions, used until the first screen moves the bars.
    const std::array<int, 4> design{100, 10, 1, 30};
    for (int i = 0; i < 4; ++i) {
        auto* sb = new QScrollBar(Qt::Horizontal, vp);
        sb->setObjectName(QStringLiteral("sb_Vessel%1").arg(i));
        // The range is set before the value. A new scroll bar's default range would otherwise
        // clamp the length's starting 100 down to 99.
        sb->setRange(VesselBarRanges[size_t(i)].Min, VesselBarRanges[size_t(i)].Max);
        sb->setValue(design[size_t(i)]);
        // The Tag is the same 0..3 that VesselBarRanges and SetVesselBar use, in the order length,
        // beam, draught, bow.
        sb->setProperty("Tag", i);
        sb_Vessel[size_t(i)] = sb;
        vl->addWidget(sb, 2 + i, 0, 1, 2);
    }
    right->addWidget(vp);

    gb_ShipsAtt = group(page, QStringLiteral("gb_ShipsAtt"), QStringLiteral("Ships Attitude Sensor Installation"));
    auto* sl = new QVBoxLayout(gb_ShipsAtt);
    // Attitude position and angle grids are separate one-row tables, each registered under its own
    // grid index.
    sl->addWidget(makeGrid(grShipsAttPos, gb_ShipsAtt, xyz, 1));
    Grids[grShipsAttPos]->setObjectName(QStringLiteral("gr_ShipsAttPos"));
    sl->addWidget(makeGrid(grShipsAttAng, gb_ShipsAtt, rpy, 1));
    Grids[grShipsAttAng]->setObjectName(QStringLiteral("gr_ShipsAttAng"));
    right->addWidget(gb_ShipsAtt);

    auto* ga = group(page, QStringLiteral("gb_GPSAnt"), QStringLiteral("GPS Antenna Offset"));
    auto* gal = new QVBoxLayout(ga);
    gal->addWidget(makeGrid(grGPSAntOfs, ga, xyz, 1));
    Grids[grGPSAntOfs]->setObjectName(QStringLiteral("gr_GPSAntOfs"));
    right->addWidget(ga);
    return page;
}

QWidget* TfrmPopupQuorNavSetup::makeVehiclePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsVehicle"));
    auto* l = new QVBoxLayout(page);
    auto* g = group(page, QStringLiteral("gb_VehicleOffsets"), QStringLiteral("Vehicle Equipment Installation Offsets"));
    auto* gl = new QVBoxLayout(g);
    cb_VehicleCompass = combo(g, QStringLiteral("cb_VehicleCompass"), VehicleCompassItems());
    lbl_VehicleTracking = new QLabel(g);
    lbl_VehicleTracking->setObjectName(QStringLiteral("lbl_VehicleTracking"));
    gl->addWidget(cb_VehicleCompass);
    gl->addWidget(lbl_VehicleTracking);
    gl->addWidget(makeGrid(grSubXpdrPos, g, xyz, 1));
    Grids[grSubXpdrPos]->setObjectName(QStringLiteral("gr_SubXpdrPos"));
    gl->addWidget(makeGrid(grSubXpdrAtt, g, rpy, 1));
    Grids[grSubXpdrAtt]->setObjectName(QStringLiteral("gr_SubXpdrAtt"));
    l->addWidget(g);
    l->addStretch();
    return page;
}

QWidget* TfrmPopupQuorNavSetup::makeUSBLPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAcoUSBL"));
    auto* l = new QHBoxLayout(page);
    pb_AcoSBL = new TVesselBox(page, QColor(Qt::white));
    pb_AcoSBL->setObjectName(QStringLiteral("pb_AcoSBL"));
    l->addWidget(pb_AcoSBL, 1);
    auto* right = new QVBoxLayout;
    l->addLayout(right);
    auto* x = group(page, QStringLiteral("gb_AcoXdcr"), QStringLiteral("USBL Transducer Installed Offsets From Datum"));
    auto* xl = new QVBoxLayout(x);
    xl->addWidget(makeGrid(grAcoXdcrPos, x, xyz, 1));
    Grids[grAcoXdcrPos]->setObjectName(QStringLiteral("gr_AcoXdcrPos"));
    xl->addWidget(makeGrid(grAcoXdcrAtt, x, rpy, 1));
    Grids[grAcoXdcrAtt]->setObjectName(QStringLiteral("gr_AcoXdcrAtt"));
    right->addWidget(x);
    cb_Depth = combo(page, QStringLiteral("cb_Depth"), DepthItems());
    right->addWidget(cb_Depth);
    auto* s = group(page, QStringLiteral("gb_AttSensor"), QStringLiteral("Attitude Sensor"));
    auto* sl = new QVBoxLayout(s);
    cb_AcoAttSensor = combo(s, QStringLiteral("cb_AcoAttSensor"), AcoAttSensorItems());
    sl->addWidget(cb_AcoAttSensor);
    sl->addWidget(makeGrid(grAcoAttSens, s, rpy, 1));
    Grids[grAcoAttSens]->setObjectName(QStringLiteral("gr_AcoAttSens"));
    right->addWidget(s);
    gb_Quor100Settings = group(page, QStringLiteral("gb_Quor100Settings"), QStringLiteral("PellixNav100 System Settings"));
    auto* ql = new QGridLayout(gb_Quor100Settings);
    ql->addWidget(new QLabel(QStringLiteral("Quor100 Operating Band"), gb_Quor100Settings), 0, 0);
    cb_Quor100FreqBand = combo(gb_Quor100Settings, QStringLiteral("cb_Quor100FreqBand"), FreqBandItems());
    ql->addWidget(cb_Quor100FreqBand, 0, 1);
    ql->addWidget(new QLabel(QStringLiteral("Quor100 Addressing Mode"), gb_Quor100Settings), 1, 0);
    cb_Quor100IDBits = combo(gb_Quor100Settings, QStringLiteral("cb_Quor100IDBits"), IDBitsItems());
    ql->addWidget(cb_Quor100IDBits, 1, 1);
    // The band and addressing group starts hidden and disabled. ShowScreen enables its two boxes
    // but never shows the group itself.
    gb_Quor100Settings->hide();
    gb_Quor100Settings->setEnabled(false);
    right->addWidget(gb_Quor100Settings);
    right->addStretch();
    return page;
}

QWidget* TfrmPopupQuorNavSetup::makeChartPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsChartSetup"));
    auto* l = new QHBoxLayout(page);
    auto* av = group(page, QStringLiteral("gb_AvailableCharts"), QStringLiteral("Available Charts"));
    auto* al = new QVBoxLayout(av);
    al->addWidget(new QLabel(QStringLiteral("Chart Path"), av));
    lbl_ChartPath = new QLabel(QStringLiteral("Select a Path To Load Reference Charts From"), av);
    lbl_ChartPath->setObjectName(QStringLiteral("lbl_ChartPath"));
    al->addWidget(lbl_ChartPath);
    bt_ChartFile = button(av, QStringLiteral("bt_ChartFile"), QStringLiteral("Browse"));
    al->addWidget(bt_ChartFile);
    al->addWidget(new QLabel(QStringLiteral("Available Charts"), av));
    lb_Charts = new QListWidget(av);
    lb_Charts->setObjectName(QStringLiteral("lb_Charts"));
    // Both chart lists allow extended selection. The whole selection goes to the logic as a vector
    // and comes back in the screen.
    lb_Charts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    al->addWidget(lb_Charts);
    al->addWidget(new QLabel(QStringLiteral("Chart Information"), av));
    lb_ChartInfo = new QListWidget(av);
    lb_ChartInfo->setObjectName(QStringLiteral("lb_ChartInfo"));
    al->addWidget(lb_ChartInfo);
    bt_RegisterAdd = button(av, QStringLiteral("bt_RegisterAdd"), QStringLiteral("Add to Chart Registry ---->"));
    bt_RegisterAdd->setEnabled(false);
    al->addWidget(bt_RegisterAdd);
    cb_RefSelected = combo(av, QStringLiteral("cb_RefSelected"), {});
    // This box is never shown, yet ShowScreen still fills it from RefCharts and RefCurrent.
    cb_RefSelected->hide();
    l->addWidget(av);

    auto* rg = group(page, QStringLiteral("gb_JobCharts"), QStringLiteral("Charts for This Job"));
    auto* rl = new QVBoxLayout(rg);
    rl->addWidget(new QLabel(QStringLiteral("Registered Charts"), rg));
    lb_RegisteredCharts = new QListWidget(rg);
    lb_RegisteredCharts->setObjectName(QStringLiteral("lb_RegisteredCharts"));
    lb_RegisteredCharts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rl->addWidget(lb_RegisteredCharts);
    rl->addWidget(new QLabel(QStringLiteral("Registered Chart Information"), rg));
    lb_RegChartInfo = new QListWidget(rg);
    lb_RegChartInfo->setObjectName(QStringLiteral("lb_RegChartInfo"));
    rl->addWidget(lb_RegChartInfo);
    bt_RegisterDelete = button(rg, QStringLiteral("bt_RegisterDelete"), QStringLiteral("Remove from Registry"));
    bt_RegisterDelete->setEnabled(false);
    rl->addWidget(bt_RegisterDelete);
    rl->addWidget(new QLabel(QStringLiteral("Current Chart"), rg));
    cb_RegSelected = combo(rg, QStringLiteral("cb_RegSelected"), {});
    // The placeholder shows whenever setIndex leaves the box at -1.
    cb_RegSelected->setPlaceholderText(QStringLiteral("No Default Chart Selected"));
    rl->addWidget(cb_RegSelected);
    ck_ShowChart = new QCheckBox(QStringLiteral("Show Chart"), rg);
    ck_ShowChart->setObjectName(QStringLiteral("ck_ShowChart"));
    ck_ShowGrid = new QCheckBox(QStringLiteral("ShowGrid"), rg);
    ck_ShowGrid->setObjectName(QStringLiteral("ck_ShowGrid"));
    rl->addWidget(ck_ShowChart);
    rl->addWidget(ck_ShowGrid);
    bt_SaveChartRegistryChanges =
        button(rg, QStringLiteral("bt_SaveChartRegistryChanges"), QStringLiteral("Save Chart Registry Changes"));
    bt_SaveChartRegistryChanges->setEnabled(false);
    rl->addWidget(bt_SaveChartRegistryChanges);
    l->addWidget(rg);
    return page;
}

void TfrmPopupQuorNavSetup::connectControls()
{
    TQuorNavJobSetup* l = logic.get();
    // Events raised while the logic's record is shown are not the operator's.
    connect(bt_Browse, &QPushButton::clicked, this, [l] { l->BrowseClicked(); });
    // Several signals fire only for operator actions and not for the setters ShowScreen uses:
    // QComboBox::activated, the buttons' and checks' clicked, and QLineEdit::textEdited. These
    // connections therefore need no showing test.
    connect(cb_Jobs, &QComboBox::activated, this, [l](int i) { l->JobChosen(i); });
    connect(btNew, &QPushButton::clicked, this, [l] { l->NewClicked(); });
    connect(bt_NewJobOk, &QPushButton::clicked, this, [this, l] { l->NewJobOk(ed_NewJobName->text()); });
    connect(bt_NewJobQuit, &QPushButton::clicked, this, [l] { l->NewJobQuit(); });
    connect(btSave, &QPushButton::clicked, this, [l] { l->SaveClicked(); });
    connect(bt_Ok, &QPushButton::clicked, this, [l] { l->SaveExitClicked(); });
    connect(bt_Cancel, &QPushButton::clicked, this, [l] { l->QuitClicked(); });
    // currentChanged, valueChanged and itemSelectionChanged also fire when ShowScreen sets values,
    // so each of these handlers checks showing first.
    connect(pgMain, &QTabWidget::currentChanged, this, [this, l](int i) {
        if (!showing)
            l->PageChanged(i);
    });
    connect(se_Variation, &QDoubleSpinBox::valueChanged, this, [this, l](double v) {
        if (!showing)
            l->VariationChanged(v);
    });
    connect(se_GridAngle, &QDoubleSpinBox::valueChanged, this, [this, l](double v) {
        if (!showing)
            l->GridAngleChanged(v);
    });
    connect(cb_NorthSelect, &QComboBox::activated, this, [l](int i) { l->NorthSelectChanged(i); });
    connect(cbPlatform, &QComboBox::activated, this, [l](int i) { l->PlatformChanged(i); });
    connect(ck_HaveGPS, &QCheckBox::clicked, this, [l](bool c) { l->HaveGPSClicked(c); });
    connect(cb_PlatformCompass, &QComboBox::activated, this, [l](int i) { l->PlatformCompassClicked(i); });
    // Each GPS box sends its position i, in the order the job page built them, along with the
    // chosen index.
    for (int i = 0; i < 4; ++i)
        connect(cbGPS[size_t(i)], &QComboBox::activated, this, [l, i](int x) { l->GPSMessageChanged(i, x); });
    connect(ck_LLtoEN, &QCheckBox::clicked, this, [l](bool c) { l->LLtoENClicked(c); });
    connect(radUTM, &QRadioButton::clicked, this, [l](bool c) { l->UTMClicked(c); });
    connect(radOSGB, &QRadioButton::clicked, this, [l](bool c) { l->OSGBClicked(c); });
    connect(cbEllipsoid, &QComboBox::activated, this, [l](int i) { l->EllipsoidChanged(i); });
    connect(cbVertDatum, &QComboBox::activated, this, [l](int i) { l->VertDatumChanged(i); });
    connect(cb_Quor100System, &QComboBox::activated, this, [l](int i) { l->AcoSystemChanged(i); });
    // Either check sends both states together, so the logic always receives the pair.
    auto checks = [this, l] { l->AcoNavChecksClicked(ck_HaveMobile->isChecked(), ck_HaveXpdrNet->isChecked()); };
    connect(ck_HaveMobile, &QCheckBox::clicked, this, checks);
    connect(ck_HaveXpdrNet, &QCheckBox::clicked, this, checks);
    connect(cbMobile, &QComboBox::activated, this, [l](int i) { l->VehicleChanged(i); });
    connect(cb_VehicleCompass, &QComboBox::activated, this, [l](int i) { l->VehicleCompassChanged(i); });
    connect(cb_Depth, &QComboBox::activated, this, [l](int i) { l->DepthChanged(i); });
    connect(cb_AcoAttSensor, &QComboBox::activated, this, [l](int i) { l->AcoAttSensorChanged(i); });
    connect(cb_Quor100FreqBand, &QComboBox::activated, this, [l](int i) { l->FreqBandChanged(i); });
    connect(cb_Quor100IDBits, &QComboBox::activated, this, [l](int i) { l->IDBitsChanged(i); });
    connect(ed_VesselName, &QLineEdit::textEdited, this, [l](const QString& t) { l->VesselNameChanged(t); });
    for (int i = 0; i < 4; ++i)
        connect(sb_Vessel[size_t(i)], &QScrollBar::valueChanged, this, [this, l, i](int v) {
            if (!showing)
                l->VesselBarChanged(i, v);
        });

    connect(bt_ChartFile, &QPushButton::clicked, this, [l] { l->ChartFileClicked(); });
    connect(lb_Charts, &QListWidget::itemSelectionChanged, this, [this, l] {
        if (!showing)
            l->SetAvailableSelection(selectedRows(lb_Charts));
    });
    // A click is sent even while showing, since only the operator raises it. The selection goes
    // first, so ChartsClicked sees the list as the operator left it, along with the clicked item's
    // row.
    connect(lb_Charts, &QListWidget::itemClicked, this, [this, l](QListWidgetItem* it) {
        l->SetAvailableSelection(selectedRows(lb_Charts));
        l->ChartsClicked(lb_Charts->row(it));
    });
    connect(bt_RegisterAdd, &QPushButton::clicked, this, [l] { l->RegisterAddClicked(); });
    connect(lb_RegisteredCharts, &QListWidget::itemSelectionChanged, this, [this, l] {
        if (!showing)
            l->SetRegisteredSelection(selectedRows(lb_RegisteredCharts));
    });
    connect(lb_RegisteredCharts, &QListWidget::itemClicked, this, [this, l](QListWidgetItem* it) {
        l->SetRegisteredSelection(selectedRows(lb_RegisteredCharts));
        l->RegisteredChartsClicked(lb_RegisteredCharts->row(it));
    });
    connect(bt_RegisterDelete, &QPushButton::clicked, this, [l] { l->RegisterDeleteClicked(); });
    connect(cb_RegSelected, &QComboBox::activated, this, [l](int i) { l->RegSelectedChanged(i); });
    // As with the acoustic checks, either switch sends both states.
    auto showSwitches = [this, l] { l->ShowChartGridClicked(ck_ShowChart->isChecked(), ck_ShowGrid->isChecked()); };
    connect(ck_ShowChart, &QCheckBox::clicked, this, showSwitches);
    connect(ck_ShowGrid, &QCheckBox::clicked, this, showSwitches);
    connect(bt_SaveChartRegistryChanges, &QPushButton::clicked, this, [l] { l->SaveChartRegistryChangesClicked(); });
}

void TfrmPopupQuorNavSetup::ShowScreen(const TScreen& s)
{
    // The previous showing value is saved and restored rather than cleared, so a ShowScreen
    // reached while another is running leaves the outer one still marked.
    const bool was = showing;
    showing = true;
    lbl_JobPath->setText(s.JobPathText);
    btNew->setEnabled(s.NewEnabled);
    cb_Jobs->setEnabled(s.JobsEnabled);
    setItems(cb_Jobs, s.Jobs, s.JobIndex);
    gb_NewJob->setVisible(s.NewJobShown);
    // A field the operator is typing in keeps its text. It is refreshed only while it has no
    // focus.
    if (s.NewJobShown && !ed_NewJobName->hasFocus())
        ed_NewJobName->setText(s.NewJobName);
    pgMain->setEnabled(s.PagesEnabled);
    // Tab visibility is set first. The active page is then switched only when that page is
    // visible, with its index clamped into 0..PageCount-1 for the lookup. For example, ActivePage
    // 2 with the mobile page hidden leaves the current tab as it was.
    for (int i = 0; i < PageCount; ++i)
        pgMain->setTabVisible(i, s.PageVisible[size_t(i)]);
    if (s.PageVisible[size_t(std::clamp(s.ActivePage, 0, PageCount - 1))])
        pgMain->setCurrentIndex(s.ActivePage);
    btSave->setEnabled(s.SaveEnabled);
    bt_Ok->setEnabled(s.SaveExitEnabled);

    setIndex(cb_NorthSelect, s.NorthSelect);
    // Enabled states are set before values. The value setters fire valueChanged, which the showing
    // flag keeps from reaching the logic.
    se_Variation->setEnabled(s.VariationEnabled);
    se_GridAngle->setEnabled(s.GridAngleEnabled);
    se_Variation->setValue(s.Variation);
    se_GridAngle->setValue(s.GridAngle);
    se_MagToGrid->setValue(s.MagToGrid);
    lbl_Variation->setText(s.VariationLabel);
    lbl_GridAngle->setText(s.GridAngleLabel);
    lbl_MagToGrid->setText(s.MagToGridLabel);
    setIndex(cbPlatform, s.Platform);
    gb_Platform->setTitle(s.PlatformCaption);
    ck_HaveGPS->setChecked(s.HaveGPS);
    setIndex(cb_PlatformCompass, s.PlatformCompass);
    cb_PlatformCompass->setVisible(s.GPSShown);
    gb_GPS->setVisible(s.GPSShown);
    gb_Geoid->setVisible(s.GPSShown);
    for (size_t i = 0; i < 4; ++i)
        setIndex(cbGPS[i], s.GPSMsgs[i]);
    ck_LLtoEN->setChecked(s.LLtoEN);
    // Both radios are set so that exactly one is checked, whatever their previous state.
    radUTM->setChecked(s.UTM);
    radOSGB->setChecked(!s.UTM);
    radUTM->setEnabled(s.RadiosEnabled);
    radOSGB->setEnabled(s.RadiosEnabled);
    setIndex(cbEllipsoid, s.Ellipsoid);
    cbEllipsoid->setEnabled(s.EllipsoidEnabled);
    stEllipsoidAreas->setText(s.EllipsoidArea);
    gb_UTM->setVisible(s.UTMShown);
    gbOSGB->setVisible(s.OSGBShown);
    setIndex(cbVertDatum, s.VertDatum);
    cbVertDatum->setEnabled(s.VertDatumEnabled);
    setIndex(cb_Quor100System, s.AcoSystem);
    ck_HaveMobile->setChecked(s.HaveMobile);
    ck_HaveXpdrNet->setChecked(s.HaveXpdrNet);
    ck_HaveMobile->setEnabled(s.AcoChecksEnabled);
    ck_HaveXpdrNet->setEnabled(s.AcoChecksEnabled);
    setIndex(cbMobile, s.Vehicle);

    // A grid's first heading is replaced only by a non-empty one. Only as many rows and columns as
    // both the screen and the grid have are written, with column 0 read-only and the others
    // editable.
    for (int i = 0; i < GridCount; ++i) {
        QTableWidget* g = Grids[size_t(i)];
        const TGridShown& gs = s.Grids[size_t(i)];
        if (!gs.Heading.isEmpty() && g->horizontalHeaderItem(0))
            g->horizontalHeaderItem(0)->setText(gs.Heading);
        for (size_t r = 0; r < gs.Rows.size() && int(r) < g->rowCount(); ++r)
            for (int c = 0; c < gs.Rows[r].size() && c < g->columnCount(); ++c)
                setCell(g, int(r), c, gs.Rows[r][c], c > 0);
        g->setVisible(gs.Visible);
    }
    // The dimension texts are read-only; the values change only through the scroll bars below.
    for (int r = 0; r < 4; ++r)
        setCell(gr_Vessel, r, 1, s.VesselCells[size_t(r)], false);
    // The vessel name follows the same focus rule as the new job name.
    if (!ed_VesselName->hasFocus())
        ed_VesselName->setText(s.VesselName);
    // Moving the bars fires valueChanged, which is not passed on while showing is set.
    for (size_t i = 0; i < 4; ++i)
        sb_Vessel[i]->setValue(s.VesselBars[i]);
    gb_ShipsAtt->setVisible(s.ShipsAttShown);
    pb_Mobile->SetDrawing(s.MobileDrawing);
    pb_AcoSBL->SetDrawing(s.AcoDrawing);
    setIndex(cb_VehicleCompass, s.VehicleCompass);
    setIndex(cb_Depth, s.Depth);
    cb_VehicleCompass->setVisible(s.VehicleBoxesShown);
    cb_Depth->setVisible(s.VehicleBoxesShown);
    lbl_VehicleTracking->setVisible(s.VehicleTrackingShown);
    lbl_VehicleTracking->setText(s.VehicleTracking);
    setIndex(cb_AcoAttSensor, s.AcoAttSensor);
    setIndex(cb_Quor100FreqBand, s.FreqBand);
    setIndex(cb_Quor100IDBits, s.IDBits);
    cb_Quor100FreqBand->setEnabled(s.HubBoxesEnabled);
    cb_Quor100IDBits->setEnabled(s.HubBoxesEnabled);

    lbl_ChartPath->setText(s.ChartPathText);
    // Lists are rebuilt only when their texts change. The two chart lists also receive their
    // selection, while the info lists keep theirs.
    setList(lb_Charts, s.AvailableCharts, &s.AvailableSelection);
    setList(lb_ChartInfo, s.ChartInfo);
    bt_RegisterAdd->setEnabled(s.AddEnabled);
    setItems(cb_RefSelected, s.RefCharts, s.RefCurrent);
    setList(lb_RegisteredCharts, s.RegisteredCharts, &s.RegisteredSelection);
    setList(lb_RegChartInfo, s.RegChartInfo);
    bt_RegisterDelete->setEnabled(s.DeleteEnabled);
    setItems(cb_RegSelected, s.CurrentCharts, s.CurrentChart);
    ck_ShowChart->setChecked(s.ShowChart);
    ck_ShowGrid->setChecked(s.ShowGrid);
    bt_SaveChartRegistryChanges->setEnabled(s.ChartSaveEnabled);
    showing = was;
}

void TfrmPopupQuorNavSetup::CloseSetup()
{
    // close() goes through closeEvent, so the logic's FormClose runs on this path too.
    close();
}

void TfrmPopupQuorNavSetup::closeEvent(QCloseEvent* e)
{
    // The logic is told about the close before the base class handles it.
    logic->FormClose();
    TfrmPopup::closeEvent(e);
}
