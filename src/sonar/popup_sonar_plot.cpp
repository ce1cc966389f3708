#include "sonar/popup_sonar_plot.h"

#include "shell/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

TfrmPopupSonarPlot::TfrmPopupSonarPlot(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopup(Owner, Data), Plot(qobject_cast<TSonPlot*>(Data)), Settings(Settings), grid(new QGridLayout(this))
{
}

QCheckBox* TfrmPopupSonarPlot::check(const char* Caption, const char* Hint)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), this);
    c->setToolTip(QString::fromUtf8(Hint));
    return c;
}

QSpinBox* TfrmPopupSonarPlot::spin(int Min, int Max, const char* Hint)
{
    auto* s = new QSpinBox(this);
    s->setKeyboardTracking(false);
    s->setRange(Min, Max);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

TFloatSpinEdit* TfrmPopupSonarPlot::floatSpin(double Min, double Max, double Step, const char* Hint)
{
    auto* s = new TFloatSpinEdit(this);
    s->setKeyboardTracking(false);
    s->setDecimals(Step < 0.1 ? 2 : 1);
    s->setRange(Min, Max);
    s->setSingleStep(Step);
    s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

QLabel* TfrmPopupSonarPlot::readout(const char* Hint)
{
    auto* l = new QLabel(this);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setToolTip(QString::fromUtf8(Hint));
    return l;
}

void TfrmPopupSonarPlot::bindSwitch(QCheckBox* Box, void (TBasicSonPlot::*Set)(bool), std::function<void()> Then)
{
    connect(Box, &QCheckBox::toggled, this, [this, Set, Then = std::move(Then)](bool on) {
        edit([&] {
            (Plot->*Set)(on);
            if (Then)
                Then();
        });
    });
}

void TfrmPopupSonarPlot::addRow(const char* Label, QWidget* Control)
{
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(Label), this), r, 0);
    grid->addWidget(Control, r, 1);
}
