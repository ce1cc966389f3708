/*
 * Builds the Position popup: two mode buttons for setting the centre or radius with the mouse, and
 * three percent spin boxes. The constructor takes over the display's OnRebuild handler and keeps
 * the old one, both to chain to and for the destructor to restore. Each rebuild refills the boxes.
 * Typed values go through edit and put the display into free mode. Mouse moves go through
 * CursorMoved, and each one that changes the display refills the boxes.
 */
#include "sonar/popup_sonar_position.h"

#include "core/sonar_units.h"

#include <QGridLayout>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

TfrmPopupSonarPosition::TfrmPopupSonarPosition(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupSonarPlot(Owner, Data, Settings), cursorHost(Owner)
{
    setWindowTitle(QStringLiteral("Position"));
    const auto button = [this](const char* Caption, const char* Hint, uint8_t Mode) {
        return modeButton(Caption, Hint, Mode, mmNone, [this] { return int(MouseMode); },
                          [this](int M) { SetMouseMode(uint8_t(M)); });
    };
    sbCentre = button("C", "Press And Use Mouse To Set Centre", mmCentre);
    sbRadius = button("R", "Press And Use Mouse To Set Radius", mmRadius);
    seCentreX = spin(-200, 200, "Centre X %");
    seCentreY = spin(-200, 200, "Centre Y %");
    seRadius = spin(0, 200, "Radius %");
    grid->addWidget(sbCentre, 0, 0);
    grid->addWidget(sbRadius, 0, 1);
    addRow("Centre X %", seCentreX);
    addRow("Centre Y %", seCentreY);
    addRow("Radius %", seRadius);

    if (Plot) {
        SavedOnRebuild = Plot->OnRebuild;
        // The old handler must be saved before it is replaced, or PlotRebuilt would have nothing
        // to pass the rebuild on to.
        Plot->OnRebuild = [this](QObject* Sender) { PlotRebuilt(Sender); };
    }
    FillControls();

    auto centre = [this](int) {
        edit([&] {
            Plot->SetCentrePct(QPoint(seCentreX->value(), seCentreY->value()));
            Plot->SetDisplayMode(TBasicSonPlot::dmFree);
        });
    };
    connect(seCentreX, &QSpinBox::valueChanged, this, centre);
    connect(seCentreY, &QSpinBox::valueChanged, this, centre);
    connect(seRadius, &QSpinBox::valueChanged, this, [this](int v) {
        edit([&] {
            Plot->SetRadiusPct(v);
            Plot->SetDisplayMode(TBasicSonPlot::dmFree);
        });
    });
}

// Popups are released, not closed: a handler left behind here would call into freed memory.
TfrmPopupSonarPosition::~TfrmPopupSonarPosition()
{
    if (Plot)
        Plot->OnRebuild = SavedOnRebuild;
    if (cursorHost)
        cursorHost->unsetCursor();
}

void TfrmPopupSonarPosition::FillControls()
{
    fill([this] {
        if (!Plot)
            return;
        seCentreX->setValue(Plot->CentrePct().x());
        seCentreY->setValue(Plot->CentrePct().y());
        seRadius->setValue(Plot->RadiusPct());
    });
}

void TfrmPopupSonarPosition::PlotRebuilt(QObject* Sender)
{
    FillControls();
    if (SavedOnRebuild)
        SavedOnRebuild(Sender);
}

void TfrmPopupSonarPosition::SetMouseMode(uint8_t Mode)
{
    MouseMode = Mode;
    showMouseMode(Mode);
    if (!cursorHost)
        return;
    if (Mode == mmCentre)
        cursorHost->setCursor(Qt::SizeAllCursor);
    else if (Mode == mmRadius)
        cursorHost->setCursor(Qt::UpArrowCursor);
    else
        cursorHost->unsetCursor();
}

void TfrmPopupSonarPosition::CursorMoved(int X, int Y)
{
    // Moves are ignored unless the left button is down and a mode button has been pressed.
    if (!Plot || !Plot->LeftDown() || MouseMode == mmNone)
        return;
    if (MouseMode == mmCentre) {
        Plot->SetCentre(QPoint(X, Y));
    } else {
        // The radius is the cursor's distance from the centre: an offset of (30, 40) gives 50.
        const QPoint d = QPoint(X, Y) - Plot->Centre();
        Plot->SetRadius(RoundInt(std::hypot(d.x(), d.y())));
    }
    // The boxes are refilled inside fill, so their new percent values are not written back to the
    // display.
    FillControls();
}
