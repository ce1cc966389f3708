/*
 * Turns readings from the Bathy head controller into what the pane shows, through the
 * TBathyPaneView interface. Each data message becomes a flat TBathyReading, and BathyData fills
 * every panel with a live, profile or global value. It also pushes chosen values into the shared
 * globals and feeds the depth and seabed time series and the live profile column. Where the head
 * has no value of its own, notifications from the globals fill the panels. A periodic Tick greys
 * stale panels and flashes the depth alarm. Start loads settings and subscribes; Stop, which the
 * destructor also calls, unsubscribes, saves and deactivates the controller.
 */
#include "instruments/bathy/bathy_pane.h"

#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_profile.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace BathyPane;

namespace {

// One look per profile column the chart can show, indexed by the show number: title, colour, store
// column, readout and decimals. ProfileLook clamps every index into this table.
const std::array<TProfileLook, ProfileShowCount> bathyPaneLooks = {{
    {"(metres)", Qt::yellow, scDepth, roDepth, 1},
    {"(deg.C)", Qt::lightGray, scTemp, roTemp, 2},
    {"(parts / 1000)", Qt::green, scSalinity, roSal, 2},
    {"(metres / sec)", Qt::cyan, scLocVOS, roLocVOS, 1},
    {"density", Qt::red, scLocDens, roLocDens, 4},
    {"density", Qt::magenta, scMeanDens, roMeanDens, 4},
}};

const QString bathyPaneNA = QStringLiteral("N/A");
const QString bathyPaneInvalid = QStringLiteral("Invalid");

// Fixed decimals plus a metre suffix, e.g. (3.5, 2) gives "3.50m".
QString bathyPaneMetres(double Value, int Decimals)
{
    return Fixed(Value, Decimals) + QLatin1Char('m');
}

} // namespace

namespace BathyPane {

// Live is green, profile blue and depth yellow; frOther, and any value not listed, falls through
// to black.
QColor FrameColour(TFrame Frame)
{
    switch (Frame) {
    case frLive: return QColor(0, 255, 0);
    case frProfile: return QColor(Qt::blue);
    case frDepth: return QColor(Qt::yellow);
    case frOther: break;
    }
    return QColor(Qt::black);
}

const TProfileLook& ProfileLook(int Show)
{
    // Out-of-range show numbers go to the nearest end, so -1 gives the depth look and 99 the mean
    // density look.
    return bathyPaneLooks[size_t(std::clamp(Show, 0, ProfileShowCount - 1))];
}

QString Fixed(double Value, int Decimals)
{
    return QString::number(Value, 'f', Decimals);
}

} // namespace BathyPane

// The pane owns the controller. The head key set here is replaced from the view in Start.
// Settings, clock, timers and connection all come from the view and Parts.
TBathyPane::TBathyPane(TBathyPaneView& View, const TConsoleParts& Parts)
    : view(View), parts(Parts), batClient(std::make_unique<TConBathy>())
{
    TConBathy& b = *batClient;
    b.setObjectName(QStringLiteral("BatClient"));
    b.Key = QStringLiteral("Heads\\Bathy 40");
    b.RegCtrl = view.PaneSettings();
    b.TimeNow = parts.Clock;
    b.TimerList = parts.Timers;
    b.SetConnection(parts.Connection);
    wireHead();
}

TBathyPane::~TBathyPane()
{
    // Stop runs first so the global subscriptions go and settings are saved. Then the callbacks
    // that capture this are cleared before the controller, a member, is destroyed.
    Stop();
    batClient->OnBathyData = nullptr;
    batClient->OnProfileLoaded = nullptr;
    batClient->OnDisplayToggle = nullptr;
}

TConGlobals& TBathyPane::Globals() const
{
    // Uses the globals given in Parts when present, else the current process-wide instance.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

const TBathyProfile& TBathyPane::Profile() const
{
    return batClient->Profile();
}

void TBathyPane::wireHead()
{
    TConBathy& b = *batClient;
    // Only a master change for this controller's own node updates the master display.
    b.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd == batClient->Node())
            view.ShowMaster(batClient->CanSend(), batClient->Paused);
    };
    b.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) {
        // Alive and BBUser messages only post a line naming the node.
        view.PaneMessage(QStringLiteral("Alive From Head %1").arg(nd));
    };
    b.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg&) {
        view.PaneMessage(QStringLiteral("BBUser From Head %1").arg(nd));
    };
    // The message's own stamp: the record's time while a log replays.
    b.OnData = [this](TConHead*, TNodes, const TConMsgView& Msg) {
        // Live data is stamped by the pane's clock; during replay, or with no clock, the message's
        // own time is used. An invalid date keeps the previous stamp, so the next point reuses it.
        const double t = view.PaneReplaying() || !parts.Clock ? Msg.Time() : parts.Clock->Now();
        const QDateTime dt = DoubleToDateTime(t);
        stampMs = dt.isValid() ? double(dt.toMSecsSinceEpoch()) : stampMs;
    };
    b.OnBathyData = [this](TConBathy* Sender, const TBathyData&) {
        // ReplayStart is true only while replaying from the start, which makes BathyData empty the
        // time series before adding points.
        BathyData(ReadingOf(*Sender, stampMs, view.PaneReplaying() && view.PaneReplayAtStart()));
    };
    b.OnProfileLoaded = [this](TConBathy* Sender) { ProfileLoaded(Sender->ProfileFileName); };
    b.OnDisplayToggle = [this](TConBathy* Sender) { view.ShowDisplayConductivity(Sender->DisplayConductivity()); };
}

// Copies the chain's values and validity flags, plus the controller's parameters and modes, into
// one reading, so BathyData needs no controller. Configured means a non-zero sensor serial in the
// coefficients; measured means the mode is bmMeasured.
TBathyReading TBathyPane::ReadingOf(const TConBathy& Con, double StampMs, bool ReplayStart) const
{
    const TBathyChain& c = Con.Chain();
    TBathyReading r;
    r.PressureValid = c.PressureValid;
    r.AbsolutePsi = c.AbsolutePsi;
    r.CTValid = c.CTValid;
    r.Conductivity = c.Conductivity;
    r.Temperature = c.Temperature;
    r.IntTempValid = c.InternalTempValid;
    r.IntTemp = c.InternalTemperature;
    r.SalinityValid = c.SalinityValid;
    r.Salinity = c.Salinity;
    r.DensityValid = c.DensityValid;
    r.LocalDensity = c.LocalDensity;
    r.VOSValid = c.VOSValid;
    r.LocalVOS = c.LocalVOS;
    r.DepthComputed = c.DepthComputed;
    r.Depth = c.Depth;
    r.EchoValid = c.EchoValid;
    r.Echo = c.EchoValue;
    r.AltOffset = Con.ParamAltOffset();
    r.DQOffset = Con.ParamDQOffset();
    r.DQZero = Con.ParamDQZero();
    r.DepthAlarmOn = Con.DepthAlarmOn();
    r.VOSMeasured = Con.LocVOSMode() == bmMeasured;
    r.DensityMeasured = Con.DensityMode() == bmMeasured;
    r.BaroMeasured = Con.BarometerMode() == bmMeasured;
    r.CTConfigured = Con.Coeffs().CTSN() != 0;
    r.DQConfigured = Con.Coeffs().DQSN() != 0;
    r.StampMs = StampMs;
    r.ReplayStart = ReplayStart;
    return r;
}

void TBathyPane::Start()
{
    TConBathy& b = *batClient;
    b.Key = view.PaneHeadKey();
    b.SetActive(true);
    // The profile is cleared and the depth column shown before the settings load, so the chart
    // starts from an empty store.
    lastDepth = lastAltitude = lastEcho = 0;
    StartNew();
    ShowColumn(psDepth);
    LoadSettings();
    b.PopupParent = PopupParent;
    // Both flags guard Stop, so a second Stop, or a Stop without Start, does nothing.
    Subscribe(this);
    subscribed = true;
    started = true;
    view.ShowDisplayConductivity(b.DisplayConductivity());
    view.ShowMaster(b.CanSend(), b.Paused);
}

void TBathyPane::AfterFirstPaint()
{
    // Popups are restored only after the first paint, and only when there is both a registry and a
    // pane key.
    if (TRegistryCtrl* reg = view.PaneSettings(); reg && !view.PaneKey().isEmpty())
        batClient->RestorePopups(reg, view.PaneKey());
}

void TBathyPane::Stop()
{
    if (subscribed) {
        Unsubscribe(this);
        subscribed = false;
    }
    if (!started)
        return;
    started = false;
    // Saved before the charts go, so the mode kept is the one the pane showed.
    if (!view.PaneReplaying())
        SaveSettings(AppSetupFormVisible);
    ScreenMode = 0;
    view.ShowScreenMode(0);
    // The controller is deactivated last, after the screen mode has been reset to 0.
    batClient->SetActive(false);
}

void TBathyPane::LoadSettings()
{
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    // Without a registry or key the options keep their present values, but the popup host and
    // popup slots are still set.
    if (reg && !key.isEmpty()) {
        LoadSettings(*reg, key, view.PaneServiceMode());
        batClient->LoadAppSettings(reg, key);
    }
    // The host of the controller's popups, with or without settings.
    batClient->PopupParent = PopupParent;
    // The setup, offset and diagnostics popups are enabled whatever the stored settings say.
    for (auto p : {TConBathy::bpSetup, TConBathy::bpOffset, TConBathy::bpDiag})
        batClient->PopupSlot(p).Enable = true;
}

void TBathyPane::SaveSettings(bool AppSetupVisible)
{
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    if (!reg || key.isEmpty())
        return;
    SaveSettings(*reg, key, view.PaneServiceMode(), AppSetupVisible);
    batClient->SaveAppSettings(reg, key);
}

void TBathyPane::SetPaused(bool Value)
{
    batClient->Paused = Value;
    if (!Value)
        batClient->RequestData();
    view.ShowMaster(batClient->CanSend(), Value);
}

// --- settings ------------------------------------------------------------------------------------

void TBathyPane::LoadSettings(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode)
{
    UpdateManualVOS = Reg.ReadBool(Key, QStringLiteral("UpdateManualVOS"), false);
    UpdateManualDensity = Reg.ReadBool(Key, QStringLiteral("UpdateManualDensity"), false);
    UpdateManualBaro = Reg.ReadBool(Key, QStringLiteral("UpdateManualBaro"), false);
    AltimeterIsGlobal = Reg.ReadBool(Key, QStringLiteral("AltimeterIsGlobal"), true);
    DQDepthIsGlobal = Reg.ReadBool(Key, QStringLiteral("DQDepthIsGlobal"), true);
    ShowHints = Reg.ReadBool(Key, QStringLiteral("ShowHints"), true);
    // A stored mode outside 0..2 is clamped. The default 2 is the mode ModeFor gives a pane that
    // is wide and tall.
    ScreenMode = std::clamp(Reg.ReadInteger(Key, QStringLiteral("ScreenMode"), 2), 0, 2);
    PopupMenuVisibility = Reg.ReadString(Key, QStringLiteral("PopupMenuVisibility"), QString());
    // Service mode forces the app setup form on whatever was stored, and SaveSettings then skips
    // this key so the forced value is never written.
    AppSetupFormEnable = ServiceMode || Reg.ReadBool(Key, QStringLiteral("AppSetupFormEnable"), true);
    AppSetupFormVisible = Reg.ReadBool(Key, QStringLiteral("AppSetupFormVisible"), false);
    AppSetupFormPosn = Reg.ReadPoint(Key, QStringLiteral("AppSetupFormPosn"), QPoint());
    ShowExtraData = Reg.ReadBool(Key, QStringLiteral("ShowExtraData"), true);
    ScrollOn = Reg.ReadBool(Key, QStringLiteral("ScrollOn"), false);
}

void TBathyPane::SaveSettings(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode, bool AppSetupVisible) const
{
    Reg.WriteBool(Key, QStringLiteral("UpdateManualVOS"), UpdateManualVOS);
    Reg.WriteBool(Key, QStringLiteral("UpdateManualDensity"), UpdateManualDensity);
    Reg.WriteBool(Key, QStringLiteral("UpdateManualBaro"), UpdateManualBaro);
    Reg.WriteBool(Key, QStringLiteral("AltimeterIsGlobal"), AltimeterIsGlobal);
    Reg.WriteBool(Key, QStringLiteral("DQDepthIsGlobal"), DQDepthIsGlobal);
    Reg.WriteBool(Key, QStringLiteral("ShowHints"), ShowHints);
    Reg.WriteInteger(Key, QStringLiteral("ScreenMode"), ScreenMode);
    if (!ServiceMode)
        Reg.WriteBool(Key, QStringLiteral("AppSetupFormEnable"), AppSetupFormEnable);
    // Visibility is written from the argument rather than from the member.
    Reg.WriteBool(Key, QStringLiteral("AppSetupFormVisible"), AppSetupVisible);
    Reg.WritePoint(Key, QStringLiteral("AppSetupFormPosn"), AppSetupFormPosn);
    Reg.WriteBool(Key, QStringLiteral("ShowExtraData"), ShowExtraData);
    Reg.WriteBool(Key, QStringLiteral("ScrollOn"), ScrollOn);
}

bool TBathyPane::MenuItemVisible(int Index) const
{
    // PopupMenuVisibility is a comma list of flags by menu index, e.g. "1,0,1" hides item 1 only.
    // An empty list, an index outside the list or a non-integer entry all mean visible; only an
    // integer 0 hides.
    const QStringList items = PopupMenuVisibility.split(QLatin1Char(','));
    if (PopupMenuVisibility.trimmed().isEmpty() || Index < 0 || Index >= items.size())
        return true;
    bool ok = false;
    const int v = items[Index].trimmed().toInt(&ok);
    return !ok || v != 0;
}

// --- data ----------------------------------------------------------------------------------------

int TBathyPane::ProfileRow(double AbsolutePsi) const
{
    // The row is the absolute pressure rounded to whole psi, capped at the profile's top row and
    // at StoreRows-1. Non-finite or non-positive pressure gives row 0. E.g. 14.6 psi gives row 15
    // with Top 20, but row 10 with Top 10.
    if (!std::isfinite(AbsolutePsi) || AbsolutePsi <= 0)
        return 0;
    const double r = std::nearbyint(std::min(AbsolutePsi, double(StoreRows)));
    return std::clamp(int(r), 0, std::clamp(profile().Top(), 0, StoreRows - 1));
}

double TBathyPane::SearchProfile(TStoreColumn Column, int Row) const
{
    // Walks from Row toward row 0 through at most SearchRows+1 rows and returns the first non-zero
    // value. A stored zero reads as empty, and 0 returned means nothing found.
    for (int j = Row; j >= 0 && j >= Row - SearchRows; --j) {
        const double v = profile().Value(Column, j);
        if (v != 0)
            return v;
    }
    return 0;
}

void TBathyPane::show(TPanel P, const QString& Text, TFrame F)
{
    view.ShowPanel(P, Text, F);
}

double TBathyPane::globalVOS() const
{
    return Globals().VOS();
}

void TBathyPane::BathyData(const TBathyReading& R)
{
    TConGlobals& g = Globals();
    last = R;
    hadData = true;
    // 1.
    freshness = FreshTicks;
    // The same row is used for every live profile point from this reading.
    const int i = ProfileRow(R.AbsolutePsi);

    // 2. Conductivity and temperature.
    if (R.CTValid) {
        show(pnConductivity, Fixed(R.Conductivity, 2), frLive);
        show(pnTemp, Fixed(R.Temperature, 1), frLive);
        liveProfilePoint(psTemp, i, R.Temperature);
    } else if (R.IntTempValid) {
        // "Invalid" when a CT sensor is configured but gave no value; "N/A" when none is
        // configured.
        show(pnConductivity, R.CTConfigured ? bathyPaneInvalid : bathyPaneNA, frOther);
        show(pnTemp, Fixed(R.IntTemp, 1), frLive);
    } else {
        const QString& t = R.CTConfigured ? bathyPaneInvalid : bathyPaneNA;
        show(pnConductivity, t, frOther);
        show(pnTemp, t, frOther);
    }

    // 3. Salinity.
    if (R.SalinityValid) {
        show(pnSalinity, Fixed(R.Salinity, 2), frLive);
        liveProfilePoint(psSal, i, R.Salinity);
    } else {
        show(pnSalinity, R.CTConfigured ? bathyPaneInvalid : bathyPaneNA, frOther);
    }

    // 4. Local density.
    const bool ownDensity = R.DensityValid && R.DensityMeasured;
    if (ownDensity) {
        show(pnLocalDensity, Fixed(R.LocalDensity, 4), frLive);
        liveProfilePoint(psLocDens, i, R.LocalDensity);
    } else {
        show(pnLocalDensity, Fixed(g.Density(), 4), frOther);
    }

    // 5. Mean density. The mean of an empty row (the first message after activation) is no
    // density: it falls through to the profile search and the global value, and is not pushed.
    const double mean = profile().Value(scMeanDens, i);
    if (ownDensity && mean != 0) {
        show(pnMeanDensity, Fixed(mean, 4), frLive);
        liveProfilePoint(psMeanDens, i, mean);
        if (UpdateManualDensity)
            g.SetDensity(mean);
    } else if (const double m = R.DensityMeasured ? SearchProfile(scMeanDens, i) : 0; m != 0) {
        show(pnMeanDensity, Fixed(m, 4), frProfile);
    } else {
        show(pnMeanDensity, Fixed(g.Density(), 4), frOther);
    }

    // 6. Local sound velocity.
    if (R.VOSValid && R.VOSMeasured) {
        show(pnVOS, Fixed(R.LocalVOS, 1), frLive);
        liveProfilePoint(psLocVOS, i, R.LocalVOS);
        if (UpdateManualVOS)
            g.SetVOS(R.LocalVOS);
    } else if (const double v = R.VOSMeasured ? SearchProfile(scLocVOS, i) : 0; v != 0) {
        show(pnVOS, Fixed(v, 1), frProfile);
    } else {
        show(pnVOS, Fixed(globalVOS(), 1), frOther);
    }

    // The series are emptied before this reading's depth and seabed points are added, so a replay
    // from the start draws from an empty chart.
    if (R.ReplayStart) {
        for (auto& s : series)
            s.clear();
        view.ClearTimeSeries();
    }

    // 7. Depth.
    if (R.DepthComputed) {
        // The offset and zero are in thousandths of the depth, e.g. Depth 10.0, DQOffset 250,
        // DQZero 50 gives 10.0 - 0.25 + 0.05 = 9.80m.
        lastDepth = R.Depth - R.DQOffset / 1000.0 + R.DQZero / 1000.0;
        show(pnDepth, bathyPaneMetres(lastDepth, 2), frDepth);
        const double d = profile().Value(scDepth, i);
        // The chart plots the profile's stored depth for the row, and only where the row has both
        // a depth and a pressure; the panel shows the corrected live depth.
        if (d > 0 && profile().Value(scPressure, i) > 0)
            liveProfilePoint(psDepth, i, d);
        addTimePoint(tsDepth, R.StampMs, lastDepth);
        if (DQDepthIsGlobal)
            g.SetDepth(lastDepth);
    } else if (g.DepthFresh()) {
        show(pnDepth, bathyPaneMetres(g.Depth(), 2), frLive);
    } else {
        show(pnDepth, bathyPaneNA, frOther);
    }

    // 8. Altitude.
    if (R.EchoValid) {
        const double v = R.VOSValid && R.VOSMeasured ? R.LocalVOS : globalVOS();
        // The head's own VOS is used only when valid and measured, else the global VOS. E.g. Echo
        // 1000 at VOS 1500 gives 1000*1500/2000*0.2 = 150; with AltOffset 50 the altitude is 200,
        // shown as 0.200m.
        lastEcho = R.Echo * v / 2000.0 * 0.2;
        lastAltitude = R.AltOffset + lastEcho;
        show(pnAltimeter, bathyPaneMetres(lastAltitude / 1000.0, 3), frLive);
        // Seabed point = altitude plus lastDepth in metres, which may come from an earlier message
        // when this one had no depth.
        addTimePoint(tsSeabed, R.StampMs, lastAltitude / 1000.0 + lastDepth);
        if (AltimeterIsGlobal)
            g.SetAltitude(lastAltitude / 1000.0);
    } else if (g.AltitudeFresh()) {
        show(pnAltimeter, bathyPaneMetres(g.Altitude(), 3), frLive);
    } else {
        show(pnAltimeter, bathyPaneNA, frOther);
    }

    // 9, 10.
    barometer();
    leds();
}

void TBathyPane::barometer()
{
    TConGlobals& g = Globals();
    // The barometer is live only when the global barometer is fresh and this head's barometer mode
    // is measured; the value shown is rounded to a whole number.
    if (g.BarometerFresh() && last.BaroMeasured) {
        const double b = g.CorrectedBarometer();
        show(pnBaro, QString::number(std::nearbyint(b), 'f', 0), frLive);
        if (UpdateManualBaro)
            g.SetManualBarometer(b);
    } else {
        show(pnBaro, QString::number(std::nearbyint(g.ManualBarometer()), 'f', 0), frOther);
    }
}

void TBathyPane::leds()
{
    TConGlobals& g = Globals();
    const auto led = [this](TLed L, bool Valid, bool Configured) {
        // Green when valid, yellow when configured but not valid, grey otherwise. A LED is lit
        // when valid or configured, and a fresh global value also counts as valid, so another
        // instrument can light it.
        const QColor c = Valid ? QColor(0, 255, 0) : Configured ? QColor(Qt::yellow) : QColor(192, 192, 192);
        view.ShowLed(L, Valid || Configured, c);
    };
    led(ldCond, last.CTValid || g.SalinityFresh(), last.CTConfigured);
    led(ldTemp, last.CTValid || g.TemperatureFresh(), last.CTConfigured);
    led(ldPress, last.PressureValid || g.DepthFresh(), last.DQConfigured);
    // The barometer LED depends only on the global barometer's freshness.
    view.ShowLed(ldBaro, g.BarometerFresh(), QColor(0, 255, 0));
}

// --- timer ---------------------------------------------------------------------------------------

void TBathyPane::Tick()
{
    // Counts down one per tick from FreshTicks. Once it is below 1, every tick greys the panels
    // and darkens all LEDs until a message or a global notification refills it.
    if (freshness < 1) {
        view.GreyPanels();
        for (int l = 0; l < LedCount; ++l)
            view.ShowLed(TLed(l), false, QColor(192, 192, 192));
    } else {
        --freshness;
    }
    // While the alarm is on, each tick beeps and toggles red, so the alarm alternates every tick;
    // otherwise it is forced back to not red.
    if (hadData && last.DepthAlarmOn) {
        view.Beep();
        alarmRed = !alarmRed;
        view.ShowDepthAlarm(alarmRed);
    } else {
        alarmRed = false;
        view.ShowDepthAlarm(false);
    }
}

// --- global values -------------------------------------------------------------------------------

void TBathyPane::Subscribe(QObject* Owner)
{
    TConGlobals& g = Globals();
    // Every callback is filed under Owner, so Unsubscribe with the same owner removes all eight.
    g.AltitudeNotify.Add(Owner, [this](QObject*) { GlobalAltitude(); });
    g.DepthNotify.Add(Owner, [this](QObject*) { GlobalDepth(); });
    g.ConductivityNotify.Add(Owner, [this](QObject*) { GlobalConductivity(); });
    g.SalinityNotify.Add(Owner, [this](QObject*) { GlobalSalinity(); });
    g.TemperatureNotify.Add(Owner, [this](QObject*) { GlobalTemperature(); });
    g.LocalVOSNotify.Add(Owner, [this](QObject*) { GlobalLocalVOS(); });
    g.LocalDensityNotify.Add(Owner, [this](QObject*) { GlobalLocalDensity(); });
    g.MeanDensityNotify.Add(Owner, [this](QObject*) { GlobalMeanDensity(); });
}

void TBathyPane::Unsubscribe(QObject* Owner)
{
    TConGlobals& g = Globals();
    for (TNotifyList* l : {&g.AltitudeNotify, &g.DepthNotify, &g.ConductivityNotify, &g.SalinityNotify,
                           &g.TemperatureNotify, &g.LocalVOSNotify, &g.LocalDensityNotify, &g.MeanDensityNotify})
        l->Remove(Owner);
}

void TBathyPane::GlobalAltitude()
{
    // Each global handler returns at once when the head's last reading had that value itself, so a
    // global never overwrites the head's own value.
    if (last.EchoValid)
        return;
    TConGlobals& g = Globals();
    if (g.AltitudeFresh()) {
        show(pnAltimeter, bathyPaneMetres(g.Altitude(), 3), frLive);
        // A fresh global altitude also extends the seabed line, stamped with the last message's
        // time.
        addTimePoint(tsSeabed, last.StampMs, g.Altitude() + lastDepth);
    } else {
        show(pnAltimeter, bathyPaneNA, frOther);
    }
    freshness = FreshTicks;
}

void TBathyPane::GlobalDepth()
{
    if (last.DepthComputed)
        return;
    TConGlobals& g = Globals();
    if (g.DepthFresh()) {
        // The global depth becomes lastDepth, so later seabed points use it; the LEDs are
        // refreshed because the pressure LED counts global depth freshness.
        lastDepth = g.Depth();
        show(pnDepth, bathyPaneMetres(lastDepth, 2), frLive);
        addTimePoint(tsDepth, last.StampMs, lastDepth);
    } else {
        show(pnDepth, bathyPaneNA, frOther);
    }
    freshness = FreshTicks;
    barometer();
    leds();
}

void TBathyPane::GlobalConductivity()
{
    if (last.CTValid)
        return;
    TConGlobals& g = Globals();
    show(pnConductivity, g.ConductivityFresh() ? Fixed(g.Conductivity(), 2) : bathyPaneNA,
         g.ConductivityFresh() ? frLive : frOther);
    freshness = FreshTicks;
    leds();
}

void TBathyPane::GlobalSalinity()
{
    if (last.SalinityValid)
        return;
    TConGlobals& g = Globals();
    show(pnSalinity, g.SalinityFresh() ? Fixed(g.Salinity(), 2) : bathyPaneNA, g.SalinityFresh() ? frLive : frOther);
    freshness = FreshTicks;
    leds();
}

void TBathyPane::GlobalTemperature()
{
    if (last.CTValid)
        return;
    TConGlobals& g = Globals();
    show(pnTemp, g.TemperatureFresh() ? Fixed(g.Temperature(), 1) : bathyPaneNA,
         g.TemperatureFresh() ? frLive : frOther);
    freshness = FreshTicks;
    leds();
}

void TBathyPane::GlobalLocalVOS()
{
    if (last.VOSValid)
        return;
    TConGlobals& g = Globals();
    show(pnVOS, g.LocalVOSFresh() ? Fixed(g.LocalVOS(), 1) : bathyPaneNA, g.LocalVOSFresh() ? frLive : frOther);
    // No LED reads VOS or density, so these handlers leave the LEDs alone.
    freshness = FreshTicks;
}

void TBathyPane::GlobalLocalDensity()
{
    if (last.DensityValid)
        return;
    TConGlobals& g = Globals();
    show(pnLocalDensity, g.LocalDensityFresh() ? Fixed(g.LocalDensity(), 4) : bathyPaneNA,
         g.LocalDensityFresh() ? frLive : frOther);
    freshness = FreshTicks;
}

void TBathyPane::GlobalMeanDensity()
{
    if (last.DensityValid)
        return;
    TConGlobals& g = Globals();
    if (g.MeanDensityFresh()) {
        show(pnMeanDensity, Fixed(g.MeanDensity(), 4), frLive);
        // With UpdateManualDensity on, the fresh global mean is also pushed into the manual
        // density.
        if (UpdateManualDensity)
            g.SetDensity(g.MeanDensity());
    } else {
        show(pnMeanDensity, bathyPaneNA, frOther);
    }
}

// --- time chart ----------------------------------------------------------------------------------

void TBathyPane::addTimePoint(TSeries S, double X, double Y)
{
    QVector<QPointF>& s = series[S];
    // At SeriesCapacity the oldest SeriesDrop points leave both the stored series and the view in
    // one step, keeping them index for index alike.
    if (s.size() >= SeriesCapacity) {
        s.remove(0, SeriesDrop);
        view.RemoveTimePoints(S, SeriesDrop);
    }
    s.append(QPointF(X, Y));
    view.AppendTimePoint(S, QPointF(X, Y));
    if (S != tsDepth)
        return;
    // Only depth points move the axes: the depth axis follows the newest depth. From the second
    // point on, the time axis runs from four minutes before the point to one minute after it, e.g.
    // X=600000 gives 360000..660000.
    depthAxis(Y);
    if (s.size() >= 2)
        view.SetTimeAxis(X - 4 * 60000.0, X + 60000.0);
}

void TBathyPane::depthAxis(double Last)
{
    // The span is split into quarters q and always stays 4q. With scroll on, the newest depth is
    // put mid-axis, unless it already sits at 3q from axisMin. With scroll off, the axis jumps
    // only when the depth leaves the band from q/2 to 3.5q. Near axisMin it lands at 3q from the
    // new minimum; past 3.5q it lands at q. E.g. 0..40 and depth 36 gives 26..66.
    const double q = (axisMax - axisMin) / 4, a = axisMin;
    double lo = axisMin, hi = axisMax;
    if (ScrollOn) {
        if (Last != a + 3 * q) {
            lo = Last - 2 * q;
            hi = Last + 2 * q;
        }
    } else if (Last < a + q / 2) {
        lo = Last - 3 * q;
        hi = Last + q;
    } else if (Last > a + 3.5 * q) {
        lo = Last - q;
        hi = Last + 3 * q;
    }
    // The view is told only when the range actually changes.
    if (lo != axisMin || hi != axisMax) {
        axisMin = lo;
        axisMax = hi;
        view.SetDepthAxis(axisMin, axisMax);
    }
}

void TBathyPane::zoom(double Factor)
{
    // Both ends are scaled about the newest depth, so it stays put on screen. E.g. 0..40 with
    // depth 10 and Factor 0.5 gives 5..25. With no depth points, nothing changes.
    const QVector<QPointF>& s = series[tsDepth];
    if (s.isEmpty())
        return;
    const double l = s.last().y();
    axisMin = l - (l - axisMin) * Factor;
    axisMax = l + (axisMax - l) * Factor;
    view.SetDepthAxis(axisMin, axisMax);
}

// --- profile chart -------------------------------------------------------------------------------

void TBathyPane::ShowColumn(int Show)
{
    // Rebuilds the line as (0,0), then one (row, value) for each row with a non-zero value, in row
    // order. liveProfilePoint relies on this sort order. The readouts are blanked.
    shown = std::clamp(Show, 0, ProfileShowCount - 1);
    const TProfileLook& look = ProfileLook(shown);
    for (int r = 0; r < ReadoutCount; ++r)
        view.ShowReadout(TReadout(r), QString());
    profilePoints.clear();
    profilePoints.append(QPointF(0, 0));
    for (int row = 0; row < StoreRows; ++row) {
        const double v = profile().Value(look.Column, row);
        if (v != 0)
            profilePoints.append(QPointF(row, v));
    }
    view.ShowProfile(QString::fromLatin1(look.Title), QColor(look.Colour), profilePoints);
}

void TBathyPane::liveProfilePoint(int Show, int Row, double Value)
{
    // Nothing before the chart is first shown.
    if (Show != shown || profilePoints.isEmpty())
        return;
    // One point a row, the newest value in place of the old: a session that dives for hours
    // keeps a chart as long as the water column, and a value the row already shows draws nothing.
    const auto rowsFrom = profilePoints.begin() + 1;   // after (0, 0)
    // A binary search by row over the points after the origin, valid because the points stay
    // sorted by row.
    const auto at = std::lower_bound(rowsFrom, profilePoints.end(), double(Row),
                                     [](const QPointF& P, double R) { return P.x() < R; });
    const int index = int(at - profilePoints.begin());
    const QPointF p(Row, Value);
    if (at != profilePoints.end() && at->x() == Row) {
        if (at->y() == Value)
            return;
        *at = p;
        // The index counts the origin point, as the view's series does.
        view.ReplaceProfilePoint(index, p);
    } else {
        profilePoints.insert(index, p);
        view.InsertProfilePoint(index, p);
    }
}

void TBathyPane::ProfileHover(bool InArea, double Psi, double Value)
{
    const TProfileLook& look = ProfileLook(shown);
    if (!InArea) {
        // Outside the chart area both readouts show zero.
        view.ShowReadout(look.Readout, Fixed(0, look.Decimals));
        view.ShowReadout(roPsi, Fixed(0, 1));
        return;
    }
    // Inside, a negative value is not shown for the depth column, nor a negative psi, so those
    // readouts keep their last text.
    if (shown != psDepth || Value >= 0)
        view.ShowReadout(look.Readout, Fixed(Value, look.Decimals));
    if (Psi >= 0)
        view.ShowReadout(roPsi, Fixed(Psi, 1));
}

// --- screen --------------------------------------------------------------------------------------

int TBathyPane::ModeFor(int Width, int Height)
{
    // Narrower than ChartMinWidth gives 0; otherwise 2 when taller than BothChartsMinHeight, else
    // 1.
    if (Width < ChartMinWidth)
        return 0;
    return Height > BothChartsMinHeight ? 2 : 1;
}

void TBathyPane::Resized(int Width, int Height)
{
    ScreenMode = ModeFor(Width, Height);
    view.ShowScreenMode(ScreenMode);
}

// --- profile commands ----------------------------------------------------------------------------

void TBathyPane::StartNew()
{
    // The controller's profile is cleared, then marked unsaved and redrawn.
    batClient->ClearProfile(true);
    ProfileCleared();
}

void TBathyPane::SaveProfile()
{
    TConBathy& b = *batClient;
    // With Top at 0 no dialog opens.
    if (profile().Top() == 0)
        return;
    QString error;
    // A failed save with no error text, as from a cancel, shows nothing.
    if (b.SaveProfileDialog(&error))
        ProfileSaved(b.ProfileFileName);
    else if (!error.isEmpty())
        ProfileError(error);
}

void TBathyPane::LoadProfile()
{
    QString error;
    // A good load raises OnProfileLoaded, which redraws and names the file; a bad one leaves the
    // profile as it was.
    if (!batClient->LoadProfileDialog(&error) && !error.isEmpty())
        ProfileError(error);
}

void TBathyPane::ProfileCleared()
{
    view.ShowProfileInfo(QStringLiteral(" New Profile - Unsaved"), QStringLiteral("Unsaved"), TBathyPaneView::ikUnsaved);
    RedrawProfile();
}

QString TBathyPane::EndDepthText(const QString& Verb, const QString& FileName) const
{
    // The end depth is the depth stored at the clamped top row, rounded to whole metres. E.g.
    // Saved, "dive1" and 123.6 give ` Profile Saved = "dive1"  (End Depth = 124m)`.
    const int top = std::clamp(profile().Top(), 0, StoreRows - 1);
    const double d = std::nearbyint(profile().Value(scDepth, top));
    return QStringLiteral(" Profile %1 = \"%2\"  (End Depth = %3m)").arg(Verb, FileName, QString::number(d, 'f', 0));
}

void TBathyPane::ProfileSaved(const QString& FileName)
{
    const QString t = EndDepthText(QStringLiteral("Saved"), FileName);
    // The hint is the text from the first quote on, e.g. `"dive1"  (End Depth = 124m)`.
    view.ShowProfileInfo(t, t.mid(t.indexOf(QLatin1Char('"'))), TBathyPaneView::ikNormal);
}

void TBathyPane::ProfileLoaded(const QString& FileName)
{
    // The chart is redrawn from the loaded profile before the info line is shown.
    RedrawProfile();
    const QString t = EndDepthText(QStringLiteral("Loaded"), FileName);
    view.ShowProfileInfo(t, t.mid(t.indexOf(QLatin1Char('"'))), TBathyPaneView::ikNormal);
}

void TBathyPane::ProfileError(const QString& Text)
{
    // The panel text gets the same leading space as the other profile lines; the hint is the bare
    // error.
    view.ShowProfileInfo(QLatin1Char(' ') + Text, Text, TBathyPaneView::ikError);
}
