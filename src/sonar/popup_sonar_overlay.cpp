/*
 * Builds the Overlay popup's controls and keeps them in step with the overlay fields of the
 * display settings. The constructor creates and lays out the controls, fills them once through
 * FillControls, and only then connects their signals, so the first fill triggers no handler. Every
 * handler writes through editSettings. That call does nothing until the popup is Ready, while the
 * display lives, and only when Settings was given. Size and position are shown as the settings'
 * values divided by ten and stored multiplied by ten. The file path changes only through the
 * browse dialog and SetFile, which then refills every control.
 */
#include "sonar/popup_sonar_overlay.h"

#include "core/sonar_units.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <iterator>

TfrmPopupSonarOverlay::TfrmPopupSonarOverlay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings)
    : TfrmPopupSonarPlot(Owner, Data, Settings)
{
    setWindowTitle(QStringLiteral("Overlay"));
    cbStyle = new QComboBox(this);
    // The item order must match StyleKinds: list index i stands for StyleKinds[i].
    cbStyle->addItems({QStringLiteral("Circle"), QStringLiteral("Rectangle"), QStringLiteral("Triangle")});
    seSizeX = floatSpin(0, 100, 0.1, "Width");
    seSizeY = floatSpin(0, 100, 0.1, "Height");
    seCentreX = floatSpin(-200, 200, 0.1, "Centre X");
    seCentreY = floatSpin(-200, 200, 0.1, "Centre Y");
    seWidth = floatSpin(0, 10, 0.1, "Centre X %");
    chkOverlayOn = check("Enabled", "Toggle Overlay");
    chkDoFiducial = check("Centre On", "Toggle Centre Point");
    foOverlayFile = new QLineEdit(this);
    foOverlayFile->setReadOnly(true);
    btnBrowse = new QToolButton(this);
    btnBrowse->setText(QStringLiteral("..."));
    chkOverlayFileOn = check("Overlay File On", "Toggle Overlay File");

    addRow("Style", cbStyle);
    addRow("Size W", seSizeX);
    addRow("Size H", seSizeY);
    addRow("Pos X", seCentreX);
    addRow("Pos Y", seCentreY);
    addRow("Line Width", seWidth);
    // The box goes on a new row at rowCount(), which makes the grid one row taller. rowCount() - 1
    // on the next line therefore puts the centre box on that same row.
    grid->addWidget(chkOverlayOn, grid->rowCount(), 0);
    grid->addWidget(chkDoFiducial, grid->rowCount() - 1, 1);
    addRow("Overlay File", foOverlayFile);
    // The button goes in column 2 of the grid's last row, beside the file field.
    grid->addWidget(btnBrowse, grid->rowCount() - 1, 2);
    grid->addWidget(chkOverlayFileOn, grid->rowCount(), 0, 1, 2);

    // Filling before the connections exist means the initial values reach no handler.
    FillControls();

    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 appears when FillControls finds an unknown style and clears the
        // selection. The range check stops that index from reaching StyleKinds.
        if (i >= 0 && i < int(std::size(StyleKinds)))
            editSettings([i](TSonPlotSettings& s) { s.SetOverlayStyle(StyleKinds[i]); });
    });
    auto size = [this](double) {
        // Both size boxes share this handler, which reads both boxes, so a change to either writes
        // the whole pair. For example, 2.5 and 1.0 are stored as {25, 10}.
        editSettings([this](TSonPlotSettings& s) { s.SetOverlaySize({seSizeX->value() * 10, seSizeY->value() * 10}); });
    };
    connect(seSizeX, &QDoubleSpinBox::valueChanged, this, size);
    connect(seSizeY, &QDoubleSpinBox::valueChanged, this, size);
    auto posn = [this](double) {
        editSettings(
            [this](TSonPlotSettings& s) { s.SetOverlayPosn({seCentreX->value() * 10, seCentreY->value() * 10}); });
    };
    connect(seCentreX, &QDoubleSpinBox::valueChanged, this, posn);
    connect(seCentreY, &QDoubleSpinBox::valueChanged, this, posn);
    connect(seWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editSettings([v](TSonPlotSettings& s) { s.SetOverlayWidth(v); }); });
    connect(chkOverlayOn, &QCheckBox::toggled, this,
            [this](bool on) { editSettings([on](TSonPlotSettings& s) { s.SetOverlayVisible(on); }); });
    connect(chkDoFiducial, &QCheckBox::toggled, this,
            [this](bool on) { editSettings([on](TSonPlotSettings& s) { s.SetOverlayFiducial(on); }); });
    connect(chkOverlayFileOn, &QCheckBox::toggled, this,
            [this](bool on) { editSettings([on](TSonPlotSettings& s) { s.SetOverlayFileOn(on); }); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        const QString name =
            QFileDialog::getOpenFileName(this, QStringLiteral("Overlay File"), foOverlayFile->text(), FileFilter);
        // A cancelled dialog returns an empty name and leaves the settings as they were. The
        // dialog opens at the current path.
        if (!name.isEmpty())
            SetFile(name);
    });
}

void TfrmPopupSonarOverlay::FillControls()
{
    // fill clears Ready while the setters below run, so the handlers they trigger reach
    // editSettings and are dropped.
    fill([this] {
        if (!Settings)
            return;
        const TSonPlotSettings& s = *Settings;
        // A style found at position 1 of StyleKinds selects list item 1. A style that is not in
        // the table gives -1, which leaves the list with no selection.
        const auto* kind = std::find(std::begin(StyleKinds), std::end(StyleKinds), s.OverlayStyle());
        cbStyle->setCurrentIndex(kind == std::end(StyleKinds) ? -1 : int(kind - std::begin(StyleKinds)));
        // Stored values are shown in tenths, so a stored 25 shows as 2.5.
        seSizeX->SetValue(s.OverlaySize()[0] / 10);
        seSizeY->SetValue(s.OverlaySize()[1] / 10);
        seCentreX->SetValue(s.OverlayPosn()[0] / 10);
        seCentreY->SetValue(s.OverlayPosn()[1] / 10);
        seWidth->SetValue(RoundInt(s.OverlayWidth()));
        chkOverlayOn->setChecked(s.OverlayVisible());
        chkDoFiducial->setChecked(s.OverlayFiducial());
        foOverlayFile->setText(s.OverlayFile());
        chkOverlayFileOn->setChecked(s.OverlayFileOn());
        // The file switch can only be used once a file name is set.
        chkOverlayFileOn->setEnabled(!s.OverlayFile().isEmpty());
    });
}

void TfrmPopupSonarOverlay::SetFile(const QString& Name)
{
    // The name must be an existing regular file: a missing path or a folder changes nothing.
    // Nothing changes either before the popup is Ready.
    if (!Ready || !Settings || !QFileInfo(Name).isFile())
        return;
    Settings->SetOverlayFile(Name);
    // Refilling shows the new path and enables the file switch now that a name is set.
    FillControls();
}
