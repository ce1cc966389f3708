/*
 * Builds the Log Options dialog's widgets and sends each user change to its TVideoSetup. That
 * object changes the values and returns the whole state through ShowState. The constructor lays
 * out the two logging checkboxes above an options group holding compression, frame rate, codec and
 * resolution. It then connects each control's signal to its handler and draws the first state.
 * showEvent refreshes the state again every time the dialog is shown. ShowState blocks the
 * controls' signals, so values it writes are never taken as clicks.
 */
#include "pellix/video/video_setup_form.h"

#include "instruments/video/video_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Pellix {

TfrmVideoSetup::TfrmVideoSetup(QWidget* Owner, TVideoLog& Video, bool MainOnTop)
    : QDialog(Owner), logic(*this, Video, MainOnTop)
{
    setObjectName(QStringLiteral("frmVideoSetup"));
    setWindowTitle(QStringLiteral("Log Options"));
    ckbVideoLogEnabled = new QCheckBox(QStringLiteral("Enable Video Logging "), this);
    ckbAudioLogEnabled = new QCheckBox(QStringLiteral("Enable Audio Logging "), this);
    gbLogOptions = new QGroupBox(this);
    // The group box needs to accept focus so that FocusOptions can move focus onto it after a
    // codec or resolution choice.
    gbLogOptions->setFocusPolicy(Qt::StrongFocus);
    ckbCompression = new QCheckBox(QStringLiteral("Compression On"), gbLogOptions);
    seFrameRate = new QSpinBox(gbLogOptions);
    seFrameRate->setRange(VideoPane::MinFrameRate, VideoPane::MaxFrameRate);
    seFrameRate->setToolTip(QStringLiteral("Capture Frame Rate"));
    // Up and down only, no typing.
    if (auto* edit = seFrameRate->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    butSetComp = new QPushButton(QStringLiteral("Set Codec"), gbLogOptions);
    edComp = new QLineEdit(gbLogOptions);
    edComp->setReadOnly(true);
    cmbLogRes = new QComboBox(gbLogOptions);

    auto* codecRow = new QHBoxLayout();
    codecRow->addWidget(butSetComp);
    codecRow->addWidget(edComp);
    auto* form = new QFormLayout(gbLogOptions);
    form->addRow(ckbCompression);
    form->addRow(new QLabel(QStringLiteral("Log Frame Rate (fps)"), gbLogOptions), seFrameRate);
    form->addRow(codecRow);
    form->addRow(new QLabel(QStringLiteral("Log Frame Resolution"), gbLogOptions), cmbLogRes);
    auto* top = new QVBoxLayout(this);
    top->addWidget(ckbVideoLogEnabled);
    top->addWidget(ckbAudioLogEnabled);
    top->addWidget(gbLogOptions);

    connect(ckbVideoLogEnabled, &QCheckBox::toggled, this, [this](bool On) { logic.VideoLogClick(On); });
    connect(ckbAudioLogEnabled, &QCheckBox::toggled, this, [this](bool On) { logic.AudioLogClick(On); });
    connect(ckbCompression, &QCheckBox::toggled, this, [this](bool On) { logic.CompressionClick(On); });
    connect(seFrameRate, &QSpinBox::valueChanged, this, [this](int V) { logic.FrameRateChange(V); });
    // The combo reports -1 when it is cleared or left without an item, and that is not a choice to
    // store.
    connect(cmbLogRes, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (I >= 0)
            logic.ResolutionChange(I);
    });
    connect(butSetComp, &QPushButton::clicked, this, [this] {
        // The codec is stored first. When the main window stays on top, the dialog is then
        // accepted and closes.
        logic.SetCodecClick();
        if (logic.SetCodecCloses())
            accept();
    });
    // The first state is drawn only after every widget and connection exists.
    logic.RefreshControls();
}

void TfrmVideoSetup::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Activate runs after the base class has shown the dialog, so every showing reads the log's
    // current values.
    logic.Activate();
}

void TfrmVideoSetup::ShowState(const TVideoSetupState& S)
{
    // Showing values is no change by the user.
    const QSignalBlocker b1(ckbVideoLogEnabled), b2(ckbAudioLogEnabled), b3(ckbCompression), b4(seFrameRate),
        b5(cmbLogRes);
    ckbVideoLogEnabled->setChecked(S.VideoLog);
    ckbAudioLogEnabled->setChecked(S.AudioLog);
    seFrameRate->setEnabled(S.RateEnabled);
    seFrameRate->setValue(S.Rate);
    ckbCompression->setEnabled(S.CompressionEnabled);
    ckbCompression->setChecked(S.Compression);
    butSetComp->setEnabled(S.CodecEnabled);
    edComp->setEnabled(S.CodecEnabled);
    edComp->setText(S.CodecText);
    cmbLogRes->setEnabled(S.ResolutionEnabled);
    // The format list is rebuilt on every refresh. An index of -1 leaves the combo with nothing
    // selected.
    cmbLogRes->clear();
    cmbLogRes->addItems(S.Resolutions);
    cmbLogRes->setCurrentIndex(S.Resolution);
}

QString TfrmVideoSetup::ChooseCodec()
{
    // A replacement chooser set by the owner takes priority over the menu.
    if (OnChooseCodec)
        return OnChooseCodec();
    QMenu menu(this);
    const QStringList names = VideoPane::CodecNames(), codes = VideoPane::CodecCodes();
    // Each codec name's action carries its code as data, paired with the name by index.
    for (int i = 0; i < names.size(); ++i)
        menu.addAction(names[i])->setData(codes[i]);
    // exec blocks until an item is chosen or the menu is dismissed, and the menu opens under the
    // button's lower-left corner. A dismissal gives a null action, which becomes an empty code.
    const QAction* chosen = menu.exec(butSetComp->mapToGlobal(QPoint(0, butSetComp->height())));
    return chosen ? chosen->data().toString() : QString();
}

void TfrmVideoSetup::FocusOptions()
{
    gbLogOptions->setFocus();
}

} // namespace Pellix
