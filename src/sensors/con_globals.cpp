/*
 * Holds the shared environment and sensor state in one node: sound velocity, latitude with derived
 * gravity, density, barometer readings, depth and other quantities that expire, attitude history,
 * compass, GPS and sidebar settings. Setters clamp, notify their lists and broadcast an mtGlobal
 * message; incoming mtGlobal messages feed the same setters, and aux text goes to the aux and
 * compass processors. TimerTick counts freshness down and notifies as values go stale. A static
 * current instance, falling back to a built-in default, is published to core hooks whenever it
 * changes, and settings load from and save to the registry.
 */
#include "sensors/con_globals.h"

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "core/time_now.h"
#include "sensors/aux_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/gps_processor.h"
#include "sensors/seawater.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

namespace {
Q_LOGGING_CATEGORY(lcGlobals, "velkor.globals", QtInfoMsg)

TConGlobals* current = nullptr;
// Set once the built-in default exists, so publishCurrent can fall back to it when no real
// instance is current.
TConGlobals* builtInMade = nullptr;

// The sonar line readers and the heads read the current instance's values through core's hooks.
void publishCurrent()
{
    // A real instance wins over the built-in one; with neither, null goes into both hooks.
    TConGlobals* g = current ? current : builtInMade;
    InstallSonarEnvironment(g, g);
    // A captureless lambda converts to the plain function pointer the hook takes; it calls
    // Current() each time rather than keeping g.
    bool (*serviceMode)() = [] { return TConGlobals::Current().ServiceMode(); };
    InstallServiceModeQuery(g ? serviceMode : nullptr);
}

TGlobalsUi& ui()
{
    // A function-local static is built on first use, whatever the order of static initialisation.
    static TGlobalsUi hooks;
    return hooks;
}

const QString GPSKey = QStringLiteral("GPS");
const QString SidebarKey = QStringLiteral("Sidebar");
const QString UtilitiesKey = QStringLiteral("Utilities");
// Every program's log keeps its settings copy under this root, whatever the program's own key.
const QString LogSettingsRoot = QStringLiteral("\\V4Log\\");

constexpr int64_t DayMs = 86400000;
constexpr int64_t HalfDayMs = DayMs / 2;
constexpr double PsiPerMbar = 0.0145037681, PsiPerBar = 14.5037681;

bool inRange(int Index, int Count) { return Index >= 0 && Index < Count; }
} // namespace

// --- construction and the current instance ---------------------------------------------------

TConGlobals::TConGlobals(QObject* owner) : TConNode(owner)
{
    init();
    if (!current) {   // the built-in instance gives way to the first real one
        current = this;
        publishCurrent();
    }
}

// The default instance never makes itself current; Current() publishes it when first needed.
TConGlobals::TConGlobals(DefaultTag) : TConNode(nullptr), isDefault(true)
{
    init();
}

void TConGlobals::init()
{
    auxProcessor = std::make_unique<TAuxProcessor>();
    compassProcessor = std::make_unique<TCompassProcessor>();
    gpsProcessor = std::make_unique<TGPSProcessor>();
    // SetSystemTimeTo reaches the clock only through ClockSetter, which starts as SetSystemClock.
    ClockSetter = &TConGlobals::SetSystemClock;
    InitMsgHeader(globalMsg, GlobalMsg::Size);
    globalMsg.setTx(NodeGlobals);
    SetMsgType(globalMsg, mtGlobal);
    // Gravity is derived from latitude's initial value before any settings load.
    recomputeGravity();
    Key = QStringLiteral("System");
}

TConGlobals::~TConGlobals()
{
    SetActive(false);
    // Both slots are cleared before republishing so the hooks never keep a pointer to this
    // destroyed object.
    if (current == this)
        current = nullptr;
    if (builtInMade == this)
        builtInMade = nullptr;
    publishCurrent();
}

TConGlobals& TConGlobals::Current()
{
    if (current)
        return *current;
    // Built on the first call made while no real instance exists; a later real instance takes over
    // through current.
    static TConGlobals builtIn{DefaultTag{}};
    if (!builtInMade) {
        builtInMade = &builtIn;
        publishCurrent();
    }
    return builtIn;
}

void TConGlobals::InstallUi(TGlobalsUi Ui)
{
    ui() = std::move(Ui);
}

// --- node behaviour --------------------------------------------------------------------------

void TConGlobals::SetActive(bool Value)
{
    // Settings load only on the change from inactive to active, and their result becomes Ready.
    if (Value && !Active())
        Ready = LoadSettings();
    TConNode::SetActive(Value);
}

// Counts a freshness counter down and is true only on the tick it reaches 0; a counter at 0 or
// below stays idle, so each expiry fires once. E.g. left 2: false (1), true (0), then false.
bool TConGlobals::runsOut(int& left)
{
    if (left <= 0)
        return false;
    return --left == 0;
}

void TConGlobals::TimerTick(QObject* Sender)
{
    TConNode::TimerTick(Sender);
    // An expired barometer clears lastBaroReading, so the ADC path treats its next count as a
    // first reading, and BaroSensorNotify then fires every tick until a reading arrives.
    if (runsOut(baroLeft)) {
        baroFresh = false;
        lastBaroReading = 0;
    }
    if (lastBaroReading == 0)
        BaroSensorNotify.Notify();
    // Altitude and depth are zeroed when stale; the water quantities in the next loop only notify
    // and keep their values.
    for (auto [q, list] : {std::pair{&altitude, &AltitudeNotify}, {&depth, &DepthNotify}})
        if (runsOut(q->left)) {
            q->value = 0;
            list->Notify();
        }
    if (runsOut(attitudeLeft))
        AttitudeNotify.Notify();
    for (auto [q, list] : {std::pair{&conductivity, &ConductivityNotify}, {&salinity, &SalinityNotify},
                           {&temperature, &TemperatureNotify}, {&localDensity, &LocalDensityNotify},
                           {&meanDensity, &MeanDensityNotify}, {&localVOS, &LocalVOSNotify}})
        if (runsOut(q->left))
            list->Notify();
    // A stale compass keeps its numbers but loses its flags, so no field reads as present.
    if (runsOut(shipCompassLeft)) {
        shipCompass.Flags = 0;
        ShipCompassNotify.Notify();
    }
    if (runsOut(subCompassLeft)) {
        subCompass.Flags = 0;
        SubCompassNotify.Notify();
    }
    // GPS items age every tick, and GPSStaleNotify fires every tick while any of the four is
    // invalid.
    for (TGPSItem* item : {&gpsPosition, &gpsCourse, &gpsSpeed, &gpsHeading})
        ageGPS(*item);
    if (!gpsPosition.Valid || !gpsCourse.Valid || !gpsSpeed.Valid || !gpsHeading.Valid)
        GPSStaleNotify.Notify();
}

// Age is the ticks left; the item turns invalid on the tick after Age reaches 0. E.g. Age 1: first
// tick makes it 0 and still valid, the next tick clears Valid.
void TConGlobals::ageGPS(TGPSItem& Item)
{
    if (Item.Age <= 0)
        Item.Valid = false;
    else
        --Item.Age;
}

void TConGlobals::ConNodeListChanged(TNodes nd)
{
    // Rebroadcasts the settable values without logging when the node list changes; corrected
    // barometer is sent too, the water quantities are not.
    if (CanSend())
        for (int sub : {GlobalMsg::gsLatitude, GlobalMsg::gsVOS, GlobalMsg::gsDensity, GlobalMsg::gsManualBarometer,
                        GlobalMsg::gsCorrectedBarometer, GlobalMsg::gsBarometer, GlobalMsg::gsAltitude,
                        GlobalMsg::gsDepth})
            SendGlobal(sub, false);
    TConNode::ConNodeListChanged(nd);
}

void TConGlobals::Write(const TConMsgView& Msg)
{
    switch (Msg.MsgType()) {
    case mtAuxData:
        handleAux(Msg);
        break;
    case mtGlobal:
        applyGlobal(Msg);
        break;
    default:
        break;
    }
    TConNode::Write(Msg);
}

void TConGlobals::applyGlobal(const TConMsgView& Msg)
{
    // The subtype and value are read only from a full-size message.
    if (Msg.Length() < GlobalMsg::Size) {
        qCDebug(lcGlobals, "mtGlobal of %d bytes ignored", int(Msg.Length()));
        return;
    }
    const double v = Msg.f64(GlobalMsg::ValueAt);
    if (!std::isfinite(v))
        return;
    // Each setter clamps and rebroadcasts the value logged; gsBarometer goes to UpdateBarometer,
    // so baroFresh and its countdown are not touched.
    switch (Msg.u8(GlobalMsg::SubTypeAt)) {
    case GlobalMsg::gsVOS: SetVOS(v); break;
    case GlobalMsg::gsLatitude: SetLatitude(v); break;
    case GlobalMsg::gsDensity: SetDensity(v); break;
    case GlobalMsg::gsManualBarometer: SetManualBarometer(v); break;
    case GlobalMsg::gsBarometer: UpdateBarometer(v); break;
    case GlobalMsg::gsAltitude: SetAltitude(v); break;
    case GlobalMsg::gsDepth: SetDepth(v); break;
    default: break;   // derived and measured values stay with their source
    }
}

void TConGlobals::handleAux(const TConMsgView& Msg)
{
    QString text;
    if (!ReadAuxText(Msg, text)) {
        qCDebug(lcGlobals, "Aux text whose count runs past its message dropped");
        return;
    }
    if (text.isEmpty())
        return;
    auxText = text;
    // The same line goes to the aux processor as raw payload and to the compass processor as text,
    // so a compass sentence carried in aux is parsed too.
    auxProcessor->ProcessAux(PayloadOf(Msg), Msg.Time());
    compassProcessor->ProcessSentence(text, Msg.Time());
    AuxTextNotify.Notify();
    // Logged only after processing and only for text that was read and not empty.
    if (TBasicConExchange* ex = Connection())
        ex->LogMsg(Msg);
}

// --- settings --------------------------------------------------------------------------------

bool TConGlobals::LoadSettings()
{
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    // The registry path is made to start and end with a backslash so the case-insensitive prefix
    // test against LogSettingsRoot matches, e.g. "V4Log\Run1" becomes "\V4Log\Run1\".
    QString path = StripTrailingBackslash(reg.RegPath()) + QLatin1Char('\\');
    if (!path.startsWith(QLatin1Char('\\')))
        path.prepend(QLatin1Char('\\'));
    // Must be set before LoadGPSSettings, which reads it to zero SetTimeMsg.
    replaying = path.startsWith(LogSettingsRoot, Qt::CaseInsensitive);
    // Loaded values pass through the setters, so they are clamped, notified and broadcast like a
    // live change.
    SetVOS(reg.ReadFloat(Key, QStringLiteral("VOS"), 1475));
    SetLatitude(reg.ReadFloat(Key, QStringLiteral("Latitude"), 43.2));
    SetDensity(reg.ReadFloat(Key, QStringLiteral("Density"), 1.047));
    SetManualBarometer(reg.ReadFloat(Key, QStringLiteral("BaroPressure"), 1000));
    SetBarometerHeight(reg.ReadFloat(Key, QStringLiteral("BaroHeight"), 0));
    SetBarometerOffset(reg.ReadFloat(Key, QStringLiteral("BaroOffset"), 0));
    SetRollOffset(reg.ReadFloat(Key, QStringLiteral("RollOffset"), 0));
    NumSerInputs = reg.ReadInteger(SidebarKey, QStringLiteral("NumSerInputs"), 1);
    SerialAuxIsRemoteEvent = reg.ReadBool(UtilitiesKey, QStringLiteral("SerialAuxIsRemoteEvent"), false);
    ShipCompassAttitudeIsGlobal = reg.ReadBool(UtilitiesKey, QStringLiteral("ShipCompassAttitudeIsGlobal"), false);
    SubCompassAttitudeIsGlobal = reg.ReadBool(UtilitiesKey, QStringLiteral("SubCompassAttitudeIsGlobal"), false);
    LoadGPSSettings();
    for (int i = 0; i < IconCount; ++i) {
        iconFiles[size_t(i)] = reg.ReadString(SidebarKey, QStringLiteral("Icon%1FileName").arg(i), QString());
        iconIndexes[size_t(i)] = reg.ReadInteger(SidebarKey, QStringLiteral("Icon%1IconIndex").arg(i), 0);
    }
    IconNotify.Notify();
    for (int i = 0; i < TextBoxCount; ++i)
        textBoxes[size_t(i)] = reg.ReadString(SidebarKey, QStringLiteral("TextBox%1").arg(i + 1), QString());
    TextBoxNotify.Notify();
    for (int i = 0; i < SerInputCount; ++i)
        serInputs[size_t(i)] = reg.ReadInteger(SidebarKey, QStringLiteral("SerInput%1").arg(i), 0);

    // Node identity is fixed only after a successful load; a missing registry or blank Key has
    // already returned false.
    SetLocation(QStringLiteral("LOCAL"));
    SetNode(NodeGlobals);
    Priority = 255;
    ConClass = atGlobals;
    RemoteConnectType = 0;
    return true;
}

bool TConGlobals::Replaying() const
{
    if (replaying)
        return true;
    const TBasicConExchange* ex = Connection();
    return ex && ex->IsReplaying();
}

bool TConGlobals::SaveSettings()
{
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    // Each write runs even after one fails; the result is false if any write failed.
    bool ok = reg.WriteFloat(Key, QStringLiteral("VOS"), vos);
    ok &= reg.WriteFloat(Key, QStringLiteral("Latitude"), latitude);
    ok &= reg.WriteFloat(Key, QStringLiteral("Density"), density);
    ok &= reg.WriteFloat(Key, QStringLiteral("BaroPressure"), manualBarometer);
    ok &= reg.WriteFloat(Key, QStringLiteral("BaroHeight"), barometerHeight);
    ok &= reg.WriteFloat(Key, QStringLiteral("BaroOffset"), barometerOffset);
    ok &= reg.WriteFloat(Key, QStringLiteral("RollOffset"), rollOffset);
    ok &= reg.WriteInteger(SidebarKey, QStringLiteral("NumSerInputs"), NumSerInputs);
    ok &= reg.WriteBool(UtilitiesKey, QStringLiteral("SerialAuxIsRemoteEvent"), SerialAuxIsRemoteEvent);
    ok &= reg.WriteBool(UtilitiesKey, QStringLiteral("ShipCompassAttitudeIsGlobal"), ShipCompassAttitudeIsGlobal);
    ok &= reg.WriteBool(UtilitiesKey, QStringLiteral("SubCompassAttitudeIsGlobal"), SubCompassAttitudeIsGlobal);
    ok &= SaveGPSSettings();
    for (int i = 0; i < IconCount; ++i) {
        ok &= reg.WriteString(SidebarKey, QStringLiteral("Icon%1FileName").arg(i), iconFiles[size_t(i)]);
        ok &= reg.WriteInteger(SidebarKey, QStringLiteral("Icon%1IconIndex").arg(i), iconIndexes[size_t(i)]);
    }
    for (int i = 0; i < TextBoxCount; ++i)
        ok &= reg.WriteString(SidebarKey, QStringLiteral("TextBox%1").arg(i + 1), textBoxes[size_t(i)]);
    for (int i = 0; i < SerInputCount; ++i)
        ok &= reg.WriteInteger(SidebarKey, QStringLiteral("SerInput%1").arg(i), serInputs[size_t(i)]);
    return ok;
}

void TConGlobals::LoadGPSSettings()
{
    if (!RegCtrl)
        return;
    TRegistryCtrl& reg = *RegCtrl;
    GPS.LLtoEN = reg.ReadBool(GPSKey, QStringLiteral("LLtoEN"), false);
    GPS.IsUTM = reg.ReadBool(GPSKey, QStringLiteral("IsUTM"), true);
    GPS.VertDatum = reg.ReadInteger(GPSKey, QStringLiteral("VertDatum"), 0);
    GPS.Ellipsoid = reg.ReadInteger(GPSKey, QStringLiteral("Ellipsoid"), 9);
    GPS.LatLonMsg = reg.ReadInteger(GPSKey, QStringLiteral("LatLonMsg"), 0);
    GPS.CogSogMsg = reg.ReadInteger(GPSKey, QStringLiteral("CogSogMsg"), 0);
    GPS.HeadingMsg = reg.ReadInteger(GPSKey, QStringLiteral("HeadingMsg"), 0);
    // A replayed log never sets the computer's clock.
    GPS.SetTimeMsg = replaying ? 0 : reg.ReadInteger(GPSKey, QStringLiteral("SetTimeMsg"), 0);
}

bool TConGlobals::SaveGPSSettings()
{
    if (!RegCtrl)
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    bool ok = reg.WriteBool(GPSKey, QStringLiteral("LLtoEN"), GPS.LLtoEN);
    ok &= reg.WriteBool(GPSKey, QStringLiteral("IsUTM"), GPS.IsUTM);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("VertDatum"), GPS.VertDatum);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("Ellipsoid"), GPS.Ellipsoid);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("LatLonMsg"), GPS.LatLonMsg);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("CogSogMsg"), GPS.CogSogMsg);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("HeadingMsg"), GPS.HeadingMsg);
    ok &= reg.WriteInteger(GPSKey, QStringLiteral("SetTimeMsg"), GPS.SetTimeMsg);
    return ok;
}

// --- quantities ------------------------------------------------------------------------------

bool TConGlobals::setClamped(double& q, double Min, double Max, double Value, TNotifyList& List)
{
    // Non-finite input changes and notifies nothing; the return tells callers whether to
    // broadcast.
    if (!std::isfinite(Value))
        return false;
    q = LimitFloat(Min, Max, Value);
    List.Notify();
    return true;
}

// Like setClamped, but also restarts the FreshTicks countdown and always broadcasts without
// logging.
void TConGlobals::setFresh(Fresh& q, double Min, double Max, double Value, TNotifyList& List, int SubType)
{
    if (!std::isfinite(Value))
        return;
    q.value = LimitFloat(Min, Max, Value);
    q.left = FreshTicks;
    List.Notify();
    SendGlobal(SubType, false);
}

void TConGlobals::SetVOS(double Value)
{
    if (setClamped(vos, 1400, 1600, Value, VOSNotify))
        SendGlobal(GlobalMsg::gsVOS, true);
}

void TConGlobals::SetLatitude(double Value)
{
    if (!setClamped(latitude, -90, 90, Value, LatitudeNotify))
        return;
    // Gravity follows every accepted latitude before the latitude is broadcast.
    recomputeGravity();
    SendGlobal(GlobalMsg::gsLatitude, true);
}

void TConGlobals::SetDensity(double Value)
{
    if (setClamped(density, 0.9, 1.15, Value, DensityNotify))
        SendGlobal(GlobalMsg::gsDensity, true);
}

void TConGlobals::SetManualBarometer(double Value)
{
    if (setClamped(manualBarometer, 900, 1100, Value, ManualBarometerNotify))
        SendGlobal(GlobalMsg::gsManualBarometer, true);
}

void TConGlobals::SetBarometer(double Value)
{
    if (!std::isfinite(Value))
        return;
    // A direct reading marks the barometer fresh and restarts its countdown; UpdateBarometer alone
    // does neither.
    baroFresh = true;
    baroLeft = BaroFreshTicks;
    UpdateBarometer(Value);
}

void TConGlobals::SetBarometerAdc(uint32_t Counts)
{
    // Counts below 10 are ignored entirely, lastBaroReading included.
    if (Counts < 10)
        return;
    // Maps the count linearly onto 800..1100 mbar: 0 gives 800, 2048 gives 950, 4096 gives 1100.
    const double reading = Counts * 300.0 / 4096.0 + 800.0;
    if (lastBaroReading == 0)
        barometer = reading;   // the first reading only seeds
    // A reading within 10 mbar of the last is accepted and filtered in 10% steps, e.g. barometer
    // 1000, reading 1005 gives 1000.5; a bigger jump is skipped but still becomes lastBaroReading,
    // so the next close reading is accepted.
    if (std::abs(reading - lastBaroReading) < 10) {
        baroLeft = BaroFreshTicks;
        barometer += (reading - barometer) * 0.1;
        // Nothing is published until the filtered value passes 900.
        if (barometer > 900) {
            baroFresh = true;
            UpdateBarometer(LimitFloat(900, 1100, barometer));
        }
    }
    lastBaroReading = reading;
}

void TConGlobals::UpdateBarometer(double Value)
{
    if (!std::isfinite(Value))
        return;
    // Clamped to 900..1100, then the corrected value is derived again from it.
    barometer = LimitFloat(900, 1100, Value);
    recomputeCorrected();
    BarometerNotify.Notify();
    SendGlobal(GlobalMsg::gsBarometer, true);
}

void TConGlobals::SetCorrectedBarometer(double Value)
{
    if (setClamped(correctedBarometer, 900, 1100, Value, CorrectedBarometerNotify))
        SendGlobal(GlobalMsg::gsCorrectedBarometer, true);
}

void TConGlobals::recomputeCorrected()
{
    // Corrected = raw + offset + 0.118 per unit of height, e.g. 1000 + 2 + 10 × 0.118 = 1003.18.
    SetCorrectedBarometer(barometer + barometerOffset + barometerHeight * 0.118);
}

void TConGlobals::SetBarometerHeight(double Value)
{
    if (!std::isfinite(Value))
        return;
    barometerHeight = LimitFloat(-1000, 1000, Value);
    recomputeCorrected();
    BarometerHeightNotify.Notify();
}

void TConGlobals::SetBarometerOffset(double Value)
{
    if (!std::isfinite(Value))
        return;
    barometerOffset = LimitFloat(-100, 100, Value);
    recomputeCorrected();
    BarometerOffsetNotify.Notify();
}

void TConGlobals::SetAltitude(double Value)
{
    setFresh(altitude, 0, 10000, Value, AltitudeNotify, GlobalMsg::gsAltitude);
}

void TConGlobals::SetDepth(double Value)
{
    setFresh(depth, 0, 6800, Value, DepthNotify, GlobalMsg::gsDepth);
}

void TConGlobals::SetConductivity(double Value)
{
    setFresh(conductivity, 0, 100, Value, ConductivityNotify, GlobalMsg::gsConductivity);
}

void TConGlobals::SetSalinity(double Value)
{
    setFresh(salinity, 0, 100, Value, SalinityNotify, GlobalMsg::gsSalinity);
}

void TConGlobals::SetTemperature(double Value)
{
    setFresh(temperature, -10, 65, Value, TemperatureNotify, GlobalMsg::gsTemperature);
}

void TConGlobals::SetLocalVOS(double Value)
{
    setFresh(localVOS, 1400, 1600, Value, LocalVOSNotify, GlobalMsg::gsLocalVOS);
}

void TConGlobals::SetLocalDensity(double Value)
{
    setFresh(localDensity, 0.9, 1.15, Value, LocalDensityNotify, GlobalMsg::gsLocalDensity);
}

void TConGlobals::SetMeanDensity(double Value)
{
    setFresh(meanDensity, 0.9, 1.15, Value, MeanDensityNotify, GlobalMsg::gsMeanDensity);
}

void TConGlobals::SetRollOffset(double Value)
{
    // Roll offset is stored and notified but never broadcast.
    setClamped(rollOffset, -180, 180, Value, RollOffsetNotify);
}

void TConGlobals::SetServiceMode(bool Value)
{
    serviceMode = Value;
    ServiceModeNotify.Notify();
}

double TConGlobals::GravityAt(double LatitudeDeg)
{
    // Gravity from latitude grows with sin²φ from 9.7803184 at the equator; at 45° it gives about
    // 9.8062.
    const double phi = LatitudeDeg * std::numbers::pi / 180.0;
    const double s1 = std::sin(phi), s2 = std::sin(2 * phi);
    return 9.7803184 * (1 + 0.0053024 * s1 * s1 - 0.0000059 * s2 * s2);
}

void TConGlobals::recomputeGravity()
{
    gravity = GravityAt(latitude);
    GravityNotify.Notify();
}

double TConGlobals::PressureToDepth(double Psi) const
{
    // Subtracts the manual barometer in psi, turns the rest into bar, divides by density, scales
    // by metres per bar and by standard over local gravity. E.g. 14.5037681 psi with a 1000 mbar
    // manual barometer gives 0.
    return ((Psi - manualBarometer * PsiPerMbar) / PsiPerBar) / density * Seawater::MetresPerBar * (Seawater::StandardGravity / gravity);
}

double TConGlobals::GlobalValue(int SubType) const
{
    switch (SubType) {
    case GlobalMsg::gsVOS: return vos;
    case GlobalMsg::gsLatitude: return latitude;
    case GlobalMsg::gsDensity: return density;
    case GlobalMsg::gsManualBarometer: return manualBarometer;
    case GlobalMsg::gsBarometer: return barometer;
    case GlobalMsg::gsCorrectedBarometer: return correctedBarometer;
    case GlobalMsg::gsAltitude: return altitude.value;
    case GlobalMsg::gsDepth: return depth.value;
    case GlobalMsg::gsConductivity: return conductivity.value;
    case GlobalMsg::gsSalinity: return salinity.value;
    case GlobalMsg::gsTemperature: return temperature.value;
    case GlobalMsg::gsLocalVOS: return localVOS.value;
    case GlobalMsg::gsLocalDensity: return localDensity.value;
    case GlobalMsg::gsMeanDensity: return meanDensity.value;
    // Unknown subtypes read as 0.
    default: return 0;
    }
}

void TConGlobals::SendGlobal(int SubType, bool Log)
{
    TBasicConExchange* ex = Connection();
    // A negative subtype or one above LastSubType, or no connection, sends nothing.
    if (!ex || SubType < 0 || SubType > GlobalMsg::LastSubType)
        return;
    globalMsg.setU8(GlobalMsg::SubTypeAt, uint8_t(SubType));
    globalMsg.setF64(GlobalMsg::ValueAt, GlobalValue(SubType));
    globalMsg.setTime(GetNow());
    // Receivers may set values (and so send) from inside the delivery: send a copy.
    const TConMsg out = globalMsg;
    if (Log)
        ex->LogMsg(out);
    ex->Send(this, NodeGlobals, false, out);
}

// --- attitude --------------------------------------------------------------------------------

void TConGlobals::SetAttitude(const TAttData& Att)
{
    attitude = Att;
    attitudeLeft = FreshTicks;
    // attHistory is a ring of AttHistorySize entries: attWrite is the next slot, attNewest the
    // last written, attOldest the first still held. Until full, oldest stays 0; then it is the
    // slot after the newest. E.g. size 4: the fifth write lands in slot 0 and oldest becomes 1.
    // Roll is kept in degrees from Roll1000.
    attHistory[size_t(attWrite)] = {Att.MsOfDay, float(Att.Roll1000 / 1000.0)};
    if (attCount < AttHistorySize) {
        ++attCount;
        attOldest = 0;
    } else {
        attOldest = (attWrite + 1) % AttHistorySize;
    }
    attNewest = attWrite;
    attWrite = (attWrite + 1) % AttHistorySize;
    AttitudeNotify.Notify();
}

void TConGlobals::SetAttitudeFromCompass(const TCompassRec& Rec)
{
    constexpr uint8_t both = TCompassRec::RollBit | TCompassRec::PitchBit;
    // Both roll and pitch must be flagged and finite; otherwise the global attitude is left as is.
    if ((Rec.Flags & both) != both || !std::isfinite(Rec.Roll) || !std::isfinite(Rec.Pitch))
        return;
    TAttData att;
    att.MsOfDay = GetMsOfDay();
    // Clamped to ±2e6 before the ×1000 so the product, at most ±2e9, fits an int32.
    att.Roll1000 = int32_t(std::nearbyint(LimitFloat(-2e6, 2e6, Rec.Roll) * 1000));
    att.Pitch1000 = int32_t(std::nearbyint(LimitFloat(-2e6, 2e6, Rec.Pitch) * 1000));
    SetAttitude(att);
}

void TConGlobals::GetAttitudeAt(uint32_t TimeMs, uint32_t& Time, float& Roll) const
{
    // Zero outputs are also the answer when nothing matches.
    Time = 0;
    Roll = 0;
    if (attCount == 0)
        return;
    // Ms of the day wrap at midnight: place every time within half a day of the newest entry.
    const int64_t ref = attHistory[size_t(attNewest)].time;
    // E.g. newest at 86,399,000 ms and t 1,000 ms: ref minus t exceeds half a day, so t becomes
    // 86,401,000, just after the newest.
    auto near = [ref](uint32_t t) {
        int64_t v = int64_t(t % DayMs);
        if (v - ref > HalfDayMs)
            v -= DayMs;
        else if (ref - v > HalfDayMs)
            v += DayMs;
        return v;
    };
    // Folds a shifted time back into 0..DayMs-1, negatives included.
    auto ofDay = [](int64_t v) { return uint32_t(((v % DayMs) + DayMs) % DayMs); };
    const int64_t t = near(TimeMs);
    // A time before the oldest entry leaves both outputs zero.
    if (near(attHistory[size_t(attOldest)].time) > t)
        return;
    // A time after the newest entry returns the newest sample as it is, without extrapolating.
    if (ref < t) {
        Time = attHistory[size_t(attNewest)].time;
        Roll = attHistory[size_t(attNewest)].roll;
        return;
    }
    int newer = attNewest;
    // Walks neighbouring pairs from newest backward: an exact hit returns that entry, a time
    // between two entries interpolates time and roll linearly, e.g. 1000 ms roll 2.0 and 2000 ms
    // roll 4.0 give roll 2.5 at 1250 ms. A time of 0 means the pair did not match and the walk
    // moves one slot older.
    for (int k = 1; k < attCount; ++k) {
        const int older = (newer + AttHistorySize - 1) % AttHistorySize;
        const AttEntry& o = attHistory[size_t(older)];
        const AttEntry& n = attHistory[size_t(newer)];
        const int64_t to = near(o.time), tn = near(n.time);
        uint32_t time = 0;
        float roll = 0;
        if (t == to) {
            time = o.time;
            roll = o.roll;
        } else if (t == tn) {
            time = n.time;
            roll = n.roll;
        } else if (to < t && t < tn) {
            const double f = double(t - to) / double(tn - to);
            time = ofDay(to + int64_t(std::nearbyint(double(tn - to) * f)));
            roll = float(o.roll + (n.roll - o.roll) * f);
        }
        if (time != 0) {
            Time = time;
            Roll = roll;
            return;
        }
        newer = older;
    }
}

// --- sensor records --------------------------------------------------------------------------

void TConGlobals::SetShipCompass(const TCompassRec& Rec)
{
    shipCompass = Rec;
    ShipCompassNotify.Notify();
    if (ShipCompassAttitudeIsGlobal)
        SetAttitudeFromCompass(Rec);
    // Restarted on every record; TimerTick clears Flags when it runs out.
    shipCompassLeft = FreshTicks;
}

void TConGlobals::SetSubCompass(const TCompassRec& Rec)
{
    subCompass = Rec;
    SubCompassNotify.Notify();
    if (SubCompassAttitudeIsGlobal)
        SetAttitudeFromCompass(Rec);
    subCompassLeft = FreshTicks;
}

void TConGlobals::SetPipeTracker(const TPipetrackerRec& Rec)
{
    pipeTracker = Rec;
    PipeTrackerNotify.Notify();
}

void TConGlobals::SetAuxData(const TAuxDataRec& Rec)
{
    auxData = Rec;
    AuxDataNotify.Notify();
    // With SerialAuxIsRemoteEvent set, every aux record's text also becomes the event string.
    if (SerialAuxIsRemoteEvent)
        SetEventStr(Rec.Text);
}

void TConGlobals::SetEventStr(const QString& S)
{
    eventStr = S;
    EventStrNotify.Notify();
}

// --- GPS -------------------------------------------------------------------------------------

void TConGlobals::ProcessGPS(const QString& S)
{
    gpsProcessor->ProcessSentence(S);
    // ApplyGPSRecord does nothing when the processor's record has no flags set.
    ApplyGPSRecord(S, gpsProcessor->Rec);
}

void TConGlobals::ApplyGPSRecord(const QString& S, const TGPSRec& Rec)
{
    if (Rec.Flags == 0)
        return;
    gpsSentence = S;
    gpsRecord = Rec;
    // A source setting of 0 adopts the source of the first record seen, and later records from
    // another source are then ignored for that quantity.
    if (GPS.LatLonMsg == 0)
        GPS.LatLonMsg = Rec.PosSource;
    if (GPS.CogSogMsg == 0)
        GPS.CogSogMsg = Rec.CourseSource;
    if (GPS.HeadingMsg == 0)
        GPS.HeadingMsg = Rec.HeadingSource;

    constexpr uint8_t latLon = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    // Position needs both latitude and longitude flags; height is taken along without a flag
    // check.
    if (GPS.LatLonMsg == Rec.PosSource && (Rec.Flags & latLon) == latLon) {
        gpsLat = Rec.Latitude;
        gpsLon = Rec.Longitude;
        gpsHeight = Rec.Height;
        // Each accepted quantity gets GPSAgeTicks of life, counted down by ageGPS.
        gpsPosition = {true, GPSAgeTicks};
    }
    if (GPS.CogSogMsg == Rec.CourseSource) {
        if (Rec.Flags & TGPSRec::CourseBit) {
            gpsCourseValue = Rec.Course;
            gpsCourse = {true, GPSAgeTicks};
        }
        if (Rec.Flags & TGPSRec::SpeedBit) {
            gpsSpeedValue = Rec.Speed;
            gpsSpeed = {true, GPSAgeTicks};
        }
    }
    if (GPS.HeadingMsg == Rec.HeadingSource && (Rec.Flags & TGPSRec::HeadingBit)) {
        gpsHeadingValue = Rec.Heading;
        gpsHeading = {true, GPSAgeTicks};
    }
    // Settings loaded before a replay started miss the log's root, so the exchange is asked too.
    if (!Replaying() && GPS.SetTimeMsg != 0 && GPS.SetTimeMsg == Rec.TimeSource && (Rec.Flags & TGPSRec::TimeBit))
        SetSystemTimeTo(Rec.Time);
    GPSNotify.Notify();
}

void TConGlobals::GPSSetup()
{
    // Without an installed UI hook nothing runs and nothing is saved.
    if (!ui().GPSSetup)
        return;
    ui().GPSSetup(*this);
    SaveGPSSettings();
}

bool TConGlobals::SetSystemClock(qint64 UtcMs, QString& Why)
{
    // Splits UTC milliseconds into seconds and nanoseconds, e.g. 1500 gives 1 s and 500,000,000
    // ns; on failure the errno text becomes Why.
    timespec ts{};
    ts.tv_sec = time_t(UtcMs / 1000);
    ts.tv_nsec = long(UtcMs % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return true;
    Why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool TConGlobals::SetSystemTimeTo(TDateTime DateTime)
{
    QDate date;
    int ms = 0;
    if (!DecodeDateTime(DateTime, date, ms) || !ClockSetter) {
        clockStatus = QStringLiteral("System clock not set: no valid time");
        return false;
    }
    // The decoded date and milliseconds of the day are taken as UTC.
    const QDateTime utc(date, QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
    QString why;
    if (!ClockSetter(utc.toMSecsSinceEpoch(), why)) {
        clockStatus = QStringLiteral("System clock not set: %1").arg(why);
        qCWarning(lcGlobals).noquote() << clockStatus;
        return false;
    }
    clockStatus.clear();
    // After a successful set, TimeNow is resynced to the new clock.
    if (TimeNow)
        TimeNow->Resync();
    return true;
}

// --- console settings ------------------------------------------------------------------------

QString TConGlobals::GetTextBox(int Index) const
{
    // Text boxes are numbered from 1, matching registry keys TextBox1 onward; icons and serial
    // inputs count from 0.
    return inRange(Index - 1, TextBoxCount) ? textBoxes[size_t(Index - 1)] : QString();
}

void TConGlobals::SetTextBox(int Index, const QString& S)
{
    // Out-of-range or unchanged text writes nothing; a change is stored, notified and written
    // straight to the registry.
    if (!inRange(Index - 1, TextBoxCount) || textBoxes[size_t(Index - 1)] == S)
        return;
    textBoxes[size_t(Index - 1)] = S;
    TextBoxNotify.Notify();
    if (RegCtrl)
        RegCtrl->WriteString(SidebarKey, QStringLiteral("TextBox%1").arg(Index), S);
}

QString TConGlobals::GetIconFileName(int Index) const
{
    return inRange(Index, IconCount) ? iconFiles[size_t(Index)] : QString();
}

int TConGlobals::GetIconIndex(int Index) const
{
    return inRange(Index, IconCount) ? iconIndexes[size_t(Index)] : 0;
}

void TConGlobals::SetIconFileName(int Index, const QString& S)
{
    if (!inRange(Index, IconCount) || iconFiles[size_t(Index)] == S)
        return;
    iconFiles[size_t(Index)] = S;
    writeIcon(Index);
}

void TConGlobals::SetIconIndex(int Index, int Value)
{
    if (!inRange(Index, IconCount) || iconIndexes[size_t(Index)] == Value)
        return;
    iconIndexes[size_t(Index)] = Value;
    writeIcon(Index);
}

// Both the file name and the index of the icon are written, whichever one changed.
void TConGlobals::writeIcon(int Index)
{
    IconNotify.Notify();
    if (!RegCtrl)
        return;
    RegCtrl->WriteString(SidebarKey, QStringLiteral("Icon%1FileName").arg(Index), iconFiles[size_t(Index)]);
    RegCtrl->WriteInteger(SidebarKey, QStringLiteral("Icon%1IconIndex").arg(Index), iconIndexes[size_t(Index)]);
}

int TConGlobals::GetSerInput(int Index) const
{
    return inRange(Index, SerInputCount) ? serInputs[size_t(Index)] : 0;
}

void TConGlobals::SetSerInput(int Index, int Value)
{
    if (!inRange(Index, SerInputCount) || serInputs[size_t(Index)] == Value)
        return;
    serInputs[size_t(Index)] = Value;
    // Serial inputs are written to the registry but notify no list.
    if (RegCtrl)
        RegCtrl->WriteInteger(SidebarKey, QStringLiteral("SerInput%1").arg(Index), Value);
}

// --- environment popup -----------------------------------------------------------------------

bool TConGlobals::IsEnvironmentVisible() const
{
    // Without the hook the environment popup counts as hidden.
    return ui().IsEnvironmentVisible && ui().IsEnvironmentVisible(*this);
}

void TConGlobals::ShowEnvironment(bool Show)
{
    if (ui().ShowEnvironment)
        ui().ShowEnvironment(*this, environmentMainForm.data(), Show);
}

void TConGlobals::ToggleEnvironment(QObject* MainForm)
{
    // The form is kept for later ShowEnvironment calls, which pass it to the UI hook.
    environmentMainForm = MainForm;
    ShowEnvironment(!IsEnvironmentVisible());
}
