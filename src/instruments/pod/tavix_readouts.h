#pragma once

// TTavixReadouts: what the two pod panels of the Tavix pane show, apart from their widgets. Per
// pod data message it makes the depth, temperature, battery, leak, attitude, turns, CP and wall
// thickness texts and alarm colours, beeps once per message that raised an alarm, counts whole
// turns of the heading, keeps the depth zero, and shows the bathy heads' depth and altitude.
// Pods and bathy heads are numbered 1 and 2 (their controllers' Tags); whatever shows goes
// through TTavixReadoutsView, and only when it differs from what the panel shows already. With
// OnOwed set, what the data change waits until ShowOwed (the pane shows it with a frame).

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TConBathy;
class TRegistryCtrl;
struct TTavixValues;

namespace TavixReadouts {

enum TPodReadout : uint8_t {
    roPodDepth, roPodTemp, roMainBat, roWaterAl, roRoll, roPitch, roYaw, roCpAdc, roWallThickness,
    roBatDepth, roBatAlt
};
constexpr int PodReadoutCount = roBatAlt + 1;

// Controls that turn red on an alarm: three read-outs and the turns edit.
enum TAlarm : uint8_t { alPodTemp, alMainBat, alWaterAl, alTurns };
constexpr int AlarmCount = alTurns + 1;

enum TUnitLabel : uint8_t { ulDepth, ulDQDepth, ulDQAlt, ulPodTemp, ulCygnus };
constexpr int UnitLabelCount = ulCygnus + 1;

// Which reading the wall-thickness group shows (its caption, kept as the group's Tag).
enum TThickness : uint8_t { thCygnus, thEcho };

constexpr int PodCount = 2;
constexpr double PsiToMetres = 0.6804596287044817;
constexpr double PsiToFeet = 2.2324791001928492;
constexpr double FeetPerMetre = 3.2808399;
constexpr double MmPerInch = 25.4;
constexpr double EchoVOS = 1475.0;   // m/s, for the echo time count
// The turns edit: its spin buttons step by 1 within this range; it holds 4 decimals.
constexpr double TurnsMin = -100, TurnsMax = 100;
constexpr int TurnsDecimals = 4;

// The heading change of one message, in -180..180 whole degrees, so that a continuous rotation
// adds up without jumps at north.
int TurnStep(int Prev, int Cur);
// A depth: no decimal from 1000 up, else one.
QString DepthText(double Depth);
// The value a turns edit holds for a count (4 decimals).
double TurnsEditValue(double Turns);
QString UnitLabel(TUnitLabel Label, int Units);
QString ThicknessCaption(TThickness Kind);

} // namespace TavixReadouts

// What the pane reads of a bathy head for its read-outs.
struct TTavixBathyValues
{
    bool DepthComputed = false;   // in the last message
    double Depth = 0;             // m
    bool EchoValid = false;
    double Echo = 0;              // two-way, 0.2 us ticks
    int AltOffset = 0;            // mm
    bool LocalVOSValid = false;
    double LocalVOS = 0;          // m/s
};
TTavixBathyValues TavixBathyValuesOf(const TConBathy& Bathy);

class TTavixReadoutsView
{
public:
    virtual ~TTavixReadoutsView() = default;
    // The settings store and the pane's key in it (none or empty: nothing is written), and
    // whether the pane plays a log (nothing is written then).
    virtual TRegistryCtrl* PaneSettings() const = 0;
    virtual QString PaneKey() const = 0;
    virtual bool PaneReplaying() const = 0;

    // Pod is 1 or 2 in every call.
    virtual void ShowReadout(int Pod, TavixReadouts::TPodReadout Readout, const QString& Text) = 0;
    // Red, or the button face colour.
    virtual void ShowAlarm(int Pod, TavixReadouts::TAlarm Alarm, bool Red) = 0;
    // The turns edit's value (TurnsEditValue of the count). The form sets it without raising its
    // change handler; the operator's changes come back through SetTurnsFromEdit.
    virtual void ShowTurns(int Pod, double Value) = 0;
    // Degrees.
    virtual void ShowAttitude(int Pod, double Pitch, double Roll, double Heading) = 0;
    // The wall-thickness group's caption ("Cygnus" or "Echo").
    virtual void ShowThicknessCaption(int Pod, const QString& Caption) = 0;
    virtual void ShowUnitLabel(int Pod, TavixReadouts::TUnitLabel Label, const QString& Text) = 0;
};

class TTavixReadouts
{
public:
    explicit TTavixReadouts(TTavixReadoutsView& View);

    // --- the pane's options (it loads and saves them, or lets LoadSettings/SaveSettings) ------
    float Density = 1;   // never 0 or below: SetDensity refuses those
    int TurnAlarm = 0, TempAlarm = 0, WaterAlarm = 0, BatVAlarm = 0;   // TempAlarm in °C
    bool AlarmBeeps = true;
    bool RememberTurns = false;
    int Units() const { return units; }
    // 0 metric, 1 imperial: the unit labels of both pods; any other value changes only the field.
    // The new units apply from the next data message.
    void SetUnits(int Value);
    // False (and nothing changes) for a value not above 0 or not finite.
    bool SetDensity(double Value);

    // "Density", the four alarms, "AlarmBeeps", "RememberTurns", "DepthZero1/2" and, with
    // "RememberTurns", "TurnCount1/2" into the turns edits. A stored density not above 0 or not
    // finite reads as 1, a non-finite turn count or depth zero as 0. "Units" stays the pane's.
    void LoadSettings(TRegistryCtrl& Reg, const QString& Key);
    // "Density", the four alarms, "AlarmBeeps", "RememberTurns" (the turn counts and depth zeros
    // are written when they change).
    void SaveSettings(TRegistryCtrl& Reg, const QString& Key) const;

    // --- pod data ------------------------------------------------------------------------------
    // The pod's data handler: on each decoded message, and once with the last record when the
    // pod is disabled.
    void PodData(int Pod, const TTavixValues& Values);
    // Texts emptied, the turn reference taken again from the edit at the next attitude; the count
    // is kept. (The status message is the pane's.)
    void PodTimeout(int Pod);

    // --- turns ---------------------------------------------------------------------------------
    // The count of pod Pod into its edit; "TurnCount1/2" written when the edit's value changed,
    // with "RememberTurns", a store and not replaying.
    void ShowTurns(int Pod);
    // The operator set the edit to Value: the count goes on from it.
    void SetTurnsFromEdit(int Pod, double Value);
    double TurnsEdit(int Pod) const { return at(turnsEdit, Pod); }
    double Turns(int Pod) const;   // (TurnAcc - TurnOffset) / 360
    bool TurnInit(int Pod) const { return at(turnInit, Pod); }
    int TurnAcc(int Pod) const { return at(turnAcc, Pod); }
    int TurnOffset(int Pod) const { return at(turnOffset, Pod); }
    int TurnPrev(int Pod) const { return at(turnPrev, Pod); }

    // --- depth zero ----------------------------------------------------------------------------
    // The "0" button of pod Pod at the pod's current Psi: its depth reads 0 from the next message;
    // "DepthZero1/2" written with a store and not replaying.
    void ZeroDepth(int Pod, double Psi);
    // "Reset Depth Zero": both to 0, and written so.
    void ResetDepthZero();
    double DepthZero(int Pod) const { return at(depthZero, Pod); }

    // --- bathy heads ---------------------------------------------------------------------------
    // Bathy head Bathy's read-outs in pod panel Bathy; GlobalVOS stands in for an invalid local VOS.
    void BathyData(int Bathy, const TTavixBathyValues& Values, double GlobalVOS);
    // Both texts emptied. (The status message is the pane's.)
    void BathyTimeout(int Bathy);

    // The wall-thickness group's current kind.
    TavixReadouts::TThickness ThicknessKind(int Pod) const { return at(thickness, Pod); }

    // --- readings that wait ----------------------------------------------------------------------
    // Set, the texts, alarm colours, attitude, turns and caption that pod and bathy data change
    // wait, newest only, and OnOwed is called when the first starts waiting; ShowOwed hands them
    // to the view. Unset (the default), each goes to the view at once. Unit labels and the turns
    // read from the settings never wait.
    std::function<void()> OnOwed;
    void ShowOwed();
    bool Owed() const { return owed; }

private:
    template <class T>
    static const T& at(const std::array<T, TavixReadouts::PodCount>& A, int Pod) { return A[Pod == 2 ? 1 : 0]; }
    template <class T>
    static T& at(std::array<T, TavixReadouts::PodCount>& A, int Pod) { return A[Pod == 2 ? 1 : 0]; }
    bool canWrite() const;
    void writeFloat(const QString& Name, double Value);
    // The view is told only what changes what a panel shows: a pod reports ten times a second
    // and most of its readings stand still.
    void showReadout(int Pod, TavixReadouts::TPodReadout Readout, const QString& Text);
    void showAlarm(int Pod, TavixReadouts::TAlarm Alarm, bool Red);
    void showAttitude(int Pod, double Pitch, double Roll, double Heading);
    // True when Flag now waits (OnOwed set) rather than going to the view.
    bool owe(bool& Flag);

    TTavixReadoutsView& view;
    int units = 0;
    std::array<double, TavixReadouts::PodCount> depthZero{};
    std::array<bool, TavixReadouts::PodCount> turnInit{};
    std::array<int, TavixReadouts::PodCount> turnAcc{}, turnOffset{}, turnPrev{};
    std::array<double, TavixReadouts::PodCount> turnsEdit{};
    std::array<TavixReadouts::TThickness, TavixReadouts::PodCount> thickness{
        TavixReadouts::thCygnus, TavixReadouts::thCygnus};
    // What each panel shows (nothing yet: the first of each goes to the view).
    std::array<std::array<std::optional<QString>, TavixReadouts::PodReadoutCount>, TavixReadouts::PodCount> shownText;
    std::array<std::array<std::optional<bool>, TavixReadouts::AlarmCount>, TavixReadouts::PodCount> shownRed;
    std::array<std::optional<std::array<double, 3>>, TavixReadouts::PodCount> shownAttitude;
    // What waits for ShowOwed; the values are the shown ones above.
    bool owed = false;
    std::array<std::array<bool, TavixReadouts::PodReadoutCount>, TavixReadouts::PodCount> owedText{};
    std::array<std::array<bool, TavixReadouts::AlarmCount>, TavixReadouts::PodCount> owedRed{};
    std::array<bool, TavixReadouts::PodCount> owedAttitude{}, owedTurns{}, owedCaption{};
};
