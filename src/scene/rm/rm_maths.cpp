/*
 * Implements the vector, box, matrix and colour helpers that the frame and mesh code build on.
 * Matrices act on row vectors, so a product reads left to right in the order its transforms apply.
 * TransformPoint adds row 3 while TransformVector does not, and Inverse handles only the affine
 * part. RmBasis turns a direction and an up vector into a unit frame at right angles. Rotation and
 * colour functions return identity or clamped values for bad input instead of failing.
 */
#include "scene/rm/rm_maths.h"

#include <algorithm>
#include <cmath>

float RmDot(const TD3DVector& a, const TD3DVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TD3DVector RmCross(const TD3DVector& a, const TD3DVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float RmLength(const TD3DVector& v)
{
    return std::sqrt(RmDot(v, v));
}

bool RmFinite(const TD3DVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool RmNormalize(TD3DVector& v)
{
    const float l = RmLength(v);
    // Both the components and the length are checked. For example, (1e20, 0, 0) is finite, but its
    // squared length overflows to infinity, so it is refused.
    if (!RmFinite(v) || !std::isfinite(l) || l <= 0)
        return false;
    v = v * (1.f / l);
    return true;
}

void TRmBox::Add(const TD3DVector& p)
{
    // Because Min starts at 1e30 and Max at -1e30, the first point added sets both corners.
    Min = {std::min(Min.x, p.x), std::min(Min.y, p.y), std::min(Min.z, p.z)};
    Max = {std::max(Max.x, p.x), std::max(Max.y, p.y), std::max(Max.z, p.z)};
}

void TRmBox::Add(const TRmBox& b)
{
    // Adding an empty box's corners would stretch this box out to plus and minus 1e30.
    if (b.Empty())
        return;
    Add(b.Min);
    Add(b.Max);
}

TRmMatrix TRmMatrix::operator*(const TRmMatrix& o) const
{
    TRmMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += m[i][k] * o.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

TD3DVector TRmMatrix::TransformPoint(const TD3DVector& p) const
{
    // The point is taken as the row (x, y, z, 1). The fourth column is never read and there is no
    // divide by w.
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

TD3DVector TRmMatrix::TransformVector(const TD3DVector& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

void TRmMatrix::SetAxis(int i, const TD3DVector& v)
{
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
}

void TRmMatrix::SetPosition(const TD3DVector& p)
{
    m[3][0] = p.x;
    m[3][1] = p.y;
    m[3][2] = p.z;
}

TRmMatrix TRmMatrix::Inverse() const
{
    // Upper 3 x 3 by cofactors; the position follows from it.
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], k = m[2][2];
    // A, B and C are the cofactors of the first row, and det expands along that row.
    const double A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    // A zero or non-finite determinant returns the default matrix, which is identity.
    if (det == 0 || !std::isfinite(det))
        return {};
    const double s = 1.0 / det;
    TRmMatrix r;
    r.m[0][0] = float(A * s);
    r.m[1][0] = float(B * s);
    r.m[2][0] = float(C * s);
    r.m[0][1] = float(-(b * k - c * h) * s);
    r.m[1][1] = float((a * k - c * g) * s);
    r.m[2][1] = float(-(a * h - b * g) * s);
    r.m[0][2] = float((b * f - c * e) * s);
    r.m[1][2] = float(-(a * f - c * d) * s);
    r.m[2][2] = float((a * e - b * d) * s);
    // For M = [R 0; t 1], the inverse is [R⁻¹ 0; -t R⁻¹ 1]. The position row is therefore the old
    // position taken through the inverted 3 x 3 and negated.
    const TD3DVector t = r.TransformVector(Position());
    r.SetPosition(-t);
    return r;
}

TRmBox TRmMatrix::TransformBox(const TRmBox& b) const
{
    TRmBox out;
    if (b.Empty())
        return out;
    // Bits 0, 1 and 2 of i choose max or min in x, y and z, giving all eight corners. For example,
    // i = 5 gives (Max.x, Min.y, Max.z).
    for (int i = 0; i < 8; ++i)
        out.Add(TransformPoint({(i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                                (i & 4) ? b.Max.z : b.Min.z}));
    return out;
}

bool RmBasis(const TD3DVector& Dir, const TD3DVector& Up, TD3DVector& X, TD3DVector& Y, TD3DVector& Z)
{
    TD3DVector z = Dir;
    if (!RmFinite(Up) || !RmNormalize(z))
        return false;
    TD3DVector x = RmCross(Up, z);
    // Up along the direction (within float noise) leaves no sideways axis.
    const float upLength = RmLength(Up);
    // Since z is unit length, |up x z| = |up| sin θ. The direction is refused when sin θ is at
    // most 1e-6, measured relative to |Up| so that a short but valid up is still accepted.
    if (!(upLength > 0) || RmLength(x) <= 1e-6f * upLength || !RmNormalize(x))
        return false;
    X = x;
    // Because z and x are unit length and perpendicular, y comes out unit length without
    // normalising.
    Y = RmCross(z, x);
    Z = z;
    return true;
}

TRmMatrix RmRotation(const TD3DVector& Axis, float Angle)
{
    TD3DVector a = Axis;
    TRmMatrix r;
    // A zero or non-finite axis, or a non-finite angle, returns identity.
    if (!RmNormalize(a) || !std::isfinite(Angle))
        return r;
    const float c = std::cos(Angle), s = std::sin(Angle), t = 1 - c;
    // Row i is the image of basis vector i: v cos + (a x v) sin + a (a . v)(1 - cos).
    const TD3DVector e[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        r.SetAxis(i, e[i] * c + RmCross(a, e[i]) * s + a * (RmDot(a, e[i]) * t));
    return r;
}

namespace {
uint32_t channel(float v)
{
    // !(v > 0) maps NaN as well as negatives to 0. As an example of rounding, 0.5 gives 127.5,
    // which rounds to 128.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return uint32_t(std::lround(v * 255.f));
}
} // namespace

TRmColour RmColourRGB(float R, float G, float B)
{
    return RmColourRGBA(R, G, B, 1);
}

TRmColour RmColourRGBA(float R, float G, float B, float A)
{
    return (channel(A) << 24) | (channel(R) << 16) | (channel(G) << 8) | channel(B);
}
