/*
 * Free functions that create the read-out widgets and push values into them. Nothing is stored
 * here: the forms keep the widgets and the label table, and pass them into each call.
 */
#include "positioning/quor_nav/quor_nav_readouts.h"

#include "widgets/aled.h"
#include "widgets/head_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace QuorNavReadouts {

QColor LedColour(QuorNavStatus::TLedColour C)
{
    // Any colour not listed, lcNone included, gives a default QColor, which is invalid.
    switch (C) {
    case QuorNavStatus::lcRed: return QColor(255, 0, 0);
    case QuorNavStatus::lcYellow: return QColor(255, 255, 0);
    case QuorNavStatus::lcGreen: return QColor(0, 128, 0);
    case QuorNavStatus::lcBlue: return QColor(0, 0, 255);
    default: return QColor();
    }
}

void ShowPingLed(TALed& Led, const QuorNavStatus::TStatusOut& Status)
{
    // A colour of lcNone leaves the LED's current colour in place, so only the colours the status
    // names are changed.
    if (Status.FalseColour != QuorNavStatus::lcNone)
        Led.SetFalseColor(LedColour(Status.FalseColour));
    if (Status.BlinkColour != QuorNavStatus::lcNone)
        Led.SetBlinkColor(LedColour(Status.BlinkColour));
    Led.SetBlinking(Status.Blinking);
    Led.SetValue(Status.LedOn);
}

QProgressBar* NewSignalBar(QWidget* Parent)
{
    auto* bar = new QProgressBar(Parent);
    bar->setObjectName(QStringLiteral("pb_Signal"));
    // The range comes from the pane's constants, so every form's bar has the same scale.
    bar->setRange(TQuorNavPane::SignalBarMin, TQuorNavPane::SignalBarMax);
    bar->setTextVisible(false);
    return bar;
}

QLabel* NewLabel(TLabels& Labels, QuorNavPane::TText Which, const char* Name, QWidget* Parent)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    // Registering the same Which twice replaces the table entry; the earlier label stays with its
    // Qt parent.
    Labels[Which] = l;
    return l;
}

void ShowText(const TLabels& Labels, THeadSpinPanel* Rate, QuorNavPane::TText Which, const QString& Text)
{
    // The rate caption goes to the spin panel and never to a label; with no rate panel it is
    // dropped.
    if (Which == QuorNavPane::txRateCaption) {
        if (Rate)
            Rate->SetCaption(Text);
        return;
    }
    // A null entry, meaning a form without that label, is skipped.
    if (QLabel* l = Labels[Which])
        l->setText(Text);
}

void ShowCell(QTableWidget* Grid, int Col, int Row, const QString& Text)
{
    if (!Grid)
        return;
    // Row 0 is the header and row n is table row n-1, so Row 3 writes table row 2. A missing
    // header item leaves the header unchanged.
    if (Row == 0) {
        if (QTableWidgetItem* h = Grid->horizontalHeaderItem(Col))
            h->setText(Text);
        return;
    }
    QTableWidgetItem* it = Grid->item(Row - 1, Col);
    // A missing cell is created on demand, and setItem gives the table ownership of it.
    if (!it) {
        it = new QTableWidgetItem();
        Grid->setItem(Row - 1, Col, it);
    }
    it->setText(Text);
}

void EnableSpinPanels(THeadSpinPanel* Range, THeadSpinPanel* Rate, bool Enable)
{
    // There is no null check, so both panels must exist.
    Range->setEnabled(Enable);
    Rate->setEnabled(Enable);
}

void ShowCharts(QComboBox& Box, const QStringList& Names, int Index)
{
    // Signals stay blocked until the function returns, so clearing, refilling and selecting raise
    // no change signals.
    const QSignalBlocker quiet(&Box);
    Box.clear();
    Box.addItems(Names);
    Box.setCurrentIndex(Index);
}

} // namespace QuorNavReadouts
