#pragma once

// A light of the scene, shining from its frame: a directional light along the frame's z axis, a
// spot light from the frame's origin along its z axis (full inside the umbra, none outside the
// penumbra, linear between; both angles from the axis, in radians; no fall-off with distance).

#include "scene/rm/rm_maths.h"

enum class TRmLightType { Ambient, Directional, Spot };

class TRmLight
{
public:
    explicit TRmLight(TRmLightType Type, float R = 1, float G = 1, float B = 1) : type(Type), r(R), g(G), b(B) {}

    TRmLightType Type() const { return type; }
    void SetColorRGB(float R, float G, float B) { r = R; g = G; b = B; }
    void SetColor(TRmColour C) { SetColorRGB(RmRed(C), RmGreen(C), RmBlue(C)); }
    float Red() const { return r; }
    float Green() const { return g; }
    float Blue() const { return b; }
    void SetUmbra(float Angle) { umbra = Angle; }
    void SetPenumbra(float Angle) { penumbra = Angle; }
    float Umbra() const { return umbra; }
    float Penumbra() const { return penumbra; }

private:
    TRmLightType type;
    float r, g, b;
    float umbra = 0.4f, penumbra = 0.5f;
};
