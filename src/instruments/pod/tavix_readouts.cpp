/*
 * Turns each pod's record and each bathy's values into the texts, alarm colours, attitude and turn
 * count the view shows, and keeps density, alarm limits, depth zeros and turn counts in the pane's
 * settings store. Every shown item passes through a cache, so an unchanged value is not sent
 * again. When OnOwed is set, changes are only flagged: OnOwed fires once, and ShowOwed later sends
 * each flagged item with its latest value. The turn count is seeded from the turns edit at the
 * first valid heading and then grows by signed heading steps, so LoadSettings must restore the
 * edit before pod data arrives.
 */
#include "instruments/pod/tavix_readouts.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/con_bathy.h"
#include "instruments/pod/con_tavix.h"
#include "links/link_hooks.h"

#include <QLatin1String>
#include <QStringLiteral>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace TavixReadouts;

namespace {

// Shown while a pod or bathy is inactive, has no data or lacks a valid reading; a timeout blanks
// the read-outs with an empty string instead.
const QString TavixReadoutsNA = QStringLiteral("N/A");

// Like "%.*f": the exact binary value rounded, so halves go to even; always a '.'.
QString TavixReadoutsFixed(double Value, int Decimals)
{
    char buf[400];   // the longest fixed double at these precisions fits
    // to_chars writes no terminator, so the length comes from res.ptr; it ignores the locale,
    // which keeps the '.'.
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Whole units, halves to even; no integer conversion, so a wild calibration cannot overflow.
QString TavixReadoutsRounded(double Value)
{
    // nearbyint follows the current rounding mode, which rounds halves to even by default: 2.5
    // shows as 2 and 3.5 as 4.
    return TavixReadoutsFixed(std::nearbyint(Value), 0);
}

int TavixReadoutsTrunc(double Value)
{
    // Cuts toward zero: 359.9 gives 359 and -0.5 gives 0.
    return static_cast<int>(std::trunc(Value));
}

// The whole degrees a turns edit stands for. The edit keeps 4 decimals of a count of whole
// degrees (0.1111 for 40), so cutting the product (39.996) would lose a degree at every new
// reference; the nearest degree is the count it showed.
int TavixReadoutsEditDegrees(double Turns)
{
    return static_cast<int>(std::nearbyint(Turns * 360));
}

QString TavixReadoutsName(const char* Stem, int Pod)
{
    // Any pod number other than 2 names pod 1, so these keys only ever end in 1 or 2.
    return QLatin1String(Stem) + QString::number(Pod == 2 ? 2 : 1);
}

} // namespace

namespace TavixReadouts {

int TurnStep(int Prev, int Cur)
{
    // A change of more than half a turn between two records is taken the shorter way round, giving
    // -180..180. Example: Prev 350, Cur 10 gives -340, then +360 = 20; Prev 10, Cur 350 gives 340,
    // then -20.
    int d = ((Cur % 360) - (Prev % 360)) % 360;
    if (std::abs(d) > 180)
        d += d < 0 ? 360 : -360;
    return d;
}

QString DepthText(double Depth)
{
    // From 1000 up the decimal is dropped; 999.96 is below 1000, so it keeps one decimal and shows
    // 1000.0.
    return TavixReadoutsFixed(Depth, Depth >= 1000 ? 0 : 1);
}

double TurnsEditValue(double Turns)
{
    constexpr double scale = 10000;   // TurnsDecimals
    // Rounds to the edit's 4 decimals so a count compares equal to what the edit holds: 0.11111
    // becomes 1111.1, then 1111, then 0.1111.
    return std::nearbyint(Turns * scale) / scale;
}

QString UnitLabel(TUnitLabel Label, int Units)
{
    // Only 1 is imperial; any other value gets the metric label, and a label outside the switch
    // gets an empty string.
    const bool imperial = Units == 1;
    switch (Label) {
    case ulDepth:
    case ulDQDepth:
    case ulDQAlt:
        return imperial ? QStringLiteral("Ft") : QStringLiteral("M");
    case ulPodTemp:
        return imperial ? QStringLiteral("°F") : QStringLiteral("°C");
    case ulCygnus:
        return imperial ? QStringLiteral("in") : QStringLiteral("mm");
    }
    return {};
}

QString ThicknessCaption(TThickness Kind)
{
    return Kind == thEcho ? QStringLiteral("Echo") : QStringLiteral("Cygnus");
}

} // namespace TavixReadouts

TTavixBathyValues TavixBathyValuesOf(const TConBathy& Bathy)
{
    // Copies the chain's readings and the altitude offset into plain values, which is all
    // BathyData reads.
    const TBathyChain& c = Bathy.Chain();
    TTavixBathyValues v;
    v.DepthComputed = c.DepthComputed;
    v.Depth = c.Depth;
    v.EchoValid = c.EchoValid;
    v.Echo = c.EchoValue;
    v.AltOffset = Bathy.ParamAltOffset();
    v.LocalVOSValid = c.VOSValid;
    v.LocalVOS = c.LocalVOS;
    return v;
}

TTavixReadouts::TTavixReadouts(TTavixReadoutsView& View) : view(View)
{
}

void TTavixReadouts::SetUnits(int Value)
{
    // The value is kept even when it is not 0 or 1; the labels then stay as they are, and PodData
    // leaves depth and temperature untouched.
    units = Value;
    if (Value != 0 && Value != 1)
        return;
    for (int pod = 1; pod <= PodCount; ++pod)
        for (int l = 0; l < UnitLabelCount; ++l)
            view.ShowUnitLabel(pod, TUnitLabel(l), UnitLabel(TUnitLabel(l), Value));
}

bool TTavixReadouts::SetDensity(double Value)
{
    // The float test rejects doubles too small for a float, which would store a zero density that
    // PodData divides by: 1e-50 is positive, but float(1e-50) is 0.
    if (!std::isfinite(Value) || Value <= 0 || !(float(Value) > 0))
        return false;
    Density = float(Value);
    return true;
}

void TTavixReadouts::LoadSettings(TRegistryCtrl& Reg, const QString& Key)
{
    // A rejected stored density falls back to 1 instead of keeping the previous one.
    if (!SetDensity(Reg.ReadFloat(Key, QStringLiteral("Density"), 1.0)))
        Density = 1;
    TurnAlarm = Reg.ReadInteger(Key, QStringLiteral("TurnAlarm"), 0);
    TempAlarm = Reg.ReadInteger(Key, QStringLiteral("TempAlarm"), 0);
    WaterAlarm = Reg.ReadInteger(Key, QStringLiteral("WaterAlarm"), 0);
    BatVAlarm = Reg.ReadInteger(Key, QStringLiteral("BatVAlarm"), 0);
    AlarmBeeps = Reg.ReadBool(Key, QStringLiteral("AlarmBeeps"), true);
    RememberTurns = Reg.ReadBool(Key, QStringLiteral("RememberTurns"), false);
    for (int pod = 1; pod <= PodCount; ++pod) {
        const double zero = Reg.ReadFloat(Key, TavixReadoutsName("DepthZero", pod), 0);
        // A non-finite stored zero becomes 0, so depths stay finite.
        at(depthZero, pod) = std::isfinite(zero) ? zero : 0;
        if (!RememberTurns)
            continue;
        const double count = Reg.ReadFloat(Key, TavixReadoutsName("TurnCount", pod), 0);
        // The edit's range bounds what it can hold at creation.
        at(turnsEdit, pod) = std::isfinite(count) ? TurnsEditValue(std::clamp(count, TurnsMin, TurnsMax)) : 0;
        // Shown at once, not owed, so the edit holds the stored count before the first record
        // seeds the turn counter from it.
        view.ShowTurns(pod, at(turnsEdit, pod));
    }
}

void TTavixReadouts::SaveSettings(TRegistryCtrl& Reg, const QString& Key) const
{
    // DepthZero and TurnCount are not written here; ZeroDepth, ResetDepthZero and ShowTurns write
    // them as they change, through canWrite.
    Reg.WriteFloat(Key, QStringLiteral("Density"), Density);
    Reg.WriteInteger(Key, QStringLiteral("TurnAlarm"), TurnAlarm);
    Reg.WriteInteger(Key, QStringLiteral("TempAlarm"), TempAlarm);
    Reg.WriteInteger(Key, QStringLiteral("WaterAlarm"), WaterAlarm);
    Reg.WriteInteger(Key, QStringLiteral("BatVAlarm"), BatVAlarm);
    Reg.WriteBool(Key, QStringLiteral("AlarmBeeps"), AlarmBeeps);
    Reg.WriteBool(Key, QStringLiteral("RememberTurns"), RememberTurns);
}

bool TTavixReadouts::canWrite() const
{
    // A blank key would resolve to the last key used: nothing is written then.
    return view.PaneSettings() && !view.PaneKey().isEmpty() && !view.PaneReplaying();
}

void TTavixReadouts::writeFloat(const QString& Name, double Value)
{
    if (canWrite())
        view.PaneSettings()->WriteFloat(view.PaneKey(), Name, Value);
}

bool TTavixReadouts::owe(bool& Flag)
{
    // Without a hook, the caller shows the change at once and nothing is flagged. With one, the
    // item's flag is set, and OnOwed is called only for the first item owed since the last
    // ShowOwed.
    if (!OnOwed)
        return false;
    Flag = true;
    if (!std::exchange(owed, true))
        OnOwed();
    return true;
}

void TTavixReadouts::showReadout(int Pod, TPodReadout Readout, const QString& Text)
{
    // The text is cached even when it is owed, so ShowOwed sends the latest one; an empty optional
    // means never shown, so the first call always goes through.
    std::optional<QString>& shown = at(shownText, Pod)[Readout];
    if (shown && *shown == Text)
        return;
    shown = Text;
    if (!owe(at(owedText, Pod)[Readout]))
        view.ShowReadout(Pod, Readout, Text);
}

void TTavixReadouts::showAlarm(int Pod, TAlarm Alarm, bool Red)
{
    std::optional<bool>& shown = at(shownRed, Pod)[Alarm];
    // Before the first call shown is empty, which never equals a bool, so the first state is
    // always sent.
    if (shown == Red)
        return;
    shown = Red;
    if (!owe(at(owedRed, Pod)[Alarm]))
        view.ShowAlarm(Pod, Alarm, Red);
}

void TTavixReadouts::showAttitude(int Pod, double Pitch, double Roll, double Heading)
{
    const std::array<double, 3> a = {Pitch, Roll, Heading};
    std::optional<std::array<double, 3>>& shown = at(shownAttitude, Pod);
    if (shown == a)
        return;
    shown = a;
    if (!owe(at(owedAttitude, Pod)))
        view.ShowAttitude(Pod, Pitch, Roll, Heading);
}

void TTavixReadouts::ShowOwed()
{
    // Returns at once when nothing was flagged since the last call; each flag is cleared as its
    // item is sent from the cache, so a value that changed several times is shown once.
    if (!std::exchange(owed, false))
        return;
    for (int p = 1; p <= PodCount; ++p) {
        for (int r = 0; r < PodReadoutCount; ++r)
            if (std::exchange(at(owedText, p)[size_t(r)], false))
                view.ShowReadout(p, TPodReadout(r), *at(shownText, p)[size_t(r)]);
        for (int a = 0; a < AlarmCount; ++a)
            if (std::exchange(at(owedRed, p)[size_t(a)], false))
                view.ShowAlarm(p, TAlarm(a), *at(shownRed, p)[size_t(a)]);
        if (std::exchange(at(owedAttitude, p), false)) {
            const std::array<double, 3>& a = *at(shownAttitude, p);
            view.ShowAttitude(p, a[0], a[1], a[2]);
        }
        // The count as it is now: the operator may have set the edit since it changed.
        if (std::exchange(at(owedTurns, p), false))
            view.ShowTurns(p, at(turnsEdit, p));
        if (std::exchange(at(owedCaption, p), false))
            view.ShowThicknessCaption(p, ThicknessCaption(at(thickness, p)));
    }
}

void TTavixReadouts::PodData(int Pod, const TTavixValues& V)
{
    // Any number other than 2 means pod 1, here and in every method below that takes a pod or
    // bathy.
    const int p = Pod == 2 ? 2 : 1;
    const bool active = V.Active;

    // A pod that never sent a record has nothing to show and nothing to alarm on: its zero
    // record would read battery and leak 0.
    if (!V.HasData) {
        for (TPodReadout r : {roPodDepth, roPodTemp, roMainBat, roWaterAl, roRoll, roPitch, roYaw, roCpAdc, roWallThickness})
            showReadout(p, r, TavixReadoutsNA);
        // The turns alarm keeps its state, and returning here skips turn tracking.
        for (TAlarm a : {alPodTemp, alMainBat, alWaterAl})
            showAlarm(p, a, false);
        return;
    }

    // ZeroDepth stores minus the pressure at the zero point: Psi 14.7 with depthZero -14.7 gives d
    // = 0 whatever the density.
    const double d = (V.Psi + at(depthZero, p)) / Density;
    if (units == 0 || units == 1) {
        if (!active) {
            showReadout(p, roPodDepth, TavixReadoutsNA);
            showReadout(p, roPodTemp, TavixReadoutsNA);
        } else {
            showReadout(p, roPodDepth, DepthText(d * (units == 1 ? PsiToFeet : PsiToMetres)));
            // Only the shown text is converted; the temperature alarm below compares the raw
            // reading with TempAlarm.
            const double t = units == 1 ? double(CelsiusToFahrenheit(float(V.PodTemp))) : V.PodTemp;
            showReadout(p, roPodTemp, TavixReadoutsFixed(t, 1));
        }
    }

    const double battery = V.V55[1], leak = V.V55[2];
    showReadout(p, roMainBat, active ? TavixReadoutsRounded(battery) : TavixReadoutsNA);
    showReadout(p, roWaterAl, active ? TavixReadoutsRounded(leak) : TavixReadoutsNA);

    bool alarm = false;
    const auto check = [&](TAlarm A, bool Raised) {
        showAlarm(p, A, Raised);
        alarm = alarm || Raised;
    };
    // The alarms are judged from the record even when the pod is inactive and shows N/A; any
    // raised one makes the record beep.
    check(alWaterAl, leak < WaterAlarm);
    check(alMainBat, battery < BatVAlarm);
    check(alPodTemp, V.PodTemp > TempAlarm);

    if (V.AttValid && active) {
        const int heading = TavixReadoutsTrunc(V.Heading);
        // The first valid heading after start or a timeout seeds the count from the edit: edit
        // 0.1111 (40 degrees) and heading 100 give offset 60 and acc 100, so Turns is 40/360 and
        // rounds back to 0.1111.
        if (!at(turnInit, p)) {
            at(turnPrev, p) = heading;
            at(turnAcc, p) = heading;
            at(turnOffset, p) = heading - TavixReadoutsEditDegrees(at(turnsEdit, p));
            at(turnInit, p) = true;
        }
        // Each record adds only the signed step from the last heading, so crossing north keeps
        // counting: 350 then 10 adds 20.
        at(turnAcc, p) += TurnStep(at(turnPrev, p), heading);
        at(turnPrev, p) = heading;
        ShowTurns(p);
        showReadout(p, roRoll, TavixReadoutsFixed(V.Roll, 1));
        showReadout(p, roPitch, TavixReadoutsFixed(V.Pitch, 1));
        showReadout(p, roYaw, TavixReadoutsFixed(V.Heading, 1));
        showAttitude(p, V.Pitch, V.Roll, V.Heading);
        // The turns alarm is only judged here, so without valid attitude it keeps its last state.
        check(alTurns, std::abs(at(turnsEdit, p)) > TurnAlarm);
    } else {
        for (TPodReadout r : {roRoll, roPitch, roYaw})
            showReadout(p, r, TavixReadoutsNA);
    }

    showReadout(p, roCpAdc, V.CpValid && active ? TavixReadoutsFixed(V.CpVolts, 3) : TavixReadoutsNA);

    // The gauge reads mm; in imperial units both readings show in inches, one decimal finer.
    const bool inches = units == 1;
    const auto showKind = [&](TThickness Kind) {
        // The caption changes only with the kind; when neither reading is valid it keeps the last
        // kind.
        if (at(thickness, p) == Kind)
            return;
        at(thickness, p) = Kind;
        if (!owe(at(owedCaption, p)))
            view.ShowThicknessCaption(p, ThicknessCaption(Kind));
    };
    // A Cygnus reading takes precedence over an echo reading when both are valid.
    if (V.CygnusValid && active) {
        const double mm = V.WallThickness;
        showReadout(p, roWallThickness, inches ? TavixReadoutsFixed(mm / MmPerInch, 2) : TavixReadoutsFixed(mm, 1));
        showKind(thCygnus);
    } else if (V.EchoValid && active) {
        const double mm = double(V.EchoCount) * EchoVOS / 5000000;
        showReadout(p, roWallThickness, inches ? TavixReadoutsFixed(mm / MmPerInch, 4) : TavixReadoutsFixed(mm, 3));
        showKind(thEcho);
    } else {
        showReadout(p, roWallThickness, TavixReadoutsNA);
    }

    // One beep per record, however many alarms are raised.
    if (alarm && AlarmBeeps)
        LinkBeep();
}

void TTavixReadouts::PodTimeout(int Pod)
{
    const int p = Pod == 2 ? 2 : 1;
    // The next heading re-seeds the count from the edit, so no step is taken across the gap.
    at(turnInit, p) = false;
    // Empty text blanks the read-outs, unlike the N/A of an inactive pod; alarms and attitude keep
    // their last state.
    for (TPodReadout r : {roPodDepth, roPitch, roRoll, roYaw, roMainBat, roWaterAl, roCpAdc, roWallThickness, roPodTemp})
        showReadout(p, r, QString());
}

double TTavixReadouts::Turns(int Pod) const
{
    // Degrees turned since seeding plus the edit's degrees at seeding, in whole turns.
    return double(at(turnAcc, Pod) - at(turnOffset, Pod)) / 360;
}

void TTavixReadouts::ShowTurns(int Pod)
{
    const int p = Pod == 2 ? 2 : 1;
    const double turns = Turns(p);
    const double value = TurnsEditValue(turns);
    // Nothing is shown or written unless the rounded count changed.
    if (value == at(turnsEdit, p))
        return;
    at(turnsEdit, p) = value;
    if (!owe(at(owedTurns, p)))
        view.ShowTurns(p, value);
    if (RememberTurns)
        writeFloat(TavixReadoutsName("TurnCount", p), turns);
}

void TTavixReadouts::SetTurnsFromEdit(int Pod, double Value)
{
    if (!std::isfinite(Value))
        return;
    const int p = Pod == 2 ? 2 : 1;
    // Clamped to the same range LoadSettings uses.
    Value = std::clamp(Value, TurnsMin, TurnsMax);
    at(turnsEdit, p) = TurnsEditValue(Value);
    // Offset and accumulator are reset so Turns reads the edit's whole degrees; turnPrev is kept,
    // so the next heading adds only its step from the last one.
    at(turnOffset, p) = -TavixReadoutsEditDegrees(Value);
    at(turnAcc, p) = 0;
    ShowTurns(p);
}

void TTavixReadouts::ZeroDepth(int Pod, double Psi)
{
    const int p = Pod == 2 ? 2 : 1;
    // Stored negated so PodData's Psi + depthZero is 0 at this pressure; the write is skipped
    // during replay or without a store.
    at(depthZero, p) = -Psi;
    writeFloat(TavixReadoutsName("DepthZero", p), at(depthZero, p));
}

void TTavixReadouts::ResetDepthZero()
{
    for (int pod = 1; pod <= PodCount; ++pod) {
        at(depthZero, pod) = 0;
        writeFloat(TavixReadoutsName("DepthZero", pod), 0);
    }
}

void TTavixReadouts::BathyData(int Bathy, const TTavixBathyValues& V, double GlobalVOS)
{
    const int b = Bathy == 2 ? 2 : 1;
    // Values are scaled by FeetPerMetre only when units is 1; any other unit value shows them
    // unscaled.
    const double toUnits = units == 1 ? FeetPerMetre : 1.0;
    // Bathy b uses pod b's read-out slots, roBatDepth and roBatAlt.
    showReadout(b, roBatDepth, V.DepthComputed ? TavixReadoutsFixed(V.Depth * toUnits, 1) : TavixReadoutsNA);
    if (V.EchoValid) {
        // The bathy's own sound speed is used when it is valid, otherwise the global one.
        const double vos = V.LocalVOSValid ? V.LocalVOS : GlobalVOS;
        const double mm = V.AltOffset + V.Echo * vos / 2000 * 0.2;
        // The sum is divided by 1000 before the unit scaling and shown with 3 decimals.
        showReadout(b, roBatAlt, TavixReadoutsFixed(mm * toUnits / 1000, 3));
    } else {
        showReadout(b, roBatAlt, TavixReadoutsNA);
    }
}

void TTavixReadouts::BathyTimeout(int Bathy)
{
    const int b = Bathy == 2 ? 2 : 1;
    // Empty text, as in PodTimeout, rather than N/A.
    showReadout(b, roBatDepth, QString());
    showReadout(b, roBatAlt, QString());
}
