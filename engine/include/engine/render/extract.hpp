#pragma once
// Fills a RenderFrame from the world's render components (see components.hpp): draw items with
// their world matrices, shadow flags and skin joint matrices, cameras, the first directional
// light, point lights, the ambient light and the clear colour. Reads only; entities without a
// GlobalTransform are left out (the transform propagation gives them one at the end of the frame).
#include "engine/ecs/world.hpp"
#include "engine/render/frame.hpp"

namespace engine {

// Replaces `frame`'s contents; the window size is in physical pixels.
void extract_frame(World& world, glm::uvec2 window_size, float window_scale_factor,
                   RenderFrame& frame);

} // namespace engine
