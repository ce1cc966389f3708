/*
 * Runs the Tavix pane. It builds two pod clients, two bathy clients, a sonar client and the hand
 * controller, attaches each to the pane and routes their events to the read-outs, the view and the
 * sonar road. Readings go through TTavixReadouts, which tells readingsFrame when something is
 * owed; each picture frame then releases them. Start loads settings and then activates the heads
 * by their switches and keys. Stop deactivates them but keeps the switches, and the destructor
 * calls Stop before it unhooks every callback. Popup items are answered either by the picture
 * tool, through the flag table, or by the head that owns the form.
 */
#include "instruments/pod/tavix_pane.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"
#include "sonar/son_plot.h"
#include "widgets/son_cols.h"

#include <cmath>

namespace {

// The picture's popups behind the menu items, by their enable flags ("" for the others).
constexpr std::array<const char*, TTavixPane::PopupItemCount> tavixPanePictureFlags = {
    "", "CursorFormEnable", "MarkerFormEnable", "", "DisplayFormEnable", "PositionFormEnable", "", "ZoomEnable",
    "ZoomFormEnable", "", "", "", "", "", ""};

// Hand-controller key -> camera move kind; -1: not a camera key.
int tavixPaneCamKind(uint8_t Key)
{
    // Keys 0 to 3 pan and tilt, and 5 and 11 focus. Key 4, the pod switch, is not a camera key
    // here.
    switch (Key) {
    case 0: return TTavixPane::cmLeft;
    case 1: return TTavixPane::cmDown;
    case 2: return TTavixPane::cmRight;
    case 3: return TTavixPane::cmUp;
    case 5: return TTavixPane::cmFocusIn;
    case 11: return TTavixPane::cmFocusOut;
    default: return -1;
    }
}

QString tavixPaneFlag(const char* Name)
{
    return QString::fromLatin1(Name);
}

} // namespace

// road is built on *sonClient, and interpolator, pictureTool and acoZoom are taken from road. The
// later code checks each of these three for null before use. readingsFrame's callback uses
// readouts, which is made only in the body. It cannot run before then, because no head is active
// until Start.
TTavixPane::TTavixPane(TSonPlot& Plot, TSonCols& Colours, TTavixPaneView& View, const TConsoleParts& Parts)
    : plot(Plot), colours(Colours), view(View), parts(Parts), sonClient(std::make_unique<TConSonar>()),
      readingsFrame([this] { readouts->ShowOwed(); }),
      road(*sonClient, Plot, this, false), interpolator(road.Interpolator()), pictureTool(road.PictureTool()),
      acoZoom(road.AcoZoom())
{
    // Every head goes through the same AttachToPane with this pane's view and parts.
    const auto attach = [this](TConHead& h) { AttachToPane(h, view, parts); };
    // Pods and bathy heads are numbered 1 and 2; podIndex maps the number to its array slot.
    for (int p : {1, 2}) {
        auto& pod = pods[podIndex(p)];
        pod = std::make_unique<TConTavix>();
        pod->setObjectName(QStringLiteral("TavixClient%1").arg(p));
        pod->Tag = p;
        attach(*pod);
        wirePod(p);

        auto& b = bathy[podIndex(p)];
        b = std::make_unique<TConBathy>();
        b->setObjectName(QStringLiteral("BathyClient%1").arg(p));
        b->Tag = p;
        b->DepthAlarmEnable = false;
        // Without globals in the parts, the bathy head keeps its own.
        if (parts.Globals)
            b->Globals = parts.Globals;
        attach(*b);
        wireBathy(p);
    }
    sonClient->setObjectName(QStringLiteral("SonClient1"));
    sonClient->AlignToSteps = false;
    attach(*sonClient);
    wireSonar();

    vusk.setObjectName(QStringLiteral("VuskClient1"));
    vusk.SetConnection(parts.Connection);
    // Knob turns go straight to the sonar, whichever pod the hand controller is on.
    vusk.OnVuskKnob = [this](TConVusk*, TPotCodes Knob, int Change) { sonClient->KnobChange(uint8_t(Knob), Change); };
    vusk.OnVuskKey = [this](TConVusk*, TButCodes Key) { VuskKey(uint8_t(Key)); };
    vusk.OnVuskKeyUp = [this](TConVusk*, TButCodes Key) { VuskKeyUp(uint8_t(Key)); };
    vusk.OnVuskKeyState = [this](TConVusk*, TButCodeSet KeyStat, TButCodeSet, TButCodeSet) {
        // Only the first key set is used; it is the held-key snapshot that VuskKeyState
        // re-presses.
        VuskKeyState(KeyStat.word());
    };
    vusk.OnTimeout = [this](TConVusk*) { view.PaneMessage(QStringLiteral("Timeout From Vusk")); };

    // readouts is created after every head callback is wired. Those callbacks only fire once Start
    // activates the heads.
    readouts = std::make_unique<TTavixReadouts>(view);
    readouts->OnOwed = [this] { readingsFrame.Owe(); };
    // Each frame the picture draws takes the waiting readings to the screen with it.
    plot.OnFrame = [this] { readingsFrame.PictureFrame(); };

    KeepColourScheme(colours, this, view);
}

TTavixPane::~TTavixPane()
{
    // Stop first deactivates the heads; only then are the callbacks cleared, so no late event
    // reaches a pane being destroyed.
    Stop();
    vusk.OnVuskKnob = nullptr;
    vusk.OnVuskKey = vusk.OnVuskKeyUp = nullptr;
    vusk.OnVuskKeyState = nullptr;
    vusk.OnTimeout = nullptr;
    vusk.SetActive(false);
    vusk.SetConnection(nullptr);
    for (auto& p : pods) {
        p->OnTavixData = nullptr;
        p->SetActive(false);
    }
    for (auto& b : bathy) {
        b->OnBathyData = nullptr;
        b->SetActive(false);
    }
    sonClient->SetActive(false);
    // plot is only referenced, so its frame hook must not be left calling into this pane's
    // readingsFrame.
    plot.OnFrame = nullptr;
    readouts->OnOwed = nullptr;
}

TConGlobals& TTavixPane::Globals() const
{
    // The globals from the parts win; without them the current globals are used.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

bool TTavixPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

QString TTavixPane::headKeyOf(const QString& Name)
{
    // A blank name gives a blank key, which leaves that head unkeyed, so the enable functions keep
    // it inactive. For example, "X" becomes "Heads\X".
    return Name.isEmpty() ? QString() : QStringLiteral("Heads\\") + Name;
}

// --- wiring --------------------------------------------------------------------------------------

void TTavixPane::wirePod(int P)
{
    TConTavix& pod = Pod(P);
    pod.OnParams = [this, P](TConHead*, TNodes nd) {
        // New parameters may change camera enables, line select or CP reference, so the camera
        // group is redrawn.
        showCameras(P);
        view.PaneMessage(QStringLiteral("Params for Tavix %1 %2").arg(P).arg(nd));
    };
    ShowHeadReplies(pod, view, QStringLiteral("Tavix Head"));
    pod.OnMaster = [this, P](TConHead*, TNodes nd) {
        // Master changes for other nodes are ignored.
        if (nd == Pod(P).Node())
            view.ShowMaster(Pod(P).CanSend(), Pod(P).Paused);
    };
    pod.OnTimeout = [this, P](TConHead*, TNodes nd) {
        view.PaneMessage(QStringLiteral("Timeout From Tavix Head %1").arg(nd));
        // The read-outs of that pod are told it timed out.
        readouts->PodTimeout(P);
    };
    pod.OnTavixData = [this, P](TConTavix* Sender, const TTavixData&) { readouts->PodData(P, Sender->Values()); };
}

void TTavixPane::wireBathy(int B)
{
    TConBathy& b = Bathy(B);
    // Bathy readings reach the read-outs with the global velocity of sound.
    b.OnBathyData = [this, B](TConBathy* Sender, const TBathyData&) { readouts->BathyData(B, TavixBathyValuesOf(*Sender), Globals().VOS()); };
    b.OnTimeout = [this, B](TConHead*, TNodes nd) {
        view.PaneMessage(QStringLiteral("Timeout From Bathy Head %1").arg(nd));
        readouts->BathyTimeout(B);
    };
    b.OnVersion = [this](TConHead*, TNodes nd, const TVersionInfo&) {
        view.PaneMessage(QStringLiteral("Version From Bathy Head %1").arg(nd));
    };
    b.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg&) {
        view.PaneMessage(QStringLiteral("BBUser From Bathy Head %1").arg(nd));
    };
}

void TTavixPane::wireSonar()
{
    TConSonar& s = *sonClient;
    s.OnPing = [this](TConSonar*, TNodes, const TSonarPing& p) { SonClientData(p); };
    s.OnParams = [this](TConHead*, TNodes) { ApplyRangeAndBins(); };
    s.OnVersion = [this](TConHead*, TNodes nd, const TVersionInfo&) {
        view.PaneMessage(QStringLiteral("Version From Sonar Head %1").arg(nd));
    };
    s.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg&) {
        view.ShowTilt(sonClient->HasTilt);
        view.EnableSonarControls(sonClient->CanSend(), sonClient->CanSend() && !sonClient->SingleFrequency);
        view.PaneMessage(QStringLiteral("BBUser From Sonar Head %1").arg(nd));
    };
    s.OnMotorErr = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Centre Err %1").arg(nd)); };
    s.OnTimeout = [this](TConHead*, TNodes nd) {
        if (nd == sonClient->Node())
            view.PaneMessage(QStringLiteral("Timeout From Sonar %1").arg(nd));
    };
    s.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd == sonClient->Node())
            SonClientMaster();
    };
    // Feet, fathoms or yards on the sonar make the whole pane imperial; the pane then sets the
    // sonar to 0 or 1 (an unchanged unit raises nothing more).
    s.OnUnitChange = [this](TConHead*, TNodes) {
        // Only the low two bits select the unit name. Unit 0 keeps the pane metric, and any of 1
        // to 3 makes it imperial.
        const uint8_t u = sonClient->Units() & 3;
        view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[u]));
        SetUnits(u == 0 ? 0 : 1);
    };
}

// --- creation, settings --------------------------------------------------------------------------

void TTavixPane::Start()
{
    // Pod 1 takes the pane's own head key; the other heads get theirs from the settings in
    // LoadSettings. LoadSettings must come before the enables, since they read its switches and
    // keys.
    Pod(1).Key = view.PaneHeadKey();
    LoadSettings();
    view.RefreshFrequency();
    enablePod(1, Tavix1Enable);
    enablePod(2, Tavix2Enable);
    EnableSonar(Sonar1Enable);
    enableBathy(1, Bathy1Enable);
    enableBathy(2, Bathy2Enable);
    vusk.SetActive(true);
    view.ShowVuskPod(vuskPod);
    ApplyRangeAndBins();
    road.ApplyInterpolatorSteps();
    // started lets Stop run only after a Start, and only once.
    started = true;
}

void TTavixPane::Stop()
{
    if (!started)
        return;
    started = false;
    vusk.SetActive(false);
    // The fields are saved before; these switches are not.
    const std::array<bool, 5> keep = {Tavix1Enable, Tavix2Enable, Sonar1Enable, Bathy1Enable, Bathy2Enable};
    // enablePod, EnableSonar and enableBathy each write their Value into the switch, so the saved
    // values are put back below.
    enablePod(1, false);
    enablePod(2, false);
    EnableSonar(false);
    enableBathy(1, false);
    enableBathy(2, false);
    Tavix1Enable = keep[0];
    Tavix2Enable = keep[1];
    Sonar1Enable = keep[2];
    Bathy1Enable = keep[3];
    Bathy2Enable = keep[4];
}

void TTavixPane::Activated()
{
    view.HighlightSonarControls(true);
    // Activating the pane highlights the sonar controls and takes the hand controller.
    vusk.TakeControl();
}

void TTavixPane::LoadSettings()
{
    // PopupParent reaches the heads and tools even when there is no settings store.
    for (auto& p : pods)
        p->PopupParent = PopupParent;
    for (auto& b : bathy)
        b->PopupParent = PopupParent;
    sonClient->PopupParent = PopupParent;
    for (TSonarTool* t : {static_cast<TSonarTool*>(interpolator), static_cast<TSonarTool*>(pictureTool),
                          static_cast<TSonarTool*>(acoZoom)})
        if (t)
            t->PopupParent = PopupParent;
    if (!hasStore())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    const QString key = view.PaneKey();
    // The defaults apply when a value was never saved: pod 1 and the sonar on, pod 2 and both
    // bathy heads off.
    ShowHints = reg.ReadBool(key, QStringLiteral("ShowHints"), true);
    view.ShowHints(ShowHints);
    AppSetupFormPosn = reg.ReadPoint(key, QStringLiteral("AppSetupFormPosn"), QPoint());
    AppSetupFormEnable = reg.ReadBool(key, QStringLiteral("AppSetupFormEnable"), true);
    AppSetupFormVisible = reg.ReadBool(key, QStringLiteral("AppSetupFormVisible"), false);
    Tavix1Enable = reg.ReadBool(key, QStringLiteral("Tavix1Enable"), true);
    Tavix2Enable = reg.ReadBool(key, QStringLiteral("Tavix2Enable"), false);
    Sonar1Enable = reg.ReadBool(key, QStringLiteral("Sonar1Enable"), true);
    Bathy1Enable = reg.ReadBool(key, QStringLiteral("Bathy1Enable"), false);
    Bathy2Enable = reg.ReadBool(key, QStringLiteral("Bathy2Enable"), false);
    readouts->LoadSettings(reg, key);
    // The stored unit goes to the read-outs; the sonar is set only for 0 or 1 (see SetUnits).
    SetUnits(reg.ReadByte(key, QStringLiteral("Units"), 0));

    // A blank stored name leaves that head unkeyed (see headKeyOf).
    Bathy(1).Key = headKeyOf(reg.ReadString(key, QStringLiteral("BathyHead1"), QString()));
    Bathy(2).Key = headKeyOf(reg.ReadString(key, QStringLiteral("BathyHead2"), QString()));
    Pod(2).Key = headKeyOf(reg.ReadString(key, QStringLiteral("Head2"), QString()));
    sonClient->Key = headKeyOf(reg.ReadString(key, QStringLiteral("SonHead1"), QString()));

    // The user texts are stored as UserStr1 upwards and shown at once.
    for (int i = 0; i < int(UserStr.size()); ++i)
        UserStr[size_t(i)] = reg.ReadString(key, QStringLiteral("UserStr%1").arg(i + 1), QString());
    view.ShowUserTexts(UserStr);

    // The heads load their own settings inside the road's tool-settings load, in the order sonar,
    // bathy heads, then pods.
    road.LoadToolSettings(reg, key, [&] {
        sonClient->LoadAppSettings(&reg, key);
        for (auto& b : bathy)
            b->LoadAppSettings(&reg, key);
        for (auto& p : pods)
            p->LoadPopupSettings(&reg, key);
    });
}

void TTavixPane::SaveSettings()
{
    const auto [reg, key] = PaneSaveStore(view);
    // Without a store nothing is saved.
    if (!reg)
        return;
    // The live state of the App Setup popup replaces the loaded one whenever it can be asked.
    if (AppSetupVisible)
        AppSetupFormVisible = AppSetupVisible();
    WriteAppSetupForm(*reg, key, AppSetupFormVisible, AppSetupFormEnable, AppSetupFormPosn, true);
    for (int i = 0; i < int(UserStr.size()); ++i)
        reg->WriteString(key, QStringLiteral("UserStr%1").arg(i + 1), UserStr[size_t(i)]);
    reg->WriteBool(key, QStringLiteral("ShowHints"), ShowHints);
    reg->WriteByte(key, QStringLiteral("Units"), uint8_t(Units()));
    readouts->SaveSettings(*reg, key);
    reg->WriteBool(key, QStringLiteral("Tavix1Enable"), Tavix1Enable);
    reg->WriteBool(key, QStringLiteral("Tavix2Enable"), Tavix2Enable);
    reg->WriteBool(key, QStringLiteral("Sonar1Enable"), Sonar1Enable);
    reg->WriteBool(key, QStringLiteral("Bathy1Enable"), Bathy1Enable);
    reg->WriteBool(key, QStringLiteral("Bathy2Enable"), Bathy2Enable);

    // reg is copied into the callback, because a structured binding cannot be captured by
    // reference.
    road.SaveToolSettings(*reg, key, [&, reg = reg, &key = key] {
        sonClient->SaveAppSettings(reg, key);
        for (auto& b : bathy)
            b->SaveAppSettings(reg, key);
        for (auto& p : pods)
            p->SavePopupSettings(reg, key);
    });

    // Each head under its own key; the pods and bathy heads skip a blank one themselves.
    for (auto& p : pods)
        p->SaveParams();
    // The sonar is saved only when it has a key.
    if (SonarKeyed())
        sonClient->SaveToRegistry();
    for (auto& b : bathy)
        b->SaveParams();
}

void TTavixPane::AfterFirstPaint()
{
    // Popups are reopened only after the first paint, from the same pane key the settings use.
    TRegistryCtrl* reg = view.PaneSettings();
    if (!reg)
        return;
    const QString key = view.PaneKey();
    if (pictureTool)
        pictureTool->RestorePopups(reg, key);
    sonClient->RestorePopups(reg, key);
    for (auto& p : pods)
        p->RestorePopups(reg, key);
    for (auto& b : bathy)
        b->RestorePopups(reg, key);
    if (interpolator)
        interpolator->RestorePopups(reg, key);
    // App Setup is reopened only when it was saved as visible, is not shown yet and the toggle and
    // visibility callbacks exist.
    if (!key.isEmpty() && reg->ReadBool(key, QStringLiteral("AppSetupFormVisible"), false) && OnToggleAppSetup
        && AppSetupVisible && !AppSetupVisible())
        OnToggleAppSetup();
}

void TTavixPane::SetUserText(int Index, const QString& Text)
{
    // An index outside the user texts is ignored.
    if (Index < 0 || Index >= int(UserStr.size()))
        return;
    UserStr[size_t(Index)] = Text;
    view.ShowUserTexts(UserStr);
}

void TTavixPane::SetShowHints(bool Value)
{
    ShowHints = Value;
    view.ShowHints(Value);
}

// --- head enables --------------------------------------------------------------------------------

bool TTavixPane::PodKeyed(int P) const
{
    return !Pod(P).Key.isEmpty();
}

bool TTavixPane::SonarKeyed() const
{
    return !sonClient->Key.isEmpty();
}

bool TTavixPane::BathyKeyed(int B) const
{
    return !Bathy(B).Key.isEmpty();
}

void TTavixPane::enablePod(int P, bool Value)
{
    TConTavix& pod = Pod(P);
    // The head runs only when keyed and switched on. The switch still keeps the operator's choice
    // when it is unkeyed.
    pod.SetActive(PodKeyed(P) && Value);
    (P == 2 ? Tavix2Enable : Tavix1Enable) = Value;
    // The read-outs show "N/A"; a pod that never reported raises nothing.
    if (!pod.Active())
        readouts->PodData(P, pod.Values());
}

void TTavixPane::EnableSonar(bool Value)
{
    sonClient->SetActive(SonarKeyed() && Value);
    Sonar1Enable = Value;
    showHeadMenus();
}

void TTavixPane::enableBathy(int B, bool Value)
{
    TConBathy& b = Bathy(B);
    // Activation puts the default sources back: the operator's are applied again after it.
    const TBathyMode density = b.DensityMode(), baro = b.BarometerMode(), vos = b.LocVOSMode();
    // The sources are reapplied only on the change from inactive to active, not when a running
    // head is switched on again.
    const bool was = b.Active();
    b.SetActive(BathyKeyed(B) && Value);
    if (!was && b.Active()) {
        b.SetDensityMode(density);
        b.SetBarometerMode(baro);
        b.SetLocVOSMode(vos);
    }
    (B == 2 ? Bathy2Enable : Bathy1Enable) = Value;
    showHeadMenus();
}

void TTavixPane::showHeadMenus()
{
    // The view's head menus follow which heads are actually active, not their switches.
    view.EnableHeadMenus(sonClient->Active(), Bathy(1).Active(), Bathy(2).Active());
}

// --- units ---------------------------------------------------------------------------------------

int TTavixPane::Units() const
{
    return readouts->Units();
}

void TTavixPane::SetUnits(int Value)
{
    readouts->SetUnits(Value);
    // Other unit values reach the read-outs only; the sonar is set only to 0 or 1.
    if (Value == 0 || Value == 1)
        sonClient->SetUnits(uint8_t(Value));
}

void TTavixPane::SetDensity(double Value)
{
    readouts->SetDensity(Value);
}

int TTavixPane::GetTempAlarm() const
{
    const int c = readouts->TempAlarm;
    // The alarm is held in Celsius. With units 1 it is converted with CelsiusToFahrenheit and
    // rounded to the nearest whole number: 68.4 would give 68.
    return Units() == 1 ? int(std::nearbyint(CelsiusToFahrenheit(float(c)))) : c;
}

void TTavixPane::SetTempAlarm(int Value)
{
    // The reverse of GetTempAlarm: a Fahrenheit entry is stored as rounded Celsius.
    readouts->TempAlarm = Units() == 1 ? int(std::nearbyint(FahrenheitToCelsius(float(Value)))) : Value;
}

// --- cameras -------------------------------------------------------------------------------------

void TTavixPane::CamEnableClick(int P, int Camera, bool Down)
{
    Pod(P).SetCamEnable(Camera, Down);
}

void TTavixPane::LineSelectClick(int P)
{
    TConTavix& pod = Pod(P);
    // Flips the line select: 0 becomes 1 and 1 becomes 0.
    pod.SetLineSelect(uint8_t(1 - pod.GetParam(tpLineSelect)));
}

void TTavixPane::ZeroDepthClick(int P)
{
    // The current pressure becomes that pod's depth zero.
    readouts->ZeroDepth(P, Pod(P).Psi());
}

void TTavixPane::CpRefClick(int P, int Ref)
{
    Pod(P).SetCpRef(uint8_t(Ref));
}

void TTavixPane::CamMove(int P, int Kind, bool Pressed)
{
    TConTavix& pod = Pod(P);
    // A release sends stop on that axis only. Unknown kinds, such as the -1 from a non-camera key,
    // do nothing.
    switch (Kind) {
    case cmUp: pod.SetTilt(Pressed ? tmUp : tmStop); break;
    case cmDown: pod.SetTilt(Pressed ? tmDown : tmStop); break;
    case cmLeft: pod.SetPan(Pressed ? tmLeft : tmStop); break;
    case cmRight: pod.SetPan(Pressed ? tmRight : tmStop); break;
    case cmFocusIn: pod.SetFocus(Pressed ? tmIn : tmStop); break;
    case cmFocusOut: pod.SetFocus(Pressed ? tmOut : tmStop); break;
    default: break;
    }
}

TTavixCameraLook TTavixPane::CameraLook(int P) const
{
    const TConTavix& pod = Pod(P);
    TTavixCameraLook l;
    l.Cam1Down = pod.GetParam(tpCam1Enable) != 0;
    l.Cam2Down = pod.GetParam(tpCam2Enable) != 0;
    // Moves need camera 2 on, and the line select needs both cameras.
    l.MovesEnabled = l.Cam2Down;
    l.LineEnabled = l.Cam1Down && l.Cam2Down;
    l.LineGlyph = pod.GetParam(tpLineSelect) == 1 ? 1 : 0;
    const int cp = pod.GetParam(tpCpRef);
    // A reference above 2 gives -1, which has no radio button.
    l.CpRef = cp <= 2 ? cp : -1;
    return l;
}

void TTavixPane::showCameras(int P)
{
    view.ShowCameras(P, CameraLook(P));
}

// --- hand controller -----------------------------------------------------------------------------

void TTavixPane::VuskKey(uint8_t Key)
{
    switch (Key) {
    case 4: {
        // Stop what the hand controller moves on the old pod; keys still held stay dead until
        // released, so neither their repeats nor their release touch the new pod.
        const int old = vuskPod;
        // Each held key bit sends a stop for its kind on the old pod. For example, left held sends
        // cmLeft released, which stops the pan.
        for (uint8_t k = 0; k < 16; ++k)
            if (vuskHeld & (1u << k))
                CamMove(old, tavixPaneCamKind(k), false);
        vuskStale |= vuskHeld;
        vuskHeld = 0;
        vuskPod = old == 1 ? 2 : 1;
        view.ShowVuskPod(vuskPod);
        break;
    }
    case 5: ReverseScan(); break;
    case 6: ToggleFrequency(); break;
    case 7: {
        TIntProp* r = sonClient->Resolution();
        // Resolution steps 0, 1, 2, 3 and back to 0, but not while replaying.
        if (!view.PaneReplaying())
            r->SetValue(r->GetValue() >= 3 ? 0 : r->GetValue() + 1);
        break;
    }
    default:
        // Only keys 0 to 3 move a camera on press; the other keys do nothing here.
        if (Key <= 3)
            VuskCamKey(Key, true);
        break;
    }
}

void TTavixPane::VuskKeyUp(uint8_t Key)
{
    VuskCamKey(Key, false);
}

void TTavixPane::VuskKeyState(uint16_t KeyStat)
{
    // Only camera keys in the mask count.
    const uint16_t held = KeyStat & VuskCamKeyMask;
    // A key no longer held is free again.
    vuskStale &= held;
    // Every held key is pressed again, so its move keeps going on the current pod.
    for (uint8_t i = 0; i < 16; ++i)
        if (held & (1u << i))
            VuskCamKey(i, true);
}

void TTavixPane::VuskCamKey(uint8_t Key, bool Pressed)
{
    const int kind = tavixPaneCamKind(Key);
    if (kind < 0)
        return;
    const uint16_t bit = uint16_t(1u << Key);
    // A stale key is ignored while held. Its release only clears the stale bit and sends no stop
    // to the new pod.
    if (vuskStale & bit) {
        if (!Pressed)
            vuskStale &= uint16_t(~bit);
        return;
    }
    if (Pressed)
        vuskHeld |= bit;
    else
        vuskHeld &= uint16_t(~bit);
    // vuskHeld follows every live key so that a pod switch can stop them.
    CamMove(vuskPod, kind, Pressed);
}

// --- sonar ---------------------------------------------------------------------------------------

void TTavixPane::SonClientData(const TSonarPing& Ping)
{
    road.Ping(Ping);
}

void TTavixPane::ApplyRangeAndBins()
{
    road.ApplyRangeAndBins();
}

void TTavixPane::SonClientMaster()
{
    // Sonar controls are enabled only with control. The frequency control also needs a head that
    // is not single-frequency.
    const bool can = sonClient->CanSend();
    view.ShowMaster(can, sonClient->Paused);
    view.EnableSonarControls(can, can && !sonClient->SingleFrequency);
    // Losing control closes an open acoustic zoom form.
    if (acoZoom && !can && acoZoom->FormVisible(QStringLiteral("AcoZoomFormEnable")))
        acoZoom->ShowForm(false);
}

void TTavixPane::PlotAcoZoom()
{
    road.PlotAcoZoom();
}

void TTavixPane::ReverseScan()
{
    if (!view.PaneReplaying())
        sonClient->ReverseScan();
}

void TTavixPane::ToggleFrequency()
{
    // Nothing happens while replaying, without control or on a single-frequency head.
    if (view.PaneReplaying() || !sonClient->CanSend() || sonClient->SingleFrequency)
        return;
    // The frequency flips between 0 and 1.
    sonClient->Frequency()->SetValue(!sonClient->Frequency()->GetValue());
    view.RefreshFrequency();
}

// --- popup menu ----------------------------------------------------------------------------------

bool TTavixPane::ItemShown(TPopupItem Item) const
{
    // Items with a flag in the table are answered by the picture tool alone; the rest by the
    // switch below.
    const char* flag = tavixPanePictureFlags[Item];
    if (*flag)
        return pictureTool && pictureTool->FormEnabled(tavixPaneFlag(flag));
    switch (Item) {
    case pmAppSetup: return AppSetupFormEnable;
    case pmSonarSetup: return sonClient->PopupSlot(TConSonar::spSetup).Enable;
    case pmSonarConfig: return sonClient->PopupSlot(TConSonar::spConfig).Enable;
    case pmSonarAcoZoom: return acoZoom && acoZoom->FormEnabled(QStringLiteral("AcoZoomFormEnable"));
    case pmSonarInterpolate:
        return interpolator && interpolator->FormEnabled(QStringLiteral("InterpolateFormEnable"));
    case pmBathy1Setup: return Bathy(1).PopupSlot(TConBathy::bpSetup).Enable;
    case pmBathy2Setup: return Bathy(2).PopupSlot(TConBathy::bpSetup).Enable;
    case pmDiagTavix1: return Pod(1).DiagFormEnable();
    case pmDiagTavix2: return Pod(2).DiagFormEnable();
    default: return false;
    }
}

bool TTavixPane::ItemDown(TPopupItem Item) const
{
    // The zoom item is checked before the flag table, so its down state follows the magnifier, not
    // a form.
    if (Item == pmSonarZoom)
        return pictureTool && pictureTool->MagnifierVisible();
    const char* flag = tavixPanePictureFlags[Item];
    if (*flag)
        return pictureTool && pictureTool->FormVisible(tavixPaneFlag(flag));
    switch (Item) {
    case pmAppSetup: return AppSetupVisible && AppSetupVisible();
    case pmSonarSetup: return sonClient->PopupSlot(TConSonar::spSetup).Visible();
    case pmSonarConfig: return sonClient->PopupSlot(TConSonar::spConfig).Visible();
    case pmSonarAcoZoom: return acoZoom && acoZoom->FormVisible(QStringLiteral("AcoZoomFormEnable"));
    case pmSonarInterpolate:
        return interpolator && interpolator->FormVisible(QStringLiteral("InterpolateFormEnable"));
    case pmBathy1Setup: return Bathy(1).IsSetupVisible();
    case pmBathy2Setup: return Bathy(2).IsSetupVisible();
    case pmDiagTavix1: return Pod(1).DiagFormVisible();
    case pmDiagTavix2: return Pod(2).DiagFormVisible();
    default: return false;
    }
}

bool TTavixPane::ItemEnabled(TPopupItem Item) const
{
    // Only these four items depend on a head's state; every other item is always enabled.
    switch (Item) {
    case pmSonarAcoZoom: return sonClient->CanSend();
    case pmSonarSetup: return sonClient->Active();
    case pmBathy1Setup: return Bathy(1).Active();
    case pmBathy2Setup: return Bathy(2).Active();
    default: return true;
    }
}

void TTavixPane::ItemClick(TPopupItem Item)
{
    // Clicking zoom flips the magnifier rather than toggling a form.
    if (Item == pmSonarZoom) {
        if (pictureTool)
            pictureTool->SetMagnifierVisible(!pictureTool->MagnifierVisible());
        return;
    }
    if (const char* flag = tavixPanePictureFlags[Item]; *flag) {
        if (pictureTool)
            pictureTool->ToggleForm(tavixPaneFlag(flag));
        return;
    }
    switch (Item) {
    case pmAppSetup:
        if (OnToggleAppSetup)
            OnToggleAppSetup();
        break;
    case pmSonarSetup: sonClient->PopupSlot(TConSonar::spSetup).Toggle(); break;
    case pmSonarConfig: sonClient->PopupSlot(TConSonar::spConfig).Toggle(); break;
    case pmSonarAcoZoom:
        if (acoZoom)
            acoZoom->ToggleForm(QStringLiteral("AcoZoomFormEnable"));
        break;
    case pmSonarInterpolate:
        if (interpolator)
            interpolator->ToggleForm(QStringLiteral("InterpolateFormEnable"));
        break;
    case pmBathy1Setup: Bathy(1).ToggleSetup(); break;
    case pmBathy2Setup: Bathy(2).ToggleSetup(); break;
    case pmDiagTavix1: Pod(1).ToggleDiagForm(); break;
    case pmDiagTavix2: Pod(2).ToggleDiagForm(); break;
    default: break;
    }
}
