/*
 * Reads a mobile scene item from its ini section and moves it. TMobile::ReadIni builds Body from
 * BODY, then readKey turns each further key into a camera, light, device or compass by a word it
 * holds. Move turns rates into steps and keeps the body on the grid. TActive adds speeds and pose
 * following, TRov adds survey values and targets, and TShip adds SBLs and GPS. TTethered sets its
 * anchor on the seabed by a ray pick. Node tables are filled from the devices in one fixed order.
 */
#include "scene/scene/mobile.h"

#include "core/ini_file.h"
#include "core/sys_utils.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_pick.h"
#include "scene/scene/d3d_scene.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"
#include "scene/scene/node_devices.h"
#include "scene/terrain/d3d_dtm_input.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {

// A case-insensitive substring test, so "SONAR" also matches "HOMINGSONAR2".
bool contains(const QString& Key, const char* Word)
{
    return Key.contains(QLatin1String(Word), Qt::CaseInsensitive);
}

float wrapTurn(float a)
{
    // Folds back by at most one whole turn. Example: 7 becomes 7 - 2π ≈ 0.717.
    if (a > 2 * RmPi)
        a -= 2 * RmPi;
    else if (a < -2 * RmPi)
        a += 2 * RmPi;
    return a;
}

// A component read from Key and then kept: one whose reading fails is not kept half read.
template <class T, class List>
void readInto(List& Into, std::unique_ptr<T> C, const TIniFile& Ini, const QString& Section, const QString& Key)
{
    // If ReadIni throws, C is destroyed here and the list stays unchanged.
    C->ReadIni(Ini, Section, Key);
    Into.push_back(std::move(C));
}

// Each node device of M, in the order a node table takes them (a later one of a number wins).
template <class F>
void forEachNodeDevice(const TMobile& M, F Visit)
{
    const auto each = [&](const auto& List) {
        for (const auto& d : List)
            Visit(*d);
    };
    each(M.Sonars);
    each(M.SideScans);
    each(M.Profilers);
    each(M.Bathys);
    each(M.SBProfilers);
    each(M.HomingSonars);
    each(M.Dopplers);
    each(M.Transponders);
}

// One smoothing step of Vehicle's pose toward Target through Rec, unless the world has smoothing off.
void smoothPose(TActive& Vehicle, const TVec6& Target, TSmoothRec& Rec)
{
    // With no world, smoothing stays on.
    if (Vehicle.World && !Vehicle.World->Options().VehicleSmoothing)
        return;
    SmoothStep(Target, Rec);
    // The vehicle's Pose follows the smoothed state, which FollowPose later applies.
    Vehicle.Pose = Rec.Current;
}

// Runs at the end of a scope, also when an error leaves it.
template <class F>
struct TFinally
{
    F f;
    // The destructor runs f, both on normal exit and during unwinding.
    ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

} // namespace

TMobile::TMobile(int Index, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World)
    : Index(Index), World(World), ParentFrame(ParentFrame)
{
}

TMobile::~TMobile()
{
    // The snail trail is released before the components. TMobile::Clear is named so that this
    // class's version runs.
    SnailTrail.reset();
    TMobile::Clear();
}

void TMobile::SetPosition(const TD3DVector& P)
{
    if (Body)
        Body->SetPosition(P);
}

TD3DVector TMobile::GetPosition() const
{
    return Body ? Body->Position : TD3DVector();
}

void TMobile::Clear()
{
    Lights.clear();
    Cameras.clear();
    Sonars.clear();
    Profilers.clear();
    SideScans.clear();
    SBProfilers.clear();
    Bathys.clear();
    HomingSonars.clear();
    Dopplers.clear();
    Transponders.clear();
    Compass.reset();
    BodyNode.reset();
    // Devices and cameras built on Body's frame are released before Body.
    Body.reset();
}

void TMobile::SetRates(const TRates& R)
{
    // Each of the first five rates is taken negated; ScaleRates then turns them into this step's
    // amounts.
    YawRate = -R[0];
    Surge = -R[1];
    Heave = -R[2];
    PitchRate = -R[3];
    RollRate = -R[4];
}

// The base class uses the rates unscaled.
void TMobile::ScaleRates(int) {}

void TMobile::Tick(int) {}

void TMobile::readKey(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    // Every part made here hangs on the body's frame. ReadIni creates Body before any key reaches
    // this point.
    const std::shared_ptr<TRmFrame>& parent = Body->Frame;
    const auto make = [&](auto& list) {
        using T = typename std::decay_t<decltype(list)>::value_type::element_type;
        // A new part's number is its list's size, so parts of one kind are numbered 0, 1, 2 in key
        // order.
        readInto(list, std::make_unique<T>(Index, parent, World, int(list.size())), Ini, Section, Key);
    };
    // ReadIni reads BODY itself.
    if (contains(Key, "BODY"))
        return;
    if (contains(Key, "TETHER") || contains(Key, "AUTOSURVEY") || contains(Key, "SBL") || contains(Key, "CAMLIGHT")
        || contains(Key, "ACOXDCR"))
        return;
    // The word a key holds says what it adds; a word that holds another is tried first.
    const std::pair<const char*, std::function<void()>> parts[] = {
        {"VEHLIGHT", [&] { make(Lights); }},    {"HOMINGSONAR", [&] { make(HomingSonars); }},
        {"SONAR", [&] { make(Sonars); }},       {"SUBPROF", [&] { make(SBProfilers); }},
        {"PROFILER", [&] { make(Profilers); }}, {"SIDESCAN", [&] { make(SideScans); }},
        {"DOPPLER", [&] { make(Dopplers); }},   {"BATHY", [&] { make(Bathys); }},
        {"XPDR", [&] { make(Transponders); }}};
    const auto part = std::find_if(std::begin(parts), std::end(parts), [&](const auto& p) { return contains(Key, p.first); });
    // Camera words are tested before the table, so a key holding both CAMERA and SONAR adds a
    // camera. In the table, "HOMINGSONAR1" finds the HOMINGSONAR entry before SONAR.
    if (contains(Key, "CAMERA"))
        readInto(Cameras, std::make_unique<TCamera>(Index, parent, World, int(Cameras.size())), Ini, Section, Key);
    else if (contains(Key, "SPYCAM"))
        readInto(Cameras, std::make_unique<TSpyCamera>(Index, parent, World, int(Cameras.size())), Ini, Section, Key);
    else if (part != std::end(parts))
        part->second();
    else if (contains(Key, "COMPASS")) {
        // The new compass replaces any earlier one only after it has been read, and its number is
        // always 0.
        auto compass = std::make_unique<TCompass>(Index, parent, World, 0);
        compass->ReadIni(Ini, Section, Key);
        Compass = std::move(compass);
    }
}

void TMobile::ReadIni(const TIniFile& Ini, const QString& Section)
{
    Name = Section;
    // The keys are read before anything is cleared.
    const QStringList keys = Ini.ReadSection(Section);
    Clear();
    // A mobile always ends with a camera, also when its reading fails.
    TFinally camera{[this] {
        // No default camera is added when a camera was read or when the body or its frame is
        // missing.
        if (!Cameras.empty() || !Body || !Body->Frame)
            return;
        auto spy = std::make_unique<TSpyCamera>(Index, Body->Frame, World, 0);
        spy->SetDefault();
        Cameras.push_back(std::move(spy));
    }};
    Body = std::make_unique<TVisualComponent>(Index, ParentFrame, World, 0);
    // An error in BODY leaves ReadIni, while errors of later keys are shown and skipped.
    Body->ReadIni(Ini, Section, QStringLiteral("BODY"));
    const QStringList body = ItemFields::Split(Ini, Section, QStringLiteral("BODY"));
    // Field 15 of BODY is the body's node number. 0 means none, and a value outside 0..255 throws.
    if (body.size() >= 16 && ItemFields::Node(body, 15, Section, QStringLiteral("BODY")) != 0) {
        BodyNode = std::make_unique<TMobileNodeDevice>(Index, this, Body->Frame, World, 0);
        BodyNode->ReadIni(Ini, Section, QStringLiteral("BODY"));
    }
    const TD3DVector d = Body->Direction;
    Heading = FileHeading(d);
    // Pitch is the direction's elevation, and the clamp keeps the ratio in asin's domain despite
    // rounding. Example: (0, 1, 1) gives π/4.
    Pitch = std::asin(std::clamp(d.y / RmLength(d), -1.f, 1.f));
    Roll = 0;
    // The loop starts at the section's second key.
    for (qsizetype k = 1; k < keys.size(); ++k) {
        try {
            readKey(Ini, Section, keys[k]);
        } catch (const EReadModelError& e) {
            if (World)
                World->ShowMessage(e.Message());
        }
    }
}

TCamera* TMobile::GetCamera(int I) const
{
    // An out-of-range index throws EPropertyReadError instead of returning null.
    if (I < 0 || I >= GetCameraCount())
        throw EPropertyReadError(QStringLiteral("%1 out of range").arg(QStringLiteral("Camera")));
    return Cameras[size_t(I)].get();
}

TLight* TMobile::GetLight(int I) const
{
    if (I < 0 || I >= GetLightCount())
        throw EPropertyReadError(QStringLiteral("%1 out of range").arg(QStringLiteral("Lights")));
    return Lights[size_t(I)].get();
}

void TMobile::keepOnGrid(TD3DVector& P, const TD3DENZRec& Grid, bool Clamp)
{
    // The grid is looked up at the body's x (east) and z (north), the axes Move clamps to the
    // grid's E and N extents.
    const std::optional<double> seabed = GridHeight(Grid, P.x, P.z);
    const TRmBox box = Body->Box;
    if (seabed) {
        SeabedHeight = float(*seabed);
        if (Clamp) {
            // With clamping, the body's origin must stay 0.3 above the seabed plus the depth of
            // its box bottom. Example: seabed -50 and box.Min.y -1 give lowest -48.7, so y = -49
            // is grounded, lifted to -48.69, and has altitude 1.31.
            const float lowest = SeabedHeight - box.Min.y + 0.3f;
            Grounded = P.y < lowest;
            if (Grounded)
                P.y = lowest + 0.01f;
        } else {
            // Without clamping, the box bottom is only kept from going below the seabed.
            P.y = std::max(P.y, SeabedHeight - box.Min.y);
        }
    } else {
        // No data under the body: no seabed to follow or to stand on.
        Grounded = false;
    }
    // The box top may not rise above y = 0. This cap is applied last, so it wins over the seabed
    // lift.
    P.y = std::min(P.y, -box.Max.y);
    // Altitude is measured from the body's origin, not from its box bottom.
    if (seabed)
        Altitude = P.y - SeabedHeight;
}

bool TMobile::Move(const TRates& R, int ElapsedMs, const TD3DENZRec* Grid)
{
    SetRates(R);
    ScaleRates(ElapsedMs);
    if (!Body)
        return false;
    bool moved = false;
    TD3DVector p = Body->Position;
    // A step along Axis, used up whether it was taken or not.
    const auto step = [&](float& Amount, TD3DVector Axis) {
        if (Amount != 0 && std::isfinite(Amount)) {
            RmNormalize(Axis);
            p += Axis * Amount;
            moved = true;
        }
        // Non-finite amounts are dropped as well.
        Amount = 0;
    };
    // Surge moves along the body's direction and heave along its up, both as they were before this
    // step's turn.
    step(Surge, Body->Direction);
    step(Heave, Body->Up);
    if (moved)
        Body->SetPosition(p);
    // A non-finite sum of rates skips the turn, but the rates are still cleared below.
    if ((YawRate != 0 || PitchRate != 0 || RollRate != 0) && std::isfinite(YawRate + PitchRate + RollRate)) {
        Pitch = wrapTurn(Pitch + PitchRate);
        Heading = wrapTurn(Heading + YawRate);
        Roll = wrapTurn(Roll + RollRate);
        const float s = Pitch, h = Heading;
        // Heading 0 and pitch 0 give direction (0, 0, -1) and up (0, 1, 0), and heading turns
        // about y.
        Body->SetOrientation({std::cos(s) * std::sin(h), std::sin(s), -std::cos(s) * std::cos(h)},
                             {-std::sin(s) * std::sin(h), std::cos(s), std::sin(s) * std::cos(h)});
        // Roll is applied about the local z axis. The orientation is then read back so Body's
        // Direction and Up include it.
        Body->Frame->AddRotation(TRmCombine::Before, {0, 0, 1}, Roll);
        TD3DVector dir, up;
        Body->Frame->GetOrientation(Body->ParentFrame.get(), dir, up);
        Body->SetOrientation(dir, up);
        moved = true;
    }
    YawRate = PitchRate = RollRate = 0;
    if (Grid && moved) {
        p = Body->Position;
        // The position is clamped to the grid's extent, measured from its minimum corner, before
        // the seabed check.
        p.x = std::clamp(p.x, 0.f, float(Grid->MaxE - Grid->MinE));
        p.z = std::clamp(p.z, 0.f, float(Grid->MaxN - Grid->MinN));
        keepOnGrid(p, *Grid, true);
        Body->SetPosition(p);
    }
    // True when a step or a turn was taken.
    return moved;
}

void TMobile::ListNodeNumbers(TNodeNumbers& Nodes) const
{
    // Each node number is marked by storing itself at its own index.
    forEachNodeDevice(*this, [&](const TNodeDevice& D) { Nodes[D.Node] = D.Node; });
    if (Compass)
        Nodes[Compass->Node] = Compass->Node;
}

void TMobile::FillNodeTable(TNodeTable& Table) const
{
    // The table is emptied first. The compass and then the body node are written last, so they win
    // over devices with the same number.
    Table.fill(nullptr);
    forEachNodeDevice(*this, [&](TNodeDevice& D) { Table[D.Node] = &D; });
    if (Compass)
        Table[Compass->Node] = Compass.get();
    if (BodyNode)
        Table[BodyNode->Node] = BodyNode.get();
}

void TMobile::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    if (!Body)
        return;
    // The body is attached first. Its sonars, side scans and homing sonars then hang under its
    // SonarFrame.
    Body->AttachToSonarScene(Dest);
    for (const auto& s : Sonars)
        s->AttachToSonarScene(Body->SonarFrame);
    for (const auto& s : SideScans)
        s->AttachToSonarScene(Body->SonarFrame);
    for (const auto& s : HomingSonars)
        s->AttachToSonarScene(Body->SonarFrame);
}

// --- vehicles ----------------------------------------------------------------------------------

void TActive::ScaleRates(int ElapsedMs)
{
    // Milliseconds become seconds. Example: a surge input of -1 becomes 1 in SetRates, and with
    // ForwardSpeed 10 over 500 ms it becomes a step of 5 units.
    const float f = float(ElapsedMs) * 0.001f;
    YawRate *= TurnRate * f;
    PitchRate *= TurnRate * f;
    RollRate *= TurnRate * f;
    Surge *= ForwardSpeed * f;
    Heave *= HeaveSpeed * f;
}

void TActive::Tick(int ElapsedMs)
{
    // Only the transponders keep time.
    for (const auto& t : Transponders)
        t->Tick(ElapsedMs);
}

void TActive::StepPings()
{
    for (const auto& t : Transponders)
        t->UpdatePing();
}

void TActive::ReadIni(const TIniFile& Ini, const QString& Section)
{
    TMobile::ReadIni(Ini, Section);
    // Where fixes alone place the vehicles, they have no speeds of their own.
    if (World && !World->Options().VehicleSpeeds)
        return;
    // A missing SPEEDS reads as forward 10, heave 1 and turn 90. With fewer than three fields, the
    // current speeds stay.
    const QStringList f = SplitCommaText(Ini.ReadString(Section, QStringLiteral("SPEEDS"), QStringLiteral("10,1,90")));
    if (f.size() < 3)
        return;
    const QString error = QStringLiteral("Could not read ROV %1 .ini file").arg(Name);
    try {
        const QString key = QStringLiteral("SPEEDS");
        ForwardSpeed = ItemFields::Float(f, 0, Section, key);
        HeaveSpeed = ItemFields::Float(f, 1, Section, key);
        // Degrees become radians, so 90 gives π/2, which ScaleRates applies per second.
        TurnRate = ItemFields::Float(f, 2, Section, key) * RmPi / 180.f;
    } catch (const EReadModelError&) {
        // Any bad field becomes the ROV's general read error.
        throw EReadModelError(error);
    }
}

void TActive::ApplyPose(const TVec6& P, const TD3DENZRec* Grid)
{
    if (!Body)
        return;
    // A pose with any non-finite value is ignored as a whole.
    for (double v : P)
        if (!std::isfinite(v))
            return;
    Roll = float(P[3]);
    Pitch = float(P[4]);
    // P[3..5] are roll, pitch and heading. Keeping π - P[5] makes Move's heading formula give the
    // same direction as the one set here.
    Heading = RmPi - float(P[5]);
    const float h = float(P[5]), p = float(P[4]);
    // Example: heading 0 and pitch 0 give direction (0, 0, 1) and up (0, 1, 0).
    Body->SetOrientation({std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p)},
                         {-std::sin(p) * std::sin(h), std::cos(p), -std::sin(p) * std::cos(h)});
    // P[1] becomes scene z and P[2] scene y, matching the grid's north on z.
    TD3DVector pos{float(P[0]), float(P[2]), float(P[1])};
    // Without clamping, the body is only kept above the seabed and below y = 0.
    if (Grid)
        keepOnGrid(pos, *Grid, false);
    SetPosition(pos);
}

void TActive::FollowPose(const TD3DENZRec* Grid)
{
    // Applies the smoothed Pose that SetDemand advanced.
    ApplyPose(Pose, Grid);
}

// The base vehicle ignores demands.
void TActive::SetDemand(const TVec6&) {}

void TRov::ReadIni(const TIniFile& Ini, const QString& Section)
{
    // Targets are cleared before reading, so reading again does not duplicate them.
    Targets.clear();
    TActive::ReadIni(Ini, Section);
    const QString rovError = QStringLiteral("Could not read ROV %1 .ini file").arg(Name);
    const QStringList survey = SplitCommaText(Ini.ReadString(Section, QStringLiteral("AUTOSURVEY"), QString()));
    // AUTOSURVEY may be left out, but when present it needs all 11 fields.
    if (!survey.isEmpty() && survey.size() < 11)
        throw EReadModelError(QStringLiteral("Could not read auto survey of ROV %1 .ini file").arg(Name));
    try {
        const QString key = QStringLiteral("AUTOSURVEY");
        if (!survey.isEmpty()) {
            for (int i = 0; i < 8; ++i)
                AutoSurvey.Values[size_t(i)] = ItemFields::Float(survey, i, Section, key);
            AutoSurvey.On8 = ItemFields::Integer(survey, 8, Section, key) != 0;
            AutoSurvey.Value9 = ItemFields::Float(survey, 9, Section, key);
            // Value9 counts as set only above 0.01.
            AutoSurvey.Value9Set = AutoSurvey.Value9 > 0.01f;
            AutoSurvey.On10 = ItemFields::Integer(survey, 10, Section, key) != 0;
        }
    } catch (const EReadModelError&) {
        throw EReadModelError(rovError);
    }
    const bool targets = !World || World->Options().VehicleTargets;
    // Where targets are off, no keys are walked.
    for (const QString& key : targets ? Ini.ReadSection(Section) : QStringList()) {
        if (!contains(key, "TARGET"))
            continue;
        const QString item = Ini.ReadString(Section, key, QString());
        const QString model = QStringLiteral("MODEL");
        // A TARGET key's value names an item in MODEL. That item needs at least 8 fields: fields
        // 5, 6 and 7 give east, north and up, and field 2 gives the size.
        const QStringList f = ItemFields::Split(Ini, model, item);
        if (f.size() < 8)
            throw EReadModelError(ItemFields::CouldNotRead(model, item));
        TTarget t;
        t.East = ItemFields::Float(f, 5, model, item);
        t.North = ItemFields::Float(f, 6, model, item);
        t.Up = ItemFields::Float(f, 7, model, item);
        t.Size = ItemFields::Float(f, 2, model, item);
        Targets.push_back(t);
    }
    // Smoothing starts from the current Pose with the ROV gains.
    InitSmoothing(Pose, VehicleGains::Rov, AutoSurvey.Rov);
}

void TRov::SetDemand(const TVec6& Target)
{
    smoothPose(*this, Target, AutoSurvey.Rov);
}

TShip::~TShip()
{
    // TShip::Clear is named so the ship's own parts are released too.
    TShip::Clear();
}

void TShip::Clear()
{
    SBLs.clear();
    GPS.reset();
    TActive::Clear();
}

void TShip::ReadIni(const TIniFile& Ini, const QString& Section)
{
    TActive::ReadIni(Ini, Section);
    const QStringList keys = Ini.ReadSection(Section);
    // A second pass over the keys reads the ship's own parts, since readKey skips SBL keys. It
    // stops when there is no body.
    for (qsizetype k = 1; k < keys.size() && Body; ++k) {
        const QString& key = keys[k];
        if (contains(key, "SBL")) {
            readInto(SBLs, std::make_unique<TSBLNavigation>(Index, Body->Frame, World, int(SBLs.size())), Ini, Section, key);
        } else if (contains(key, "GPS")) {
            auto gps = std::make_unique<TGPS>(Index, Body->Frame, World, 0);
            gps->ReadIni(Ini, Section, key);
            // A later GPS key replaces an earlier one.
            GPS = std::move(gps);
        }
    }
    // Smoothing is set up only where the world smooths poses.
    if (!World || World->Options().VehicleSmoothing)
        InitSmoothing(Pose, VehicleGains::Ship, AutoSurvey.Ship);
}

void TShip::SetDemand(const TVec6& Target)
{
    smoothPose(*this, Target, AutoSurvey.Ship);
}

void TShip::ListNodeNumbers(TNodeNumbers& Nodes) const
{
    TActive::ListNodeNumbers(Nodes);
    // SBLs and GPS are listed after the base devices.
    for (const auto& s : SBLs)
        Nodes[s->Node] = s->Node;
    if (GPS)
        Nodes[GPS->Node] = GPS->Node;
}

void TShip::FillNodeTable(TNodeTable& Table) const
{
    TActive::FillNodeTable(Table);
    // Written after the base devices, SBLs and GPS win on a shared node number.
    for (const auto& s : SBLs)
        Table[s->Node] = s.get();
    if (GPS)
        Table[GPS->Node] = GPS.get();
}

// --- tethered transponders ---------------------------------------------------------------------

TTethered::~TTethered()
{
    TTethered::Clear();
}

void TTethered::Clear()
{
    Transponder.reset();
    TMobile::Clear();
}

void TTethered::ReadIni(const TIniFile& Ini, const QString& Section)
{
    Name = Section;
    Clear();
    Body = std::make_unique<TVisualComponent>(Index, ParentFrame, World, 0);
    // ITEMANCHOR gives the anchor's body, and its y is kept as the height above the seabed.
    Body->ReadIni(Ini, Section, QStringLiteral("ITEMANCHOR"));
    const float height = Body->Position.y;
    std::optional<TD3DVector> hit;
    if (World && World->SceneFrame() && ParentFrame) {
        // The anchor is out of the scene while the seabed is searched, so it cannot hit itself.
        const std::shared_ptr<TRmFrame> anchor = Body->Frame;
        ParentFrame->DeleteChild(anchor.get());
        // The search starts 10 below the anchor's read position and goes down.
        const TD3DVector from = Body->Position - TD3DVector{0, 10, 0};
        hit = RmRayPick(*World->SceneFrame(), nullptr, from, {0, -1, 0});
        // With no hit below, the search looks up from the same point for seabed above it.
        if (!hit)
            hit = RmRayPick(*World->SceneFrame(), nullptr, from, {0, 1, 0});
        ParentFrame->AddChild(anchor);
    }
    // Example: anchor y 2 and seabed at -40 put the body at -38. On a miss the anchor stays where
    // it was read, and the operator is told.
    if (hit)
        Body->SetPosition(*hit + TD3DVector{0, height, 0});
    else if (World)
        World->ShowMessage(ERayPickError(QStringLiteral("Ray Pick failed for tethered item %1").arg(Name)).Message());
    Transponder = std::make_unique<TTransponder>(Index, Body->Frame, World, 0);
    Transponder->ReadIni(Ini, Section, QStringLiteral("XPDR"));
    // The transponder is lowered by the same height.
    if (hit)
        Transponder->SetPosition(Transponder->Position - TD3DVector{0, height, 0});
}

void TTethered::Tick(int ElapsedMs)
{
    // Only the transponder keeps time.
    if (Transponder)
        Transponder->Tick(ElapsedMs);
}

void TTethered::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    if (!Body)
        return;
    Body->AttachToSonarScene(Dest);
    if (Transponder)
        Transponder->AttachToSonarScene(Body->SonarFrame);
}
