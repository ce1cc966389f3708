/*
 * Keeps the Cursor popup's readouts in step with the pointer on the sonar plot. ShowCursor asks
 * the plot for the position as range and bearing or as X and Y, as the Polar box chooses, and for
 * its geographic text, then sets the popup's client height. It runs once at construction, again on
 * each click of the box and on each cursor move.
 */
#include "sonar/popup_sonar_cursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

TfrmPopupSonarCursor::TfrmPopupSonarCursor(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings) : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Cursor"));
    chkPolar = check("Polar", "");
    chkPolar->setChecked(true);
    panRange = readout("");
    panBearing = readout("");
    panPosX = readout("");
    panPosY = readout("");
    grid->addWidget(chkPolar, 0, 0);
    grid->addWidget(panRange, 1, 0);
    grid->addWidget(panBearing, 1, 1);
    grid->addWidget(panPosX, 2, 0);
    grid->addWidget(panPosY, 2, 1);
    // Filled once here so the readouts show a position before the pointer first moves.
    ShowCursor();
    connect(chkPolar, &QCheckBox::clicked, this, &TfrmPopupSonarCursor::ShowCursor);
}

void TfrmPopupSonarCursor::ShowCursor()
{
    if (!Plot)
        return;
    QString a, b;
    if (chkPolar->isChecked())
        Plot->GetCursorRangeBearingText(a, b);
    else
        Plot->GetCursorXYText(a, b);
    panRange->setText(a);
    panBearing->setText(b);
    QString g1, g2;
    Plot->GetCursorGeoText(g1, g2);
    // The geographic readouts change only when both parts come back non-empty; otherwise they keep
    // their last text.
    if (!g1.isEmpty() && !g2.isEmpty()) {
        panPosX->setText(g1);
        panPosY->setText(g2);
    }
    // The height is forced to ClientHeight (45) only while the popup is neither rolled up nor
    // rolling.
    if (!RolledUp() && !Rolling())
        SetClientSize(QSize(ClientSize().width(), ClientHeight));
}

void TfrmPopupSonarCursor::CursorMoved(int, int)
{
    ShowCursor();
}
