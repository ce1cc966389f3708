/*
 * Builds the Video application's pane form: a hidden app bar, a Video toolbar whose Setup button
 * pops up the video menu at the cursor, and a TVideoTool that shows each picture the pane hands it
 * through ShowPicture. The form only holds widgets, and each menu action forwards to the
 * TVideoPane made in the constructor. PrepareMenu refills the input and format submenus from the
 * pane each time the menu is about to show. The Log Options popup writes the pane's log fields
 * directly; its Loading flag stops ShowValues from feeding its own changes back. On destruction
 * the form records whether that popup was visible, deletes it, then destroys the pane.
 */
#include "instruments/video/video_form.h"

#include "log/logger.h"
#include "shell/data_mod.h"
#include "shell/pane_form_kit.h"
#include "shell/tools/video_tool.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void RegisterVideoApp()
{
    TbaVideoForm::Register();
}

void TbaVideoForm::Register()
{
    // From now on the shell makes a TbaVideoForm for each atVideo pane.
    SetPaneFormClass<TbaVideoForm>(atVideo);
}

// --- the pane --------------------------------------------------------------------------------

TbaVideoForm::TbaVideoForm(const TAppFormArgs& Args, const TConsoleParts& Parts, TLogger* Logger,
                           TVideoDevices* Devices)
    : TPaneForm(Args)
{
    setObjectName(QStringLiteral("TbaVideoForm"));
    setWindowTitle(QStringLiteral("Video Form"));
    // The form's own registry control is replaced only when the console parts carry one.
    if (Parts.RegCtrl)
        RegCtrl = Parts.RegCtrl;
    // Default beep; OnBeep is public so it can be swapped or cleared.
    OnBeep = [] { QApplication::beep(); };
    // With neither an explicit logger nor a data module, the pane has no logger: no subscriptions,
    // no recording and no replay.
    if (!Logger && DataMod)
        Logger = DataMod->Logger;

    bmVideo = new QToolBar(this);
    bmVideo->setObjectName(QStringLiteral("bmVideo"));
    // Stays hidden; it becomes the form's AppBar at the end of the constructor.
    bmVideo->hide();
    tbVideo = new QToolBar(QStringLiteral("Video"), this);
    tbVideo->setObjectName(QStringLiteral("barVideo"));
    auto* setup = new QToolButton(tbVideo);
    setup->setObjectName(QStringLiteral("bbSetup"));
    setup->setText(QStringLiteral("Setup"));
    tbVideo->addWidget(setup);

    // Devices may be null here; the pane itself falls back to the installed devices.
    picture = new TVideoTool(this, Devices);
    picture->setObjectName(QStringLiteral("ImageEnVect1"));
    picture->SetPreview(false);
    picture->SetVideoDisplay(TDisplayMethod::dmFitToArea);

    // The picture is added with stretch 1, so it takes all the height left under the bar.
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbVideo);
    layout->addWidget(picture, 1);

    pmuVideo = new QMenu(this);
    pmuVideo->setObjectName(QStringLiteral("pmuVideo"));
    mnuInput = pmuVideo->addMenu(QStringLiteral("Video Input"));
    mnuInput->setObjectName(QStringLiteral("mnuVideoInput"));
    mnuInput->menuAction()->setToolTip(QStringLiteral("Video Input Devices"));
    mnuFormat = pmuVideo->addMenu(QStringLiteral("Video Format"));
    mnuFormat->setObjectName(QStringLiteral("mnuVideoFormat"));
    mnuFormatItem = mnuFormat->menuAction();
    // The format submenu's action is hidden, so Video Format never appears in the popup, although
    // fillFormatMenu still refills it each time.
    mnuFormatItem->setVisible(false);
    mnuConfigure = pmuVideo->addAction(QStringLiteral("Video Configure"));
    mnuConfigure->setObjectName(QStringLiteral("mnuVideoConfigure"));
    mnuConfigure->setToolTip(QStringLiteral("Video Configuration"));
    mnuDisplay = pmuVideo->addAction(QStringLiteral("Video Display"));
    mnuDisplay->setObjectName(QStringLiteral("mnuVideoDisplay"));
    mnuLogOptions = pmuVideo->addAction(QStringLiteral("Log Options"));
    mnuLogOptions->setObjectName(QStringLiteral("mnuVidSetup"));
    mnuLogOptions->setToolTip(QStringLiteral("Video Log Setup"));
    mnuSource = pmuVideo->addMenu(QStringLiteral("Video Source"));
    mnuSource->setObjectName(QStringLiteral("mnuVideoSource"));
    mnuSource->menuAction()->setToolTip(QStringLiteral("Video Input Source"));
    // Menu contents are rebuilt just before each showing, so the device list and enabled states
    // match the moment it opens.
    connect(pmuVideo, &QMenu::aboutToShow, this, [this] { PrepareMenu(); });
    connect(setup, &QToolButton::clicked, this, [this] { pmuVideo->popup(QCursor::pos()); });

    // Made after the widgets. The handlers reach pane only when triggered, which can only happen
    // once construction has finished.
    pane = std::make_unique<TVideoPane>(*this, Parts, Logger, Devices);
    connect(mnuConfigure, &QAction::triggered, this, [this] { pane->ShowConfigure(); });
    connect(mnuDisplay, &QAction::triggered, this, [this] { pane->ShowDisplay(); });
    // FillFormats runs first so the pane holds the device's format texts before the popup's
    // ShowValues lists them as resolutions.
    connect(mnuLogOptions, &QAction::triggered, this, [this] {
        pane->FillFormats();
        ToggleLogOptions();
    });
    AppBar = bmVideo;
}

TbaVideoForm::~TbaVideoForm()
{
    // Visibility is read before the popup is deleted, because the pane's destructor saves
    // settings, and LogOptionsVisible is among them.
    pane->LogOptionsVisible = logOptionsForm && logOptionsForm->isVisible();
    delete logOptionsForm.data();
    // The pane is destroyed explicitly while the form is still whole, since its destructor stops
    // logging and saves settings through this view.
    pane.reset();
}

void TbaVideoForm::AfterFirstPaint()
{
    // The base class runs first; the pane then subscribes to the logger and loads its settings.
    TBasicAppForm::AfterFirstPaint();
    pane->AfterFirstPaint();
}

void TbaVideoForm::SaveSettings()
{
    // Refreshes LogOptionsVisible so that the pane saves the popup's current state.
    pane->LogOptionsVisible = logOptionsForm && logOptionsForm->isVisible();
    pane->SaveSettings();
}

void TbaVideoForm::ShowPicture(const QImage& Image)
{
    picture->ShowImage(Image);
}

void TbaVideoForm::Beep()
{
    // OnBeep may have been cleared, so it is checked before the call.
    if (OnBeep)
        OnBeep();
}

void TbaVideoForm::PrepareMenu()
{
    fillInputMenu();
    fillFormatMenu();
    // The cameras here have no input sources.
    mnuSource->clear();
    mnuSource->setEnabled(false);
    // Inputs and Configure are disabled while the logger replays. An empty input list also
    // disables the Input submenu.
    const bool input = pane->InputMenusEnabled();
    mnuInput->setEnabled(input && !mnuInput->isEmpty());
    mnuConfigure->setEnabled(input);
    // Log options are locked while the logger either logs or replays.
    mnuLogOptions->setEnabled(pane->LogOptionsEnabled());
    mnuDisplay->setEnabled(true);
}

void TbaVideoForm::fillInputMenu()
{
    mnuInput->clear();
    // An action group is exclusive by default, so only one input shows as checked.
    auto* group = new QActionGroup(mnuInput);
    const QStringList names = pane->InputNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = mnuInput->addAction(names[i]);
        a->setCheckable(true);
        // When InputIndex is -1 (the stored input name was not found), no entry is checked.
        a->setChecked(i == pane->InputIndex);
        group->addAction(a);
        // i is captured by value. Choosing an entry stops the capture and restarts it on that
        // device.
        connect(a, &QAction::triggered, this, [this, i] { pane->SelectInput(i); });
    }
}

void TbaVideoForm::fillFormatMenu()
{
    mnuFormat->clear();
    // FillFormats may open the device briefly to read the list. No formats leaves the submenu
    // disabled.
    const QStringList texts = pane->FillFormats();
    mnuFormat->setEnabled(!texts.isEmpty());
    auto* group = new QActionGroup(mnuFormat);
    for (int i = 0; i < texts.size(); ++i) {
        QAction* a = mnuFormat->addAction(texts[i]);
        a->setCheckable(true);
        a->setChecked(i == pane->FormatIndex);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { pane->SelectFormat(i); });
    }
}

void TbaVideoForm::ToggleLogOptions()
{
    // Passes the pane's stored popup position and the popup pointer to the shared toggle, which
    // either shows or hides the Log Options popup.
    PaneForm::ToggleAppSetup(this, this, &pane->LogOptionsPosn, logOptionsForm);
}

// --- Log Options -----------------------------------------------------------------------------

TfrmPopupVideoSetup::TfrmPopupVideoSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaVideoForm*>(Data))
{
    setObjectName(QStringLiteral("frmPopupVideoSetup"));
    setWindowTitle(QStringLiteral("Log Options"));
    // Qt::Tool makes the popup a tool window.
    setWindowFlag(Qt::Tool);
    auto* top = new QVBoxLayout(this);
    ckbVidLogEnabled = new QCheckBox(QStringLiteral("Enable Video Logging"), this);
    ckbAudioLogEnabled = new QCheckBox(QStringLiteral("Enable Audio Logging"), this);
    gbLogOptions = new QGroupBox(this);
    ckbCompression = new QCheckBox(QStringLiteral("Compression On"), gbLogOptions);
    butSetComp = new QPushButton(QStringLiteral("Set Codec"), gbLogOptions);
    edComp = new QLineEdit(gbLogOptions);
    edComp->setReadOnly(true);
    codecMenu = new QMenu(butSetComp);
    butSetComp->setMenu(codecMenu);
    seFrameRate = new QSpinBox(gbLogOptions);
    // The range comes from VideoPane's limits, so an out-of-range stored rate is clamped when it
    // is shown.
    seFrameRate->setRange(VideoPane::MinFrameRate, VideoPane::MaxFrameRate);
    // Up and down only, no typing.
    if (auto* edit = seFrameRate->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    seFrameRate->setToolTip(QStringLiteral("Capture Frame Rate"));
    cmbLogRes = new QComboBox(gbLogOptions);
    auto* codecRow = new QHBoxLayout();
    codecRow->addWidget(butSetComp);
    codecRow->addWidget(edComp);
    auto* form = new QFormLayout(gbLogOptions);
    form->addRow(ckbCompression);
    form->addRow(codecRow);
    form->addRow(new QLabel(QStringLiteral("Log Frame Rate (fps)"), gbLogOptions), seFrameRate);
    form->addRow(new QLabel(QStringLiteral("Log Frame Resolution"), gbLogOptions), cmbLogRes);
    top->addWidget(ckbVidLogEnabled);
    top->addWidget(ckbAudioLogEnabled);
    top->addWidget(gbLogOptions);

    // The two lists are parallel: entry 0 pairs the caption "None" with the Uncompressed code, and
    // entry 1 pairs Mjpeg with Mjpeg.
    const QStringList names = VideoPane::CodecNames(), codes = VideoPane::CodecCodes();
    for (int i = 0; i < names.size(); ++i)
        connect(codecMenu->addAction(names[i]), &QAction::triggered, this, [this, code = codes[i]] {
            if (!Form)
                return;
            Form->Pane().VideoCodec = code;
            if (!Loading)
                ShowValues();
            gbLogOptions->setFocus();
        });
    // Video logging drives the enabled state of compression, codec, rate and resolution, so the
    // controls are refreshed after it changes.
    connect(ckbVidLogEnabled, &QCheckBox::toggled, this, [this](bool On) {
        if (Form && !Loading) {
            Form->Pane().VideoLogEnabled = On;
            ShowValues();
        }
    });
    // Nothing else depends on audio logging, so no refresh follows.
    connect(ckbAudioLogEnabled, &QCheckBox::toggled, this, [this](bool On) {
        if (Form && !Loading)
            Form->Pane().AudioLogEnabled = On;
    });
    connect(ckbCompression, &QCheckBox::toggled, this, [this](bool On) {
        if (Form && !Loading) {
            Form->Pane().CompressorEnable = On;
            ShowValues();
        }
    });
    connect(seFrameRate, &QSpinBox::valueChanged, this, [this](int V) {
        if (Form && !Loading)
            Form->Pane().FrameRate = V;
    });
    connect(cmbLogRes, &QComboBox::currentIndexChanged, this, [this](int I) {
        // Index -1 arises when the list is empty or has no valid selection; it is ignored.
        if (!Form || Loading || I < 0)
            return;
        Form->Pane().FormatIndex = I;
        // Stores the chosen text as VideoFormat, which is the value saved to the registry.
        Form->Pane().UpdateFormatText();
        ShowValues();
        gbLogOptions->setFocus();
    });
    // Fills the controls from the pane once at creation.
    ShowValues();
}

void TfrmPopupVideoSetup::ShowValues()
{
    if (!Form)
        return;
    const TVideoPane& p = Form->Pane();
    // The previous flag is saved and restored rather than cleared, so a caller that set Loading
    // keeps it after this call.
    const bool wasLoading = Loading;
    Loading = true;
    ckbVidLogEnabled->setChecked(p.VideoLogEnabled);
    ckbAudioLogEnabled->setChecked(p.AudioLogEnabled);
    ckbCompression->setChecked(p.CompressorEnable);
    // Compression can be set only with video logging on. The codec button and text also need
    // compression on.
    ckbCompression->setEnabled(p.VideoLogEnabled);
    const bool codec = p.CompressorEnable && p.VideoLogEnabled;
    butSetComp->setEnabled(codec);
    edComp->setEnabled(codec);
    // Shows "None" for the Uncompressed code and other codes as they are.
    edComp->setText(VideoPane::CodecText(p.VideoCodec));
    seFrameRate->setValue(p.FrameRate);
    seFrameRate->setEnabled(p.VideoLogEnabled);
    // Refilled on every call. When FormatIndex is past the list (for example 3 with only 2 texts),
    // the selection is set to -1.
    cmbLogRes->clear();
    cmbLogRes->addItems(p.FormatTexts());
    cmbLogRes->setCurrentIndex(p.FormatIndex < cmbLogRes->count() ? p.FormatIndex : -1);
    cmbLogRes->setEnabled(p.VideoLogEnabled);
    Loading = wasLoading;
}
