/*
 * Builds the SB profiler pane's App Setup popup from its form's current settings. Hints applies on
 * each toggle and is written again, together with the menu visibility boxes, when the popup is
 * destroyed. The global altimeter and the two echo plot boxes act only when toggled. With no form,
 * no menu boxes are made, Hints starts checked and the rest unchecked, and toggling changes
 * nothing.
 */
#include "instruments/sb_profiler_app_setup.h"

#include "instruments/sb_profiler_form.h"
#include "instruments/side_plot.h"
#include "instruments/sidescan_printer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Every box gets an object name so that Box can find it later.
QCheckBox* sbSetupBox(QWidget* parent, const QString& Name, const QString& Caption, bool Value)
{
    auto* b = new QCheckBox(Caption, parent);
    b->setObjectName(Name);
    b->setChecked(Value);
    return b;
}

} // namespace

TfrmPopupSBProfilerAppSetup::TfrmPopupSBProfilerAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaSBProfilerForm*>(Data))
{
    setWindowTitle(QStringLiteral("App Setup"));
    setObjectName(QStringLiteral("TfrmPopupSBProfilerAppSetup"));
    TSBProfilerPane* pane = Form ? &Form->Pane() : nullptr;
    auto* layout = new QVBoxLayout(this);
    // The top margin leaves room for the popup's caption.
    layout->setContentsMargins(4, CaptionHeight + 4, 4, 4);

    chkHints = sbSetupBox(this, QStringLiteral("chkHints"), QStringLiteral("Hints"), pane ? pane->ShowHints : true);
    connect(chkHints, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().ShowHints = On;
    });
    layout->addWidget(chkHints);

    grpMenu = new QGroupBox(QStringLiteral("Menu Visibility"), this);
    grpMenu->setObjectName(QStringLiteral("grpMenuVisibility"));
    auto* grid = new QGridLayout(grpMenu);
    if (Form) {
        TSidePlot& hf = Form->Plot(sbHF);
        TSidePlot& lf = Form->Plot(sbLF);
        TConSidescan& head = Form->Pane().SidescanClient();
        // Each pair holds a caption and a pointer to the flag its box mirrors. The pointers reach
        // into the plots, the sidescan client and the printer, and writeBack stores through them,
        // so these boxes change those objects only when the popup goes.
        const std::vector<std::pair<QString, bool*>> defs = {
            {QStringLiteral("HF Cursor"), &hf.PopupSlot(TSidePlot::spCursor).Enable},
            {QStringLiteral("HF Display"), &hf.PopupSlot(TSidePlot::spDisplay).Enable},
            {QStringLiteral("LF Cursor"), &lf.PopupSlot(TSidePlot::spCursor).Enable},
            {QStringLiteral("LF Display"), &lf.PopupSlot(TSidePlot::spDisplay).Enable},
            {QStringLiteral("Setup"), &head.PopupSlot(TConSonar::spSetup).Enable},
            {QStringLiteral("Config"), &head.PopupSlot(TConSonar::spConfig).Enable},
            {QStringLiteral("Plotter"), &Form->Printer().PrinterFormEnable()},
        };
        int i = 0;
        for (const auto& [caption, flag] : defs) {
            QString name = caption;
            name.remove(QLatin1Char(' '));
            // Names drop the spaces, so "HF Cursor" becomes chkHFCursor.
            QCheckBox* b = sbSetupBox(grpMenu, QStringLiteral("chk") + name, caption, *flag);
            // The boxes fill two columns row by row: the seventh entry, Plotter (i = 6), lands in
            // row 3, column 0.
            grid->addWidget(b, i / 2, i % 2);
            flags.push_back({b, flag});
            ++i;
        }
    }
    // The menu boxes can be changed only with a form whose pane is in service mode.
    grpMenu->setEnabled(pane && pane->ServiceMode());
    layout->addWidget(grpMenu);

    auto* global = sbSetupBox(this, QStringLiteral("chkIsGlobalAltimeter"), QStringLiteral("SBP Is Global Altimeter"),
                              pane && pane->IsGlobalAltimeter);
    connect(global, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().IsGlobalAltimeter = On;
    });
    auto* echoHF = sbSetupBox(this, QStringLiteral("chkShowEchoPlotHF"), QStringLiteral("Show EchoPlot HF"),
                              pane && pane->ShowEchoPlotHF);
    connect(echoHF, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().SetShowEchoPlot(sbHF, On);
    });
    auto* echoLF = sbSetupBox(this, QStringLiteral("chkShowEchoPlotLF"), QStringLiteral("Show EchoPlot LF"),
                              pane && pane->ShowEchoPlotLF);
    connect(echoLF, &QCheckBox::toggled, this, [this](bool On) {
        if (Form)
            Form->Pane().SetShowEchoPlot(sbLF, On);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{global, echoHF, echoLF})
        layout->addWidget(w);
    SetClientSize(QSize(169, 188));
}

TfrmPopupSBProfilerAppSetup::~TfrmPopupSBProfilerAppSetup()
{
    writeBack();
}

void TfrmPopupSBProfilerAppSetup::writeBack()
{
    // Form is a QPointer, so a form destroyed before the popup leaves it null and nothing is
    // written.
    if (!Form)
        return;
    Form->Pane().ShowHints = chkHints->isChecked();
    for (const FlagBox& f : flags)
        *f.Flag = f.Box->isChecked();
}

QCheckBox* TfrmPopupSBProfilerAppSetup::Box(const QString& Name) const
{
    // The search is recursive, so boxes inside the menu group are found too; an unknown name gives
    // null.
    return findChild<QCheckBox*>(Name);
}
