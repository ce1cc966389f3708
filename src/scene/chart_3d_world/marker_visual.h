#pragma once

// The fix mark of one vehicle: a sprite under the scene frame that a fix puts where the vehicle
// was found, one metre above the chart. After a ping it stays red for HoldPeriod, blinks red for
// another, blinks orange for a third, then hides; a new ping restarts it at red. Time passes
// only through Tick, so the states run on whatever clock the caller keeps.

#include "scene/mesh/model_visual.h"

#include <QString>

#include <cstdint>
#include <memory>

class TRmTexture;

class TMarkerVisual : public TVisual
{
public:
    enum : uint8_t { msHide = 0, msIdle = 1, msPinged = 2, msRed = 3, msBlinkRed = 4, msBlinkOrange = 5 };

    // ParentFrame is the scene frame. A picture that does not load leaves its sprite out; without
    // a red one the mark never shows.
    TMarkerVisual(TD3DScene& World, int Index, const QString& RedPicture, const QString& OrangePicture,
                  const std::shared_ptr<TRmFrame>& ParentFrame);
    ~TMarkerVisual() override;

    void Tick(int ElapsedMs);
    // Milliseconds of Tick until the mark next changes (0: the next tick does), -1 while idle.
    int NextChangeMs() const;
    void Ping(const TD3DVector& P);
    void Clear();
    void SetMarkSize(float Size);

    int Index;
    std::shared_ptr<TRmFrame> Frame;
    std::shared_ptr<TRmTexture> RedDecal, OrangeDecal, Current;
    uint8_t State = msHide;
    int BlinkPeriod = 250;
    int BlinkElapsed = 0;
    int HoldPeriod = 10000;
    int StateElapsed = 0;
    QString RedPicture, OrangePicture;
    float MarkSize = 10.0f;

    // Current is in Frame.
    bool DecalShown() const { return decalShown; }

private:
    std::shared_ptr<TRmTexture> loadDecal(const QString& Picture) const;
    void showDecal();
    void hideDecal();
    void blink();

    bool decalShown = false;
};
