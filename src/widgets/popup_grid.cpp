/*
 * Builds the small controls of grid popups, each a child of the popup with its hint as tool tip.
 * addRow places a label and a control in the next grid row, and the mode buttons are recorded so
 * that showMouseMode can set them all.
 */
#include "widgets/popup_grid.h"

#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <utility>

TfrmPopupGrid::TfrmPopupGrid(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data), grid(new QGridLayout(this))
{
}

QCheckBox* TfrmPopupGrid::check(const char* Caption, const char* Hint)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), this);
    c->setToolTip(QString::fromUtf8(Hint));
    return c;
}

QSpinBox* TfrmPopupGrid::spin(int Min, int Max, const char* Hint)
{
    auto* s = new QSpinBox(this);
    s->setKeyboardTracking(false);
    s->setRange(Min, Max);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

TFloatSpinEdit* TfrmPopupGrid::floatSpin(double Min, double Max, double Step, const char* Hint)
{
    auto* s = new TFloatSpinEdit(this);
    s->setKeyboardTracking(false);
    // A step of 0.05 gets two decimals; a step of 0.1 or 0.5 gets one.
    s->setDecimals(Step < 0.1 ? 2 : 1);
    s->setRange(Min, Max);
    s->setSingleStep(Step);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

QLabel* TfrmPopupGrid::readout(const char* Hint)
{
    auto* l = new QLabel(this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setToolTip(QString::fromUtf8(Hint));
    return l;
}

QToolButton* TfrmPopupGrid::modeButton(const char* Caption, const char* Hint, int Mode, int None,
                                       std::function<int()> Current, std::function<void(int Mode)> Select)
{
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(Caption));
    b->setToolTip(QString::fromUtf8(Hint));
    b->setCheckable(true);
    connect(b, &QToolButton::toggled, this,
            [Mode, None, Current = std::move(Current), Select = std::move(Select)](bool Down) {
                if (Down)
                    Select(Mode);
                else if (Current() == Mode)
                    Select(None);
            });
    modeButtons.emplace_back(b, Mode);
    return b;
}

void TfrmPopupGrid::showMouseMode(int Mode)
{
    // setChecked emits toggled on each real change, so this runs the buttons' handlers. The new
    // mode's button selects its mode again, and a raised button selects None if Current still
    // answers its mode.
    for (const auto& [button, mode] : modeButtons)
        button->setChecked(mode == Mode);
}

void TfrmPopupGrid::addRow(const char* Label, QWidget* Control)
{
    // The label takes column 0 and the control column 1 of the row after the last one used.
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(Label), this), r, 0);
    grid->addWidget(Control, r, 1);
}
