/*
 * Turns camera settings into matrices and pixel positions. SetField and SetPlane each describe the
 * front rectangle and set or clear byField. FrontRect fits that rectangle to the picture, and
 * ProjectionMatrix builds on it. Project chains ViewMatrix, ProjectionMatrix and the mapping to
 * pixels.
 */
#include "scene/rm/rm_viewport.h"

#include "scene/rm/rm_frame.h"

#include <algorithm>
#include <cmath>

void TRmViewport::SetField(float F)
{
    // A non-finite or non-positive field is ignored, and the current setting stays.
    if (!std::isfinite(F) || F <= 0)
        return;
    field = F;
    byField = true;
}

float TRmViewport::GetField() const
{
    if (byField)
        return field;
    const float half = (plane[1] - plane[0]) / 2;
    // Example: plane -0.5..0.5 with front 2 gives 0.25 in perspective and 0.5 in orthographic
    // projection.
    return projection == TRmProjection::Perspective ? half / front : half;
}

void TRmViewport::SetFront(float F)
{
    if (std::isfinite(F) && F > 0)
        front = F;
}

void TRmViewport::SetPlane(float L, float R, float B, float T)
{
    // A degenerate or inverted rectangle is ignored.
    if (!std::isfinite(L) || !std::isfinite(R) || !std::isfinite(B) || !std::isfinite(T) || !(R > L) || !(T > B))
        return;
    plane[0] = L;
    plane[1] = R;
    plane[2] = B;
    plane[3] = T;
    byField = false;
}

// Only the size is kept, and negative sizes become 0.
void TRmViewport::ForceUpdate(int, int, int W, int H)
{
    width = std::max(W, 0);
    height = std::max(H, 0);
}

void TRmViewport::FrontRect(int W, int H, float& L, float& R, float& B, float& T) const
{
    if (byField) {
        const float f = projection == TRmProjection::Perspective ? field * front : field;
        L = -f;
        R = f;
        B = -f;
        T = f;
    } else {
        L = plane[0];
        R = plane[1];
        B = plane[2];
        T = plane[3];
    }
    // Without a picture size the rectangle is returned unfitted.
    if (W <= 0 || H <= 0)
        return;
    // Example: field 0.5, front 1 and an 800 x 600 picture keep left and right at ±0.5, while
    // bottom and top become ±0.375 (scale 0.75).
    if (W >= H) {
        const float c = (B + T) / 2, s = float(H) / float(W);
        B = c + (B - c) * s;
        T = c + (T - c) * s;
    } else {
        const float c = (L + R) / 2, s = float(W) / float(H);
        L = c + (L - c) * s;
        R = c + (R - c) * s;
    }
}

float TRmViewport::BackClip(const TRmBox& Box) const
{
    float back = front + 1;
    if (Box.Empty())
        return back;
    // Without a camera the eye is at the world origin.
    const TD3DVector eye = camera ? camera->WorldTransform().Position() : TD3DVector();
    float far2 = 0;
    // Bits 0, 1 and 2 of i choose max or min on x, y and z, giving the box's eight corners.
    for (int i = 0; i < 8; ++i) {
        const TD3DVector c{(i & 1) ? Box.Max.x : Box.Min.x, (i & 2) ? Box.Max.y : Box.Min.y,
                           (i & 4) ? Box.Max.z : Box.Min.z};
        const TD3DVector d = c - eye;
        far2 = std::max(far2, RmDot(d, d));
    }
    // The 1 % margin keeps the farthest corner inside the far plane.
    return std::max(back, std::sqrt(far2) * 1.01f);
}

TRmMatrix TRmViewport::ViewMatrix() const
{
    TRmMatrix toCamera = camera ? camera->WorldTransform().Inverse() : TRmMatrix::Identity();
    TRmMatrix flip;
    // Negating z turns the camera's +z look direction into OpenGL's -z.
    flip.m[2][2] = -1;
    return toCamera * flip;
}

TRmMatrix TRmViewport::ProjectionMatrix(int W, int H, float Back) const
{
    float l, r, b, t;
    FrontRect(W, H, l, r, b, t);
    // The back plane stays at least slightly beyond the front, so f - n is never zero.
    const float n = front, f = std::max(Back, front + 1e-3f);
    TRmMatrix p;
    // Row-vector form: the transpose of OpenGL's frustum and ortho matrices.
    if (projection == TRmProjection::Perspective) {
        p.m[0][0] = 2 * n / (r - l);
        p.m[1][1] = 2 * n / (t - b);
        p.m[2][0] = (r + l) / (r - l);
        p.m[2][1] = (t + b) / (t - b);
        p.m[2][2] = -(f + n) / (f - n);
        p.m[2][3] = -1;
        p.m[3][2] = -2 * f * n / (f - n);
        p.m[3][3] = 0;
    } else {
        p.m[0][0] = 2 / (r - l);
        p.m[1][1] = 2 / (t - b);
        p.m[2][2] = -2 / (f - n);
        p.m[3][0] = -(r + l) / (r - l);
        p.m[3][1] = -(t + b) / (t - b);
        p.m[3][2] = -(f + n) / (f - n);
    }
    return p;
}

bool TRmViewport::Project(const TD3DVector& World, int W, int H, float Back, float& PX, float& PY) const
{
    const TD3DVector e = ViewMatrix().TransformPoint(World);
    // Eye space looks along -z, so z >= 0 lies at or behind the eye.
    if (e.z >= 0 && projection == TRmProjection::Perspective)
        return false;
    const TRmMatrix p = ProjectionMatrix(W, H, Back);
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = e.x * p.m[0][j] + e.y * p.m[1][j] + e.z * p.m[2][j] + p.m[3][j];
    // In perspective, w is -z, which is zero only in the eye's plane; in orthographic projection,
    // w stays 1.
    if (clip[3] == 0)
        return false;
    const float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    PX = (nx + 1) / 2 * float(W);
    // Pixel y grows downward, so normalised y is flipped. Example: nx = ny = 0 lands at (W/2,
    // H/2).
    PY = (1 - ny) / 2 * float(H);
    return true;
}
