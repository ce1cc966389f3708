/*
 * Builds the SB profiler pane's App Setup popup from the form passed as Data. It adds the hints
 * box and the menu group, then one checkbox per popup flag, each bound through a pointer to the
 * bool it edits. It ends with three setup boxes whose toggles go at once to the pane. When Data is
 * not a TbaSBProfilerForm, Form is null: the menu group gets no flags, the setup boxes start
 * unchecked and their toggles do nothing.
 */
#include "instruments/sidescan/sb_profiler_app_setup.h"

#include "instruments/sidescan/sb_profiler_form.h"
#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/sidescan_printer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TfrmPopupSBProfilerAppSetup::TfrmPopupSBProfilerAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupAppSetup(Owner, Data, QStringLiteral("TfrmPopupSBProfilerAppSetup")),
      Form(qobject_cast<TbaSBProfilerForm*>(Data))
{
    // Null when Data is not a profiler form, so every initial state below falls back to unchecked.
    TSBProfilerPane* pane = Form ? &Form->Pane() : nullptr;
    AddHintsBox(Form);
    AddMenuGroup(Form, QStringLiteral("grpMenuVisibility"));
    if (Form) {
        TSidePlot& hf = Form->Plot(sbHF);
        TSidePlot& lf = Form->Plot(sbLF);
        TConSidescan& head = Form->Pane().SidescanClient();
        // Each pair gives a checkbox caption and the address of the enable flag it edits: the
        // cursor and display popup slots of both plots, the sidescan client's setup and config
        // slots, and the printer's form flag.
        const std::vector<std::pair<QString, bool*>> defs = {
            {QStringLiteral("HF Cursor"), &hf.PopupSlot(TSidePlot::spCursor).Enable},
            {QStringLiteral("HF Display"), &hf.PopupSlot(TSidePlot::spDisplay).Enable},
            {QStringLiteral("LF Cursor"), &lf.PopupSlot(TSidePlot::spCursor).Enable},
            {QStringLiteral("LF Display"), &lf.PopupSlot(TSidePlot::spDisplay).Enable},
            {QStringLiteral("Setup"), &head.PopupSlot(TConSonar::spSetup).Enable},
            {QStringLiteral("Config"), &head.PopupSlot(TConSonar::spConfig).Enable},
            {QStringLiteral("Plotter"), &Form->Printer().PrinterFormEnable()},
        };
        for (const auto& [caption, flag] : defs) {
            // The object name is the caption without spaces, so "HF Cursor" becomes "chkHFCursor".
            QString name = caption;
            name.remove(QLatin1Char(' '));
            // The lambda captures the pointer, so each checkbox writes back to its own flag.
            menuFlags->Add(QStringLiteral("chk") + name, caption, *flag, [flag = flag](bool On) { *flag = On; });
        }
    }

    auto* global = NewSetupBox(this, QStringLiteral("chkIsGlobalAltimeter"), QStringLiteral("SBP Is Global Altimeter"),
                              pane && pane->IsGlobalAltimeter);
    connect(global, &QCheckBox::toggled, this, [this](bool On) {
        // Form is a QPointer, so it reads null once the form is gone and the toggle is then
        // dropped.
        if (Form)
            Form->Pane().IsGlobalAltimeter = On;
    });
    auto* echoHF = NewSetupBox(this, QStringLiteral("chkShowEchoPlotHF"), QStringLiteral("Show EchoPlot HF"),
                              pane && pane->ShowEchoPlotHF);
    connect(echoHF, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().SetShowEchoPlot(sbHF, On);
    });
    auto* echoLF = NewSetupBox(this, QStringLiteral("chkShowEchoPlotLF"), QStringLiteral("Show EchoPlot LF"),
                              pane && pane->ShowEchoPlotLF);
    connect(echoLF, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().SetShowEchoPlot(sbLF, On);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{global, echoHF, echoLF})
        column->addWidget(w);
    SetClientSize(QSize(169, 188));
}
