/*
 * Builds the ROV pane's widgets and connects them to TVideoRayPane. The constructor builds the
 * widgets, wraps the depth scale for FollowDepth, and creates the pane with the joystick map. It
 * then pushes the loaded settings back into the controls and starts the ticker last. Control
 * changes write straight into the pane's public fields through lambdas, while the pane draws
 * through the TVideoRayView methods below. Resizes of the depth scale reach the pane through
 * eventFilter, and the setup popup is held in a QPointer that the Setup button toggles.
 */
#include "instruments/rov/video_ray_form.h"

#include "instruments/rov/popups/popup_video_ray_app_setup.h"
#include "scene/joystick/vr_joy_stick_map.h"
#include "shell/app_form_classes.h"
#include "shell/pane_form_kit.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"
#include "widgets/vertical_scale.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// The depth scale as FollowDepth moves it.
class TbaVideoRayForm::TScaleAccess : public VideoRay::TDepthScale
{
public:
    // Holds only a reference, so the widget must outlive the adapter. The member order gives this:
    // depthScale is destroyed with the form's members, and the widget goes later with Qt's
    // children.
    explicit TScaleAccess(TVerticalScale& Scale) : scale(Scale) {}
    double MinValue() const override { return scale.MinValue(); }
    double MaxValue() const override { return scale.MaxValue(); }
    void SetMinValue(double X) override { scale.SetMinValue(X); }
    void SetMaxValue(double X) override { scale.SetMaxValue(X); }
    void SetCursorPos(double X) override { scale.SetCursorPos(X); }

private:
    TVerticalScale& scale;
};

namespace {

// The pane's joystick: a control map of its own on the shared joystick.
class TMapStick : public TVideoRayStick
{
public:
    // Each instance owns a TVRJoyStickMap made on the registry it is given; the key and the load
    // pass straight through.
    explicit TMapStick(TRegistryCtrl* Reg) : map(Reg) {}
    void SetKey(const QString& Key) override { map.SetKey(Key); }
    void Load() override { map.Load(); }
    bool Poll(VideoRay::TStick& V) override
    {
        // On a failed poll V is left untouched and false goes back; the pane then resets the stick
        // values to zero itself.
        if (!map.Poll())
            return false;
        V.Thrust = map.Thrust();
        V.Yaw = map.Yaw();
        V.Depth = map.Depth();
        V.OpenManip = map.OpenManip();
        V.CloseManip = map.CloseManip();
        V.ToggleCamera = map.ToggleCamera();
        V.ZoomIn = map.ZoomIn();
        V.ZoomOut = map.ZoomOut();
        V.TiltUp = map.TiltUp();
        V.TiltDown = map.TiltDown();
        return true;
    }

private:
    TVRJoyStickMap map;
};

// Range is set before the caller connects anything, so this first setting never reaches a
// valueChanged handler.
QScrollBar* newBar(Qt::Orientation O, const char* Name, int Min, int Max, QWidget* Parent)
{
    auto* b = new QScrollBar(O, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setRange(Min, Max);
    return b;
}

// A thruster bar: shows a demand, takes no input.
QScrollBar* newThrusterBar(const char* Name, QWidget* Parent)
{
    // The range is symmetric (-220..220), so a zero demand sits in the middle of the bar.
    QScrollBar* b = newBar(Qt::Vertical, Name, -VideoRay::MaxThrust, VideoRay::MaxThrust, Parent);
    // The bar only displays a demand: clicks pass through to the group box, and it takes no
    // keyboard focus.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* newButton(const QString& Caption, QWidget* Parent)
{
    auto* b = new QPushButton(Caption, Parent);
    // Keeps the button from becoming a default button that Enter would press.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void TbaVideoRayForm::Register()
{
    // Makes the shell create this form for the atVideoRay pane class.
    SetPaneFormClass<TbaVideoRayForm>(atVideoRay);
}

TbaVideoRayForm::TbaVideoRayForm(const TAppFormArgs& Args, const TConsoleParts& Parts,
                                 std::unique_ptr<TVideoRayStick> Stick)
    : TPaneForm(Args), joyMap(Stick ? std::move(Stick) : std::make_unique<TMapStick>(Args.RegCtrl))
{
    // The order below matters. build() must come first, because the depth adapter needs
    // vsVideoRayDepth. The pane needs the view ready, since its constructor reads the pane keys
    // and loads settings. showSettings then copies those loaded values into the widgets. The
    // ticker is started last, so Tick never runs without a pane.
    setObjectName(QStringLiteral("TbaVideoRayForm"));
    setWindowTitle(QStringLiteral("VideoRay"));
    const TConsoleParts parts = PartsWithFormStore(Parts, Args);
    build();
    depthScale = std::make_unique<TScaleAccess>(*vsVideoRayDepth);
    pane = std::make_unique<TVideoRayPane>(*this, parts, joyMap.get());
    showSettings();
    PaneForm::NewTicker(this, parts.Timers, [this] { pane->Tick(); });
}

TbaVideoRayForm::~TbaVideoRayForm()
{
    // setupForm is null once the popup is gone, and deleting null does nothing.
    delete setupForm.data();
    // After this, resize events on the scale no longer reach eventFilter while the form is being
    // torn down.
    vsVideoRayDepth->removeEventFilter(this);
    // Reset here so the pane's destructor, which stores settings through this view, runs while the
    // form's members and widgets still exist.
    pane.reset();
}

void TbaVideoRayForm::build()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);

    atcVideoRayCompass = new TAttitudeDisplay(this);
    atcVideoRayCompass->setObjectName(QStringLiteral("atcVideoRayCompass"));
    TAttitudeLook look = atcVideoRayCompass->Look();
    look.CompassOn = true;
    look.PitchRollOn = false;
    atcVideoRayCompass->SetLook(look);
    // Fixed to the heading tape height of the chosen font plus 4 pixels, so the strip never grows
    // with the layout.
    atcVideoRayCompass->setFixedHeight(HeadingTapeHeight(look.Font) + 4);
    top->addWidget(atcVideoRayCompass);

    auto* pan_VR = new QWidget(this);
    pan_VR->setObjectName(QStringLiteral("pan_VR"));
    auto* leds = new QHBoxLayout(pan_VR);
    leds->setContentsMargins(4, 2, 4, 2);
    ledRx = new TALed(pan_VR);
    ledRx->setObjectName(QStringLiteral("ledRx"));
    // Only Rx gets a true colour here; Tx keeps the LED's own.
    ledRx->SetTrueColor(Qt::red);
    ledTx = new TALed(pan_VR);
    ledTx->setObjectName(QStringLiteral("ledTx"));
    leds->addWidget(new QLabel(QStringLiteral("Rx"), pan_VR));
    leds->addWidget(ledRx);
    leds->addWidget(new QLabel(QStringLiteral("Tx"), pan_VR));
    leds->addWidget(ledTx);
    leds->addStretch(1);
    top->addWidget(pan_VR);

    auto* body = new QHBoxLayout;
    body->setSpacing(4);
    top->addLayout(body, 1);
    auto* controls = new QVBoxLayout;
    body->addLayout(controls, 1);

    auto* gbThr = new QGroupBox(QStringLiteral("Thrusters"), this);
    gbThr->setToolTip(QStringLiteral("Thruster Control Outputs"));
    // Routes the group box's events through eventFilter, where HintSuppressed can swallow its
    // tooltip while hints are off.
    gbThr->installEventFilter(this);
    auto* thr = new QGridLayout(gbThr);
    // The column captions are spaced by hand to sit over the three bars.
    thr->addWidget(new QLabel(QStringLiteral("Port      Stbd           Vertical"), gbThr), 0, 0, 1, 3);
    sb_PortThr = newThrusterBar("sb_PortThr", gbThr);
    sb_StbdThr = newThrusterBar("sb_StbdThr", gbThr);
    sb_VertThr = newThrusterBar("sb_VertThr", gbThr);
    thr->addWidget(sb_PortThr, 1, 0);
    thr->addWidget(sb_StbdThr, 1, 1);
    thr->addWidget(sb_VertThr, 1, 2);
    controls->addWidget(gbThr, 1);

    auto* gbLights = new QGroupBox(QStringLiteral("Lights"), this);
    auto* lights = new QVBoxLayout(gbLights);
    sbLights = newBar(Qt::Horizontal, "sbLights", 0, VideoRay::MaxLights, gbLights);
    lights->addWidget(sbLights);
    controls->addWidget(gbLights);
    // Like every control lambda here, this writes the pane field directly; it is only safe to fire
    // once the pane exists.
    connect(sbLights, &QScrollBar::valueChanged, this, [this](int V) { pane->Lights = V; });

    auto* row = new QHBoxLayout;
    auto* gbCamera = new QGroupBox(QStringLiteral("Camera"), this);
    auto* camera = new QHBoxLayout(gbCamera);
    ck_RearCamera = new QCheckBox(QStringLiteral("Rear"), gbCamera);
    ck_RearCamera->setObjectName(QStringLiteral("ck_RearCamera"));
    camera->addWidget(ck_RearCamera);
    camera->addWidget(newButton(QStringLiteral("Near"), gbCamera));
    camera->addWidget(newButton(QStringLiteral("Far"), gbCamera));
    // ShowRearCamera blocks this signal, so a change the pane makes from the joystick is not
    // written back into the pane.
    connect(ck_RearCamera, &QCheckBox::toggled, this, [this](bool On) { pane->RearCamera = On; });
    auto* gbJaw = new QGroupBox(QStringLiteral("Manipulator Jaw"), this);
    auto* jaw = new QHBoxLayout(gbJaw);
    jaw->addWidget(newButton(QStringLiteral("Open"), gbJaw));
    jaw->addWidget(newButton(QStringLiteral("Close"), gbJaw));
    row->addWidget(gbCamera);
    row->addWidget(gbJaw);
    controls->addLayout(row);

    auto* settings = new QGridLayout;
    se_DepthZero = new QSpinBox(this);
    se_DepthZero->setObjectName(QStringLiteral("se_DepthZero"));
    se_DepthZero->setRange(-500, 500);
    se_DepthZero->setSingleStep(1);
    // The value is set before connect: during build the pane does not exist yet, and a connected
    // lambda would dereference it. The range matches the clamp in LoadSettings.
    se_DepthZero->setValue(100);
    connect(se_DepthZero, &QSpinBox::valueChanged, this, [this](int V) { pane->DepthZero = V; });
    bt_AppSetup = newButton(QStringLiteral("Setup"), this);
    bt_AppSetup->setObjectName(QStringLiteral("bt_AppSetup"));
    connect(bt_AppSetup, &QPushButton::clicked, this, [this] { ToggleSetup(); });
    ck_ContraRotateProps = new QCheckBox(QStringLiteral("ContraRotating Props"), this);
    ck_ContraRotateProps->setObjectName(QStringLiteral("ck_ContraRotateProps"));
    connect(ck_ContraRotateProps, &QCheckBox::toggled, this, [this](bool On) { pane->ContraRotateProps = On; });
    ck_SquareLawThrust = new QCheckBox(QStringLiteral("SquareLaw Thrust"), this);
    ck_SquareLawThrust->setObjectName(QStringLiteral("ck_SquareLawThrust"));
    connect(ck_SquareLawThrust, &QCheckBox::toggled, this, [this](bool On) { pane->SquareLawThrust = On; });
    sb_MaxThr = newBar(Qt::Horizontal, "sb_MaxThr", 0, 100, this);
    sb_MaxSlew = newBar(Qt::Horizontal, "sb_MaxSlew", 0, 100, this);
    lbl_MaxThr = new QLabel(this);
    lbl_MaxThr->setObjectName(QStringLiteral("lbl_MaxThr"));
    lbl_MaxSlew = new QLabel(this);
    lbl_MaxSlew->setObjectName(QStringLiteral("lbl_MaxSlew"));
    // The caption is only refreshed on a change, which is why showSettings also sets it for the
    // loaded value.
    connect(sb_MaxThr, &QScrollBar::valueChanged, this, [this](int V) {
        pane->MaxThrust = V;
        lbl_MaxThr->setText(TVideoRayPane::MaxThrCaption(V));
    });
    connect(sb_MaxSlew, &QScrollBar::valueChanged, this, [this](int V) {
        pane->MaxSlew = V;
        lbl_MaxSlew->setText(TVideoRayPane::MaxSlewCaption(V));
    });
    settings->addWidget(new QLabel(QStringLiteral("Depth Zero"), this), 0, 0);
    settings->addWidget(se_DepthZero, 0, 1);
    settings->addWidget(bt_AppSetup, 0, 2);
    settings->addWidget(ck_ContraRotateProps, 1, 0, 1, 3);
    settings->addWidget(ck_SquareLawThrust, 2, 0, 1, 3);
    settings->addWidget(lbl_MaxThr, 3, 0);
    settings->addWidget(sb_MaxThr, 3, 1, 1, 2);
    settings->addWidget(lbl_MaxSlew, 4, 0);
    settings->addWidget(sb_MaxSlew, 4, 1, 1, 2);
    controls->addLayout(settings);

    // Six rows, one per ShowDemand row 1..6; column 0 holds the caption and column 1 the value.
    gr_fVFRInput = new QTableWidget(6, 2, this);
    gr_fVFRInput->setObjectName(QStringLiteral("gr_fVFRInput"));
    gr_fVFRInput->horizontalHeader()->hide();
    gr_fVFRInput->verticalHeader()->hide();
    gr_fVFRInput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const char* const labels[] = {"Thrust Dmd", "Yaw    Dmd", "Depth Dmd", "Port    Thr", "Stbd   Thr", "Vert    Thr"};
    for (int r = 0; r < 6; ++r) {
        gr_fVFRInput->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(labels[r])));
        // Empty items are created up front, so ShowDemand finds an item to set text on.
        gr_fVFRInput->setItem(r, 1, new QTableWidgetItem);
    }
    controls->addWidget(gr_fVFRInput);

    vsVideoRayDepth = new TVerticalScale(this);
    vsVideoRayDepth->setObjectName(QStringLiteral("vsVideoRayDepth"));
    // A 15 m span, matching the pane's default depthWindow of 15 and depthMargin of 3.75 until the
    // first resize arrives.
    vsVideoRayDepth->SetMaxValue(15);
    vsVideoRayDepth->SetSpanValue(15);
    vsVideoRayDepth->SetFormat(QStringLiteral("%dm"));
    vsVideoRayDepth->SetSuffix(QStringLiteral("m"));
    vsVideoRayDepth->SetCursorOn(true);
    vsVideoRayDepth->SetCursorColor(Qt::red);
    vsVideoRayDepth->setMinimumWidth(60);
    // Resize events of the scale are caught in eventFilter and passed to the pane.
    vsVideoRayDepth->installEventFilter(this);
    body->addWidget(vsVideoRayDepth);
}

void TbaVideoRayForm::showSettings()
{
    // Each setValue or setChecked that changes a widget fires its lambda, which writes the same
    // value back into the pane. Unchanged checkboxes emit nothing.
    se_DepthZero->setValue(pane->DepthZero);
    ck_ContraRotateProps->setChecked(pane->ContraRotateProps);
    ck_SquareLawThrust->setChecked(pane->SquareLawThrust);
    sb_MaxThr->setValue(pane->MaxThrust);
    sb_MaxSlew->setValue(pane->MaxSlew);
    // The captions follow changes only: show them for the loaded positions too.
    lbl_MaxThr->setText(TVideoRayPane::MaxThrCaption(pane->MaxThrust));
    lbl_MaxSlew->setText(TVideoRayPane::MaxSlewCaption(pane->MaxSlew));
    sbLights->setValue(pane->Lights);
    ck_RearCamera->setChecked(pane->RearCamera);
}

bool TbaVideoRayForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true consumes the event, so a hint event swallowed here never reaches the base
    // filter.
    if (PaneForm::HintSuppressed(this, Watched, Event, showHints))
        return true;
    // The pane check covers resize events that arrive while no pane exists. For example, a
    // 600-pixel-high scale with a span of 15 gives a 15 m window and a 3.75 m margin.
    if (Watched == vsVideoRayDepth && Event->type() == QEvent::Resize && pane)
        pane->ScaleResized(vsVideoRayDepth->SpanValue(), vsVideoRayDepth->height());
    return TPaneForm::eventFilter(Watched, Event);
}

VideoRay::TDepthScale& TbaVideoRayForm::DepthScale()
{
    return *depthScale;
}

void TbaVideoRayForm::ShowCompass(double Heading)
{
    atcVideoRayCompass->SetCompass(Heading);
}

void TbaVideoRayForm::ShowRx(bool On)
{
    ledRx->SetValue(On);
}

void TbaVideoRayForm::ToggleTx()
{
    ledTx->SetValue(!ledTx->Value());
}

void TbaVideoRayForm::ShowDemand(int Row, int Value)
{
    // Rows are 1-based: row 1 maps to grid row 0. A row outside 1..6 finds no item and is ignored.
    if (QTableWidgetItem* item = gr_fVFRInput->item(Row - 1, 1))
        item->setText(QString::number(Value));
}

void TbaVideoRayForm::ShowThrusters(int Port, int Stbd, int Vert)
{
    // Negated because a vertical scroll bar has its minimum at the top; a positive demand then
    // moves the handle up.
    sb_PortThr->setValue(-Port);
    sb_StbdThr->setValue(-Stbd);
    sb_VertThr->setValue(-Vert);
}

void TbaVideoRayForm::ShowRearCamera(bool Checked)
{
    // Blocks the toggled signal so showing the pane's own state does not write it back into
    // pane->RearCamera.
    const QSignalBlocker hold(ck_RearCamera);
    ck_RearCamera->setChecked(Checked);
}

QScrollBar* TbaVideoRayForm::Thruster(int Index) const
{
    switch (Index) {
    case 0: return sb_PortThr;
    case 1: return sb_StbdThr;
    case 2: return sb_VertThr;
    // Any index other than 0..2 gives nullptr.
    default: return nullptr;
    }
}

void TbaVideoRayForm::ToggleSetup()
{
    // Opens or closes the popup with this form as both parent and setup host; setupPosn is passed
    // along for the popup's position.
    PaneForm::ToggleAppSetup(this, this, &setupPosn, setupForm);
}

bool TbaVideoRayForm::SetupVisible() const
{
    // False once the popup has been deleted, since the QPointer then reads null.
    return PaneForm::PopupShown(setupForm);
}

TfrmPopupVideoRayAppSetup* TbaVideoRayForm::SetupForm() const
{
    return setupForm.data();
}
