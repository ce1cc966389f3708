/*
 * Gives each sonar popup its display, taken from Data when Data is a TSonPlot, and a helper that
 * sends a checkbox's toggles to a display setter through edit.
 */
#include "sonar/popup_sonar_plot.h"

#include <QCheckBox>

TfrmPopupSonarPlot::TfrmPopupSonarPlot(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupGrid(Owner, Data), Plot(qobject_cast<TSonPlot*>(Data)), Settings(Settings)
{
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
