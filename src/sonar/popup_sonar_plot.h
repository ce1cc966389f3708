#pragma once

// Base of the popups that edit a sonar display: the display they were opened for (Data), its
// settings side when they edit that too, and the small controls of its grid. Edits run only once the popup is filled (Ready) and
// while the display lives. A typed number counts once it is entered, and only when it lies in
// its box's range, so no partial or refused number reaches the display.

#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "widgets/popup_grid.h"

#include <QPointer>

#include <functional>

class QCheckBox;

class TfrmPopupSonarPlot : public TfrmPopupGrid
{
    Q_OBJECT
public:
    TfrmPopupSonarPlot(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    QPointer<TSonPlot> Plot;
    TSonPlotSettings* const Settings;   // lives as long as the display

protected:
    template <class F>
    void edit(F Change)
    {
        if (Ready && Plot)
            Change();
    }
    template <class F>
    void editSettings(F Change)
    {
        if (Ready && Plot && Settings)
            Change(*Settings);
    }
    // Ready is False while Fill runs, so what it sets is not written back.
    template <class F>
    void fill(F Fill)
    {
        const bool was = Ready;
        Ready = false;
        Fill();
        Ready = was;
    }

    // Box switches a display setting through Set; Then, when given, runs after each switch.
    void bindSwitch(QCheckBox* Box, void (TBasicSonPlot::*Set)(bool), std::function<void()> Then = {});
};

// How TSonPlotSettings opens popup T: in Owner at Posn, on the settings' display.
template <class T>
void OpenPlotPopup(TSonPlotSettings* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form)
{
    T* f = new T(Owner, &Data->Plot(), Data);
    Form = f;
    f->Loaded();
    TfrmPopup::PlaceAt(f, Posn ? *Posn : QPoint());
    f->PosnRef = Posn;
    f->show();
}
