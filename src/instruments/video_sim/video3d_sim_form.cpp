/*
 * Builds the video simulator pane's widgets and connects them to TVideo3DSimPane, which holds the
 * logic and reaches the widgets only through the view calls this form implements. A video tool and
 * a 3D world widget share one grid cell. One set of "Video" actions is shared by the bar's menu
 * and the right-click popup, and both refresh their enabled state before showing. The constructor
 * hands the pane's control node links to the tool and the world before calling pane->Start(), and
 * the destructor unhooks them before the pane goes. The Log Options popup writes straight into the
 * pane's log fields and rereads them after each change.
 */
#include "instruments/video_sim/video3d_sim_form.h"

#include "core/con_defs.h"
#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "instruments/capture_source/video_config_dialog.h"
#include "scene/simulator/d3d_world_widget.h"
#include "scene/simulator/world_video_control.h"
#include "shell/main_window_host.h"
#include "shell/pane_form_kit.h"
#include "shell/tools/video_tool.h"
#include "shell/tools/video_tool_control.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The world as the node drives it, whose widget shows and hides with it.
class TVideo3DSimWorldLink : public TWorldVideoControl
{
public:
    // The world pointer is taken from the widget here, so Widget must be alive at construction;
    // afterwards the widget is only reached through the QPointer.
    explicit TVideo3DSimWorldLink(TD3DWorldWidget* Widget) : TWorldVideoControl(&Widget->World()), widget(Widget) {}

    bool LoadScene(const QString& Name, QString& Status) override
    {
        // The widget's visibility is set whether or not the load succeeded: it shows only when the
        // model is initialized and its Visible is true, so a failed load on an uninitialized world
        // leaves it hidden.
        const bool loaded = TWorldVideoControl::LoadScene(Name, Status);
        // A loaded scene shows itself (the model's Visible).
        if (widget)
            widget->setVisible(widget->World().Initialized() && widget->World().Visible);
        return loaded;
    }
    void SetVisible(bool Value) override
    {
        // The model takes the value first and the widget follows; once the widget has been deleted
        // only the model changes.
        TWorldVideoControl::SetVisible(Value);
        if (widget)
            widget->setVisible(Value);
    }

private:
    // Becomes null when the widget is deleted, which is what the null checks in both overrides
    // rely on.
    QPointer<TD3DWorldWidget> widget;
};

} // namespace

void TbaVideo3DSimForm::Register()
{
    // Ties the pane type atVideo3DSim to this form class.
    SetPaneFormClass<TbaVideo3DSimForm>(atVideo3DSim);
}

// The pane and the world get PartsWithFormStore's copy of Parts, not Parts itself; self is a
// QPointer to this form, later given to the log options as their parent.
TbaVideo3DSimForm::TbaVideo3DSimForm(const TAppFormArgs& Args, const TConsoleParts& Parts, TVideoDevices* Devices)
    : TPaneForm(Args), parts(PartsWithFormStore(Parts, Args)), self(this)
{
    setObjectName(QStringLiteral("TbaVideo3DSimForm"));
    setWindowTitle(QStringLiteral("Video 3D Sim"));

    // The main-menu bar with "Video", and the bar "Video" with "Setup".
    bmVideo = new QToolBar(this);
    bmVideo->setObjectName(QStringLiteral("bmVideo"));
    mnuVideo = new QMenu(QStringLiteral("Video"), this);
    mnuVideo->setObjectName(QStringLiteral("mnuVideo"));
    auto* videoButton = new QToolButton(bmVideo);
    videoButton->setText(QStringLiteral("Video"));
    videoButton->setMenu(mnuVideo);
    videoButton->setPopupMode(QToolButton::InstantPopup);
    bmVideo->addWidget(videoButton);
    tbVideo = new QToolBar(QStringLiteral("Video"), this);
    tbVideo->setObjectName(QStringLiteral("barVideo"));
    // pmuMain is created further down, but the lambda only runs on a click, after construction has
    // finished.
    PaneForm::AddSetupButton(tbVideo, "bbSetup", [this] { pmuMain->popup(QCursor::pos()); });

    videoTool = new TVideoTool(this, Devices);
    videoTool->setObjectName(QStringLiteral("VideoTool"));
    videoTool->SetVideoDisplay(TDisplayMethod::dmMaintainAspect);
    videoTool->SetPreview(true);
    // Right-button presses on the video tool reach eventFilter, which opens the main menu there.
    videoTool->installEventFilter(this);

    d3dWorld = new TD3DWorldWidget(this);
    d3dWorld->setObjectName(QStringLiteral("D3DWorld"));
    TD3DWorldModel& world = d3dWorld->World();
    world.SetRegistry(parts.RegCtrl);
    world.SetParticleDensity(20);
    world.SetParticlesEnabled(true);
    // The registry and particle settings are given to the model before Loaded() is called.
    world.Loaded();
    // What a scene could not take shows as the pane's message.
    world.OnStatus = [this](const QString& Text) { PaneMessage(Text); };
    // Hidden until a scene loads or the node makes the world visible through the world link.
    d3dWorld->hide();

    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbVideo);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("panBody"));
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    videoTool->setParent(body);
    d3dWorld->setParent(body);
    stack->addWidget(videoTool, 0, 0);
    // Both widgets fill cell 0,0, and d3dWorld was reparented last, so it lies over the video
    // tool; hiding it uncovers the video.
    stack->addWidget(d3dWorld, 0, 0);
    layout->addWidget(body, 1);

    pmuMain = new QMenu(this);
    pmuMain->setObjectName(QStringLiteral("pmuMain"));
    // newItem puts each action in both pmuMain and mnuVideo, so one triggered connection serves
    // both menus.
    mnuSource = newItem(QStringLiteral("Source"), "mnuSource", QStringLiteral("Select Video Device"));
    mnuConfig = newItem(QStringLiteral("Configure"), "mnuConfig", QStringLiteral("Video Configure"));
    mnuLogOptions = newItem(QStringLiteral("Log Options"), "mnuLogOptions", QString());
    mnuDisplay = newItem(QStringLiteral("Display"), "mnuDisplay", QString());
    mnuCompression = newItem(QStringLiteral("Compression"), "mnuCompression", QString());
    // Both menus run PrepareMenu just before they show, so the items reflect the current devices,
    // dialogs and logging state.
    connect(pmuMain, &QMenu::aboutToShow, this, [this] { PrepareMenu(); });
    connect(mnuVideo, &QMenu::aboutToShow, this, [this] { PrepareMenu(); });
    AppBar = bmVideo;

    pane = std::make_unique<TVideo3DSimPane>(*this, parts);
    toolLink = std::make_unique<TVideoToolControl>(videoTool);
    worldLink = std::make_unique<TVideo3DSimWorldLink>(d3dWorld);
    // The links are created before the pane's node gets them; the header declares them before the
    // pane, so they are destroyed after it.
    pane->Control().SetVideoTool(toolLink.get());
    pane->Control().SetWorld(worldLink.get());
    // Centred on the main window where there is one.
    pane->ShowConfig = [this](TVidConfig& Config) {
        // The config dialog's result is the pane's answer: false leaves SourceClick without
        // changes.
        QWidget* parent = MainWindowDialogParent();
        return ShowVideoConfig(Config, parent ? parent : this);
    };
    // The popup is made on demand into Form; its constructor casts its Data to this form and does
    // nothing without one.
    pane->LogOptions.Open = [this](QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form) {
        OpenPopupOf<TfrmPopupVideo3DSimSetup>(this, Owner, Posn, Form);
    };
    pane->LogOptions.SetParent(&self);
    connect(mnuSource, &QAction::triggered, this, [this] { pane->SourceClick(); });
    connect(mnuConfig, &QAction::triggered, this, [this] { videoTool->ShowSourceDialog(); });
    connect(mnuDisplay, &QAction::triggered, this, [this] { videoTool->ShowDisplayDialog(); });
    connect(mnuCompression, &QAction::triggered, this, [this] { videoTool->ShowCompressorDialog(); });
    connect(mnuLogOptions, &QAction::triggered, this, [this] { pane->ToggleLogOptions(); });
    // Start runs last because it loads settings, sets the scene frame rate through d3dWorld and
    // activates the node, which by then has its tool and world.
    pane->Start();
}

TbaVideo3DSimForm::~TbaVideo3DSimForm()
{
    // The node lets go of what it drives before the pane, the links or the world go.
    pane->Control().SetWorld(nullptr);
    pane->Control().SetVideoTool(nullptr);
    // Reset here, while the widgets still exist, because the pane's destructor calls
    // view.StopVideo and SaveSettings, which read the video tool's preview size.
    pane.reset();
    // Cleared once the pane is gone, so world status texts can no longer reach PaneMessage during
    // teardown.
    d3dWorld->World().OnStatus = nullptr;
}

// The tooltip is set only when Hint is non-empty; Log Options, Display and Compression have none.
QAction* TbaVideo3DSimForm::newItem(const QString& Caption, const char* Name, const QString& Hint)
{
    auto* a = new QAction(Caption, this);
    a->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty())
        a->setToolTip(Hint);
    pmuMain->addAction(a);
    mnuVideo->addAction(a);
    return a;
}

void TbaVideo3DSimForm::AfterFirstPaint()
{
    // The base class runs first, then the pane plays or selects devices and subscribes to the
    // logger.
    TBasicAppForm::AfterFirstPaint();
    pane->AfterFirstPaint();
}

void TbaVideo3DSimForm::SaveSettings()
{
    pane->SaveSettings();
}

void TbaVideo3DSimForm::PrepareMenu()
{
    mnuSource->setEnabled(pane->SourceEnabled());
    // Configure, Display and Compression depend on what the video tool offers; Source and Log
    // Options depend on the pane.
    mnuConfig->setEnabled(videoTool->HasSourceDialog());
    mnuDisplay->setEnabled(videoTool->HasDisplayDialog());
    mnuCompression->setEnabled(videoTool->HasCompressorDialog());
    mnuLogOptions->setEnabled(pane->LogOptionsEnabled());
}

bool TbaVideo3DSimForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the video tool has this filter, so a right-click over the world widget does not open
    // the menu.
    if (Watched == videoTool && Event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(Event);
        if (e->button() == Qt::RightButton) {
            pmuMain->popup(e->globalPosition().toPoint());
            // Returning true keeps the press from the video tool; every other event goes to the
            // base filter.
            return true;
        }
    }
    return TPaneForm::eventFilter(Watched, Event);
}

// --- TVideo3DSimView ---------------------------------------------------------------------------

QStringList TbaVideo3DSimForm::VideoDeviceNames() const
{
    return videoTool->DeviceNames();
}

QStringList TbaVideo3DSimForm::VideoCompressorNames() const
{
    return videoTool->CompressorNames();
}

void TbaVideo3DSimForm::SelectVideoDevice(int Index)
{
    videoTool->SetVideoDevice(Index);
}

void TbaVideo3DSimForm::SelectVideoCompressor(int Index)
{
    videoTool->SetCompressor(Index);
}

QSize TbaVideo3DSimForm::VideoPreviewSize() const
{
    return videoTool->PreviewSize();
}

void TbaVideo3DSimForm::SetVideoPreviewSize(const QSize& Size)
{
    videoTool->SetPreviewSize(Size.width(), Size.height());
}

void TbaVideo3DSimForm::SetVideoCaptureFormat(const QSize& Size, int FrameRate)
{
    videoTool->SetCaptureFormat(Size, FrameRate);
}

bool TbaVideo3DSimForm::StartVideoCapture(const QString& FileName)
{
    // On failure the tool's status becomes the pane message; LogStateChanged ignores the returned
    // false, so logging goes on.
    if (videoTool->StartCapture(FileName))
        return true;
    PaneMessage(videoTool->Status());
    return false;
}

void TbaVideo3DSimForm::StopVideoCapture()
{
    videoTool->StopCapture();
}

bool TbaVideo3DSimForm::VideoCapturing() const
{
    return videoTool->Capturing();
}

void TbaVideo3DSimForm::PlayVideoFile(const QString& FileName)
{
    if (!videoTool->PlayFile(FileName, true))
        PaneMessage(videoTool->Status());
}

int64_t TbaVideo3DSimForm::VideoLength() const
{
    return videoTool->VideoLength();
}

void TbaVideo3DSimForm::SeekVideoFrame(int64_t Frame)
{
    videoTool->SeekFrame(Frame);
}

void TbaVideo3DSimForm::StopVideo()
{
    videoTool->Stop();
}

void TbaVideo3DSimForm::SetSceneFrameRate(int Fps)
{
    // The scene rate goes to the world model, not to the video tool.
    d3dWorld->World().SetFrameRate(Fps);
}

// --- Log Options -------------------------------------------------------------------------------

TfrmPopupVideo3DSimSetup::TfrmPopupVideo3DSimSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), App(qobject_cast<TbaVideo3DSimForm*>(Data))
{
    setObjectName(QStringLiteral("frmPopupVideo3DSimSetup"));
    setWindowTitle(QStringLiteral("Log Options"));
    // A tool window.
    setWindowFlag(Qt::Tool);
    auto* top = new QVBoxLayout(this);
    ckbLogEnabled = new QCheckBox(QStringLiteral("Log Enabled"), this);
    ckbLogEnabled->setObjectName(QStringLiteral("ckbLogEnabled"));
    top->addWidget(ckbLogEnabled);

    rgResolution = new QGroupBox(QStringLiteral(" Resolution "), this);
    rgResolution->setObjectName(QStringLiteral("rgResolution"));
    auto* radios = new QGridLayout(rgResolution);
    auto* group = new QButtonGroup(rgResolution);
    const QStringList names = Video3DSim::ResolutionNames();
    for (int i = 0; i < names.size(); ++i) {
        // Each button's id is its index in ResolutionNames, which idClicked hands on as
        // VideoLogResolution.
        rbResolution[i] = new QRadioButton(names[i], rgResolution);
        group->addButton(rbResolution[i], i);
        radios->addWidget(rbResolution[i], i, 0);
        // Buttons below vrCustom get a red star, the mark the note at the bottom explains.
        if (i < Video3DSim::vrCustom) {
            auto* star = new QLabel(QStringLiteral("*"), rgResolution);
            star->setStyleSheet(QStringLiteral("color: red"));
            radios->addWidget(star, i, 1);
        }
    }
    top->addWidget(rgResolution);

    gbCustomRes = new QGroupBox(this);
    gbCustomRes->setObjectName(QStringLiteral("gbCustomRes"));
    auto* custom = new QGridLayout(gbCustomRes);
    cbResolution = new QComboBox(gbCustomRes);
    cbResolution->setObjectName(QStringLiteral("cbResolution"));
    cbResolution->addItems(Video3DSim::CustomResNames());
    seFrameRate = new QSpinBox(gbCustomRes);
    seFrameRate->setObjectName(QStringLiteral("seFrameRate"));
    seFrameRate->setRange(Video3DSim::MinFrameRate, Video3DSim::MaxFrameRate);
    // A starting value only; RefreshControls sets the pane's rate at the end of the constructor.
    seFrameRate->setValue(Video3DSim::DefaultFrameRate);
    seFrameRate->setToolTip(QStringLiteral("Capture Frame Rate"));
    // Its buttons only, no typing.
    if (auto* edit = seFrameRate->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    custom->addWidget(new QLabel(QStringLiteral("Resolution"), gbCustomRes), 0, 0);
    custom->addWidget(cbResolution, 1, 0);
    custom->addWidget(new QLabel(QStringLiteral("Frame Rate (fps)"), gbCustomRes), 0, 1);
    custom->addWidget(seFrameRate, 1, 1);
    top->addWidget(gbCustomRes);
    auto* note = new QLabel(QStringLiteral("* or nearest equivalent"), this);
    note->setStyleSheet(QStringLiteral("color: red"));
    top->addWidget(note);

    // RefreshControls sets the controls itself, which emits these signals; refreshing keeps those
    // signals from being written back to the pane and from starting another refresh.
    connect(ckbLogEnabled, &QCheckBox::toggled, this, [this](bool On) {
        if (!App || refreshing)
            return;
        App->Pane().VideoLogEnabled = On;
        RefreshControls();
    });
    // After a resolution change the scene rate is reapplied, and the refresh enables the custom
    // controls only for vrCustom.
    connect(group, &QButtonGroup::idClicked, this, [this](int Id) {
        if (!App || refreshing)
            return;
        App->Pane().VideoLogResolution = Id;
        App->Pane().ApplySceneFrameRate();
        RefreshControls();
    });
    connect(cbResolution, &QComboBox::currentIndexChanged, this, [this](int I) {
        // Index -1, from a cleared box, is never stored.
        if (App && !refreshing && I >= 0)
            App->Pane().VideoLogCustomRes = I;
    });
    connect(seFrameRate, &QSpinBox::valueChanged, this, [this](int V) {
        if (App && !refreshing) {
            // No refresh here, because the rate does not change which controls are enabled.
            App->Pane().VideoLogFrameRate = V;
            App->Pane().ApplySceneFrameRate();
        }
    });
    RefreshControls();
}

void TfrmPopupVideo3DSimSetup::RefreshControls()
{
    if (!App)
        return;
    const TVideo3DSimPane& p = App->Pane();
    refreshing = true;
    ckbLogEnabled->setChecked(p.VideoLogEnabled);
    // With logging off, the radio group and both custom controls are disabled.
    rgResolution->setEnabled(p.VideoLogEnabled);
    const bool custom = p.VideoLogEnabled && p.VideoLogResolution == Video3DSim::vrCustom;
    cbResolution->setEnabled(custom);
    seFrameRate->setEnabled(custom);
    // Four buttons, one per ResolutionNames entry; a VideoLogResolution outside 0..3 leaves all of
    // them unchecked.
    for (int i = 0; i < 4; ++i)
        rbResolution[i]->setChecked(i == p.VideoLogResolution);
    // A stored custom index outside the combo's items shows as no selection, and the pane keeps
    // its value.
    cbResolution->setCurrentIndex(p.VideoLogCustomRes >= 0 && p.VideoLogCustomRes < cbResolution->count()
                                      ? p.VideoLogCustomRes
                                      : -1);
    // The spin box clamps the shown value to its range; VideoLogFrameRate itself is not changed.
    seFrameRate->setValue(p.VideoLogFrameRate);
    refreshing = false;
}
