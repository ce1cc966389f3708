#pragma once

// Vectors, boxes and matrices of the scene layer. Scene data is left-handed as authored: x east,
// y up, z north. A matrix acts on row vectors (p' = p * M): rows 0..2 are a frame's x, y and z
// axes in its parent, row 3 its position, so a chain of frames multiplies child first.

#include <cstdint>

struct TD3DVector
{
    float x = 0, y = 0, z = 0;

    TD3DVector() = default;
    constexpr TD3DVector(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

    TD3DVector operator+(const TD3DVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    TD3DVector operator-(const TD3DVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    TD3DVector operator-() const { return {-x, -y, -z}; }
    TD3DVector operator*(float s) const { return {x * s, y * s, z * s}; }
    TD3DVector& operator+=(const TD3DVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
    TD3DVector& operator-=(const TD3DVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    bool operator==(const TD3DVector&) const = default;
};

constexpr float RmPi = 3.14159265358979f;
constexpr float RmRadians(float Deg) { return Deg * RmPi / 180.f; }
constexpr float RmDegrees(float Rad) { return Rad * 180.f / RmPi; }

float RmDot(const TD3DVector& a, const TD3DVector& b);
TD3DVector RmCross(const TD3DVector& a, const TD3DVector& b);
float RmLength(const TD3DVector& v);
// v / |v|; false (v unchanged) for a zero or non-finite vector.
bool RmNormalize(TD3DVector& v);
bool RmFinite(const TD3DVector& v);

// An axis-aligned box; empty until a point is added.
struct TRmBox
{
    TD3DVector Min{1e30f, 1e30f, 1e30f};
    TD3DVector Max{-1e30f, -1e30f, -1e30f};

    bool Empty() const { return Min.x > Max.x; }
    void Add(const TD3DVector& p);
    void Add(const TRmBox& b);
};

struct TRmMatrix
{
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static TRmMatrix Identity() { return {}; }
    // This matrix first, then o.
    TRmMatrix operator*(const TRmMatrix& o) const;
    TD3DVector TransformPoint(const TD3DVector& p) const;
    TD3DVector TransformVector(const TD3DVector& v) const;
    // Row i of the upper 3 x 3 (axis i) and the position.
    TD3DVector Axis(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    TD3DVector Position() const { return {m[3][0], m[3][1], m[3][2]}; }
    void SetAxis(int i, const TD3DVector& v);
    void SetPosition(const TD3DVector& p);
    // The inverse of an affine matrix (identity when singular).
    TRmMatrix Inverse() const;
    // Box of the eight corners of b under this matrix.
    TRmBox TransformBox(const TRmBox& b) const;
};

// The frame basis of a direction and an up vector: z = dir / |dir|, x = (up x z) / |up x z|,
// y = z x x (facing north with up, x is east). False for a zero or non-finite direction or up,
// or an up parallel to the direction.
bool RmBasis(const TD3DVector& Dir, const TD3DVector& Up, TD3DVector& X, TD3DVector& Y, TD3DVector& Z);

// Rotation by Angle (radians) about Axis; a positive angle about z turns x toward y.
TRmMatrix RmRotation(const TD3DVector& Axis, float Angle);

// Colours are 32-bit ARGB, alpha the opacity.
using TRmColour = uint32_t;
// From intensities 0..1 (clamped), alpha 1.
TRmColour RmColourRGB(float R, float G, float B);
TRmColour RmColourRGBA(float R, float G, float B, float A);
inline float RmRed(TRmColour c) { return float((c >> 16) & 0xFF) / 255.f; }
inline float RmGreen(TRmColour c) { return float((c >> 8) & 0xFF) / 255.f; }
inline float RmBlue(TRmColour c) { return float(c & 0xFF) / 255.f; }
inline float RmAlpha(TRmColour c) { return float((c >> 24) & 0xFF) / 255.f; }
