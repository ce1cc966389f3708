/*
 * Lays out a transponder dialog's client area: the board caption row on top, three columns below
 * it, and the file row last. The page column alone has stretch factor 1, so it takes spare width,
 * and the right column's trailing stretch keeps Tx and Extra at the top.
 */
#include "links/dialogs/transponder_common.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace TransponderCommon {

void Arrange(QWidget* Area, const QString& BoardCaption, QLabel* Board, QWidget* Pages, QWidget* Display,
             QWidget* Tx, QWidget* Extra, QWidget* Opts, QLayout* Files)
{
    auto* board = new QFormLayout;
    board->addRow(BoardCaption, Board);
    auto* left = new QVBoxLayout;
    left->addWidget(Pages);
    left->addWidget(Display);
    auto* right = new QVBoxLayout;
    right->addWidget(Tx);
    right->addWidget(Extra);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    columns->addWidget(Opts, 0, Qt::AlignTop);
    // Installing top on Area reparents the nested layouts and their widgets into Area.
    auto* top = new QVBoxLayout(Area);
    top->addLayout(board);
    top->addLayout(columns);
    top->addLayout(Files);
}

} // namespace TransponderCommon
