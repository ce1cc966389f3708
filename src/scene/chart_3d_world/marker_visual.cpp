/*
 * Shows a fix mark as a decal on its own child frame and runs its timed display. Ping moves the
 * frame to the fix and starts the cycle. Each Tick then moves it from red shown, to red blinking,
 * to orange blinking, to hidden, with each stage lasting just over HoldPeriod. NextChangeMs tells
 * the loop how soon Tick would next change anything. Current is the decal in use, and decalShown
 * records whether it is attached, so showing and hiding can be repeated.
 */
#include "scene/chart_3d_world/marker_visual.h"

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/d3d_scene.h"

#include <algorithm>
#include <cmath>

TMarkerVisual::TMarkerVisual(TD3DScene& World, int Index, const QString& RedPicture, const QString& OrangePicture,
                             const std::shared_ptr<TRmFrame>& ParentFrame)
    : TVisual(World, QString(), ParentFrame), Index(Index), RedPicture(RedPicture), OrangePicture(OrangePicture)
{
    Frame = TRmFrame::Create(ParentFrame);
    // The mark's frame is turned half a turn about the vertical axis.
    Frame->AddRotation(TRmCombine::Replace, {0, 1, 0}, RmPi);
    Frame->SetPosition(ParentFrame.get(), {0, 0, 0});
    RedDecal = loadDecal(RedPicture);
    OrangeDecal = loadDecal(OrangePicture);
    Current = RedDecal;
}

TMarkerVisual::~TMarkerVisual()
{
    hideDecal();
    if (Frame && Frame->Parent())
        Frame->Parent()->DeleteChild(Frame.get());
}

std::shared_ptr<TRmTexture> TMarkerVisual::loadDecal(const QString& Picture) const
{
    // An empty name or a failed load gives null; without a red picture Current stays null, and
    // Tick and NextChangeMs do nothing.
    std::shared_ptr<TRmTexture> t = Picture.isEmpty() ? nullptr : World.SearchPath().LoadTexture(Picture);
    if (!t)
        return nullptr;
    // The origin at the image centre puts the decal's middle on the frame's position.
    t->SetDecalOrigin(t->Image().width() / 2, t->Image().height() / 2);
    t->SetDecalScale(true);
    t->SetDecalSize(10, 10);
    t->SetDecalTransparency(true);
    return t;
}

void TMarkerVisual::showDecal()
{
    // The guard keeps the same decal from being added to the frame twice.
    if (decalShown || !Current || !Frame)
        return;
    Current->SetDecalSize(MarkSize, MarkSize);
    Frame->AddVisual(Current);
    decalShown = true;
}

void TMarkerVisual::hideDecal()
{
    if (Current && Frame)
        Frame->DeleteVisual(Current.get());
    decalShown = false;
}

void TMarkerVisual::blink()
{
    // The decal toggles only once more than BlinkPeriod has passed since the last toggle.
    if (BlinkElapsed <= BlinkPeriod)
        return;
    if (decalShown)
        hideDecal();
    else
        showDecal();
    BlinkElapsed = 0;
}

void TMarkerVisual::Tick(int ElapsedMs)
{
    if (!Current || ElapsedMs < 0)
        return;
    BlinkElapsed += ElapsedMs;
    StateElapsed += ElapsedMs;
    switch (State) {
    case msHide:
        hideDecal();
        State = msIdle;
        break;
    case msIdle:
        break;
    case msPinged:
        hideDecal();
        // A ping always restarts with the red picture, even when orange was showing.
        Current = RedDecal;
        showDecal();
        State = msRed;
        break;
    case msRed:
        if (StateElapsed > HoldPeriod) {
            State = msBlinkRed;
            StateElapsed = 0;
        }
        break;
    case msBlinkRed:
        if (StateElapsed > HoldPeriod) {
            hideDecal();
            // Without an orange picture the red one blinks on.
            if (OrangeDecal)
                Current = OrangeDecal;
            showDecal();
            State = msBlinkOrange;
            StateElapsed = 0;
        } else {
            blink();
        }
        break;
    case msBlinkOrange:
        if (StateElapsed > HoldPeriod) {
            hideDecal();
            State = msHide;
            StateElapsed = 0;
        } else {
            blink();
        }
        break;
    default:
        State = msHide;
        break;
    }
}

int TMarkerVisual::NextChangeMs() const
{
    if (!Current)
        return -1;
    // A state ends, and a blink turns, once its time is over (not at it).
    const int stateEnds = std::max(0, HoldPeriod - StateElapsed + 1);
    switch (State) {
    case msIdle:
        return -1;
    case msRed:
        return stateEnds;
    case msBlinkRed:
    case msBlinkOrange:
        return std::min(stateEnds, std::max(0, BlinkPeriod - BlinkElapsed + 1));
    default:
        return 0;
    }
}

void TMarkerVisual::Ping(const TD3DVector& P)
{
    if (!RmFinite(P))
        return;
    // The height is always set to 1, whatever P.y is.
    Frame->SetPosition(ParentFrame.get(), {P.x, 1.0f, P.z});
    StateElapsed = 0;
    State = msPinged;
}

void TMarkerVisual::Clear()
{
    StateElapsed = 0;
    State = msHide;
}

void TMarkerVisual::SetMarkSize(float Size)
{
    if (!std::isfinite(Size))
        return;
    MarkSize = Size;
    // Showing again applies the new size, because showDecal sets the size each time it attaches
    // the decal.
    if (decalShown) {
        hideDecal();
        showDecal();
    }
}
