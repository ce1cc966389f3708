/*
 * Shows where the sidescan plot's cursor is, in four sunken label panels: range (or time scale),
 * time, and two position texts. The constructor places the panels in a 2×2 grid and sizes the
 * window. It then connects the plot's CursorUpdated signal to cursorUpdated and calls that once,
 * so the panels fill at once. cursorUpdated reads the plot's cursor info and passes it to
 * ShowValues. ShowValues formats range and time through SidePopupLogic and makes the window taller
 * when both position texts are present.
 */
#include "instruments/sidescan/popup_side_cursor.h"

#include "instruments/sidescan/side_popup_logic.h"
#include "sensors/con_globals.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Makes one read-only display panel, a centred sunken label, owned by Parent.
QLabel* popupSideCursorPanel(QWidget* Parent, const char* Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TfrmPopupSidescanCursor::TfrmPopupSidescanCursor(QWidget* Owner, QObject* Data) : TfrmPopupSidePlot(Owner, Data)
{
    setObjectName(QStringLiteral("TfrmPopupSidescanCursor"));
    setWindowTitle(QStringLiteral("Cursor"));
    panRange = popupSideCursorPanel(this, "panRange");
    panTime = popupSideCursorPanel(this, "panTime");
    panPosX = popupSideCursorPanel(this, "panPosX");
    panPosY = popupSideCursorPanel(this, "panPosY");
    auto* grid = new QGridLayout(this);
    // The top margin leaves CaptionHeight free above the grid for the popup's own caption.
    grid->setContentsMargins(1, CaptionHeight + 1, 1, 1);
    grid->setSpacing(1);
    grid->addWidget(panRange, 0, 0);
    grid->addWidget(panTime, 0, 1);
    grid->addWidget(panPosX, 1, 0);
    grid->addWidget(panPosY, 1, 1);
    // With a 1:2 stretch, the time and PosY column gets twice the extra width of the range and
    // PosX column.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    SetClientSize(QSize(ClientWidth, ClientHeight));
    // Without a plot nothing is connected, and cursorUpdated returns at once, so the panels stay
    // blank.
    if (Plot)
        connect(Plot.data(), &TSidePlot::CursorUpdated, this, [this] { cursorUpdated(); });
    cursorUpdated();
}

void TfrmPopupSidescanCursor::cursorUpdated()
{
    // Invalid cursor info leaves the previous texts unchanged.
    if (!Plot || !Plot->CursorInfo().Valid)
        return;
    const TSideCursorInfo& c = Plot->CursorInfo();
    ShowValues(c.Text1, c.Text2, c.RangeUnit, c.Range, c.Time);
}

void TfrmPopupSidescanCursor::ShowValues(const QString& Text1, const QString& Text2, int RangeUnit, double Range,
                                         TDateTime Time)
{
    // With no plot, the range is formatted with msecs off and a sound velocity of 0.
    const bool msecs = Plot && Plot->DisplayScaleAsMsecs();
    const double vos = Plot ? Plot->Globals().VOS() : 0;
    panRange->setText(SidePopupLogic::RangeText(Range, RangeUnit, msecs, vos));
    panTime->setText(SidePopupLogic::TimeText(Time));
    // Grows only to PositionHeight, and only while the popup is not rolled up; this file never
    // shrinks it back.
    if (!Text1.isEmpty() && !Text2.isEmpty() && !RolledUp())
        SetClientSize(QSize(ClientWidth, PositionHeight));
    panPosX->setText(Text1.isEmpty() ? QStringLiteral("N/A") : Text1);
    panPosY->setText(Text2.isEmpty() ? QStringLiteral("N/A") : Text2);
}
