#pragma once

// The viewport: which frame is the camera, and how its view becomes the picture. The camera looks
// along its frame's +z with its y up. One front rectangle at distance Front sets the view:
// SetPlane gives it directly; SetField(f) makes it +-f*Front in perspective and +-f (world
// units) in orthographic projection; the later of the two calls wins. The rectangle fills the
// larger side of the picture and the other side takes its share (square pixels), about the
// rectangle's centre. The back clip is set by what is drawn (BackClip).

#include "scene/rm/rm_maths.h"

#include <memory>

class TRmFrame;

enum class TRmProjection { Perspective, Orthographic };

class TRmViewport
{
public:
    void SetCamera(const std::shared_ptr<TRmFrame>& Camera) { camera = Camera; }
    const std::shared_ptr<TRmFrame>& Camera() const { return camera; }
    void SetProjection(TRmProjection P) { projection = P; }
    TRmProjection Projection() const { return projection; }

    void SetField(float F);
    // The last field set; after SetPlane, the rectangle's half width at unit distance (or in
    // world units, orthographic).
    float GetField() const;
    void SetFront(float F);
    float GetFront() const { return front; }
    void SetPlane(float L, float R, float B, float T);

    // The picture's size in pixels.
    void ForceUpdate(int X, int Y, int W, int H);
    int Width() const { return width; }
    int Height() const { return height; }

    // The front rectangle for a W x H picture.
    void FrontRect(int W, int H, float& L, float& R, float& B, float& T) const;
    // The distance from the camera to the farthest corner of Box (world) and 1 % more; at least
    // Front + 1.
    float BackClip(const TRmBox& Box) const;
    // World to the camera's eye space as OpenGL has it (looking along -z).
    TRmMatrix ViewMatrix() const;
    // Eye to clip space (row-vector form; its memory is OpenGL's column-major matrix).
    TRmMatrix ProjectionMatrix(int W, int H, float Back) const;
    // A world point to pixels (origin at the top left) of a W x H picture; false when it lies
    // behind the camera.
    bool Project(const TD3DVector& World, int W, int H, float Back, float& PX, float& PY) const;

private:
    std::shared_ptr<TRmFrame> camera;
    TRmProjection projection = TRmProjection::Perspective;
    bool byField = true;
    float field = 0.5f;
    float front = 1.0f;
    float plane[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
    int width = 0, height = 0;
};
