#pragma once

// Ray picks on the CPU, through the frames under a scene frame that allow picking (a frame set
// to pick only is hit although not drawn; hidden meshes are not).

#include "scene/rm/rm_maths.h"

#include <optional>

class TRmFrame;

// The position of the first hit of the ray (Origin, Direction, both relative to Ref; nullptr is
// the world) relative to Ref; none when the ray hits nothing or the direction is zero.
std::optional<TD3DVector> RmRayPick(const TRmFrame& Scene, const TRmFrame* Ref, const TD3DVector& Origin,
                                    const TD3DVector& Direction);
