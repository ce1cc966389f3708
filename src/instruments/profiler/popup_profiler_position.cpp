/*
 * Builds the Position popup: a head selector, head visibility, display-centre boxes in percent,
 * and head X/Y in metres plus rotation. Refresh fills every box from the picture. The box edits
 * write the centre, or one field of the chosen head's position, back through edit. The Dc and Hc
 * mode buttons hand the picture's mouse to this popup through SetMouseMode. Each Redrawn signal
 * refreshes the popup, so drags made on the picture show up here, and the destructor gives the
 * mouse back.
 */
#include "instruments/profiler/popup_profiler_position.h"

#include "core/sonar_units.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

TfrmPopupProfilerPosition::TfrmPopupProfilerPosition(QWidget* Owner, QObject* Data) : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Position"));
    lbHead = new QComboBox(this);
    lbHead->addItems({QStringLiteral("Pri Master"), QStringLiteral("Pri Slave"), QStringLiteral("Sec Master"),
                      QStringLiteral("Sec Slave")});
    lbHead->setToolTip(QStringLiteral("Head"));
    // Without a secondary pair, only the primary heads stay. Item 3 is removed before item 2 so
    // the second index is still valid.
    if (Plot && !Plot->SecondaryPair) {
        lbHead->removeItem(3);
        lbHead->removeItem(2);
    }
    chkHeadVisible = check("Vis", "Toggle Head Visibility");
    const auto button = [this](const char* Caption, const char* Hint, int Mode) {
        // mmNone is the "up" state of both buttons; the getter and setter keep the buttons tied to
        // mouseMode.
        return modeButton(Caption, Hint, Mode, mmNone, [this] { return mouseMode; }, [this](int M) { SetMouseMode(M); });
    };
    sbDispCentre = button("Dc", "Press And Use Mouse To Set Display Centre", mmDispCentre);
    seDispCentreX = spin(-200, 200, "Display Centre X %");
    seDispCentreY = spin(-200, 200, "Display Centre Y %");
    sbHeadCentre = button("Hc", "Press And Use Mouse To Set Head Centre", mmHeadCentre);
    // Head positions are stored in millimetres and shown in metres, in 0.02 m steps.
    seHeadCentreX = floatSpin(-200, 200, 0.02, "Head Centre X (m)");
    seHeadCentreY = floatSpin(-200, 200, 0.02, "Head Centre Y (m)");
    seHeadRotation = floatSpin(-180, 180, 0.1, "Head Rotation Degs");

    grid->addWidget(lbHead, 0, 0);
    grid->addWidget(chkHeadVisible, 0, 1);
    auto* display = new QGroupBox(QStringLiteral(" Display "), this);
    auto* dg = new QGridLayout(display);
    dg->addWidget(sbDispCentre, 0, 0, 2, 1);
    dg->addWidget(seDispCentreX, 0, 1);
    dg->addWidget(seDispCentreY, 1, 1);
    auto* head = new QGroupBox(QStringLiteral(" Head "), this);
    auto* hg = new QGridLayout(head);
    hg->addWidget(sbHeadCentre, 0, 0, 3, 1);
    hg->addWidget(seHeadCentreX, 0, 1);
    hg->addWidget(seHeadCentreY, 1, 1);
    hg->addWidget(seHeadRotation, 2, 1);
    grid->addWidget(display, 1, 0, 1, 2);
    grid->addWidget(head, 2, 0, 1, 2);

    // Refresh runs before the connects, so filling the boxes raises no edits.
    Refresh();

    connect(lbHead, &QComboBox::currentIndexChanged, this, [this] {
        // MouseHead follows the selection, so a drag in Hc mode moves the newly chosen head.
        if (Plot)
            Plot->MouseHead = Head();
        Refresh();
    });
    connect(chkHeadVisible, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](TPrfPlot& p) { p.SetHeadVisible(Head(), on); }); });
    auto centre = [this] {
        // Both centre boxes are read together, so changing either one sends the whole point.
        edit([&](TPrfPlot& p) { p.SetPlotCentre(QPoint(seDispCentreX->value(), seDispCentreY->value())); });
    };
    connect(seDispCentreX, &QSpinBox::valueChanged, this, centre);
    connect(seDispCentreY, &QSpinBox::valueChanged, this, centre);
    connect(seHeadCentreX, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { headEdited([v](TPrfHeadPos& pos) { pos.X = RoundInt(v * 1000); }); });
    connect(seHeadCentreY, &TFloatSpinEdit::valueChanged, this,
            [this](double v) { headEdited([v](TPrfHeadPos& pos) { pos.Y = RoundInt(v * 1000); }); });
    connect(seHeadRotation, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        // The Ready check comes before wrapRotation, so a value written during filling is neither
        // wrapped nor applied.
        if (!Ready)
            return;
        const double r = wrapRotation(seHeadRotation, v);
        headEdited([r](TPrfHeadPos& pos) { pos.Rotation = r; });
    });
    if (Plot)
        connect(Plot.data(), &TPrfPlot::Redrawn, this, [this] { Refresh(); });
}

// Popups are released, not closed: the picture's mouse must not stay with a popup that went.
TfrmPopupProfilerPosition::~TfrmPopupProfilerPosition()
{
    // The picture's mouse mode is reset only when this popup had taken it.
    if (Plot && mouseMode != mmNone)
        Plot->SetMouseMode(mmNone);
}

int TfrmPopupProfilerPosition::Head() const
{
    // currentIndex is -1 when no item is selected; it maps to head 0.
    return std::max(lbHead->currentIndex(), 0);
}

void TfrmPopupProfilerPosition::Refresh()
{
    fill([this](TPrfPlot& p) {
        const QPoint c = p.PlotCentre();
        seDispCentreX->setValue(c.x());
        seDispCentreY->setValue(c.y());
        const TPrfHeadPos pos = p.GetHeadPos(Head());
        // Millimetres are shown as metres; for example, 1250 shows as 1.25. A box the user is
        // typing in is skipped.
        showUnlessFocused(seHeadCentreX, pos.X / 1000.0);
        showUnlessFocused(seHeadCentreY, pos.Y / 1000.0);
        showUnlessFocused(seHeadRotation, pos.Rotation);
        chkHeadVisible->setChecked(p.GetHeadVisible(Head()));
    });
}

// Only the edited field changes: a position the boxes cannot show (beyond their range, or
// finer than they show) is not rewritten by an edit of another field.
void TfrmPopupProfilerPosition::headEdited(const std::function<void(TPrfHeadPos&)>& Change)
{
    // Read, change one field, write back: the other fields keep their stored values exactly.
    edit([&](TPrfPlot& p) {
        TPrfHeadPos pos = p.GetHeadPos(Head());
        Change(pos);
        p.SetHeadPos(Head(), pos);
    });
}

void TfrmPopupProfilerPosition::SetMouseMode(int Mode)
{
    // mouseMode is set first, so the buttons' getter already sees the new mode when showMouseMode
    // repaints them.
    mouseMode = Mode;
    showMouseMode(Mode);
    if (!Plot)
        return;
    // MouseHead is set before the mode, so a drag that begins at once targets the chosen head.
    Plot->MouseHead = Head();
    Plot->SetMouseMode(Mode);
}
