#pragma once

// The positioning read-outs as widgets, shared by the 2-D and the 3-D positioning windows' forms:
// the ping LED and signal bar, the read-out labels and grids, the chart chooser and the spin
// panels. Each form places them where it likes; what they show is the same.

#include "positioning/quor_nav/nav_status.h"
#include "positioning/quor_nav/quor_nav_pane.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QProgressBar;
class QTableWidget;
class QWidget;
class TALed;
class THeadSpinPanel;

namespace QuorNavReadouts {

using TLabels = std::array<QLabel*, QuorNavPane::TextCount>;

// The ping LED's colour for a status colour; none: an invalid colour.
QColor LedColour(QuorNavStatus::TLedColour C);
// The ping LED as the status table says; a colour the status leaves out stays as it was.
void ShowPingLed(TALed& Led, const QuorNavStatus::TStatusOut& Status);
// The signal bar "pb_Signal" over the pane's range, without its text.
QProgressBar* NewSignalBar(QWidget* Parent);

// A read-out label named Name, entered in Labels as Which.
QLabel* NewLabel(TLabels& Labels, QuorNavPane::TText Which, const char* Name, QWidget* Parent);
// The texts the forms show alike: the rate panel's caption, and a read-out label where the form
// has one. The captions of its own groups are the form's.
void ShowText(const TLabels& Labels, THeadSpinPanel* Rate, QuorNavPane::TText Which, const QString& Text);
// A cell of a read-out grid; row 0 is the header. Nothing without the grid.
void ShowCell(QTableWidget* Grid, int Col, int Row, const QString& Text);
// The range and rate panels enabled together.
void EnableSpinPanels(THeadSpinPanel* Range, THeadSpinPanel* Rate, bool Enable);
// The chart chooser's list and selection (-1: none), without raising its change.
void ShowCharts(QComboBox& Box, const QStringList& Names, int Index);

} // namespace QuorNavReadouts
