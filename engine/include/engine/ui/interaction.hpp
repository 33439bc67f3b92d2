#pragma once

// Pointer interaction: which nodes the pointer hovers or presses.
//
// Rules: nodes are tested from the top of the drawing order down; every node under the cursor
// that carries an interaction state is hit; a node that blocks stops the search below it, while
// its own content, drawn above it, was tested first and still receives (buttons, text fields and
// the frames of windows that can overlap block, so a click never reaches a window beneath the
// top one; plain panels and title bars pass); the ancestors of a blocking node under the cursor
// are hit too (the pointer is over them as well, so a window frame stays hovered while the
// pointer is on one of its buttons); an ignored node neither receives nor blocks. A hit node is
// Hovered, or Pressed in the frame the left button goes down over it; a Pressed node stays Pressed
// while the button is held, even when the pointer leaves it; on release it becomes Hovered if hit,
// else None. With no cursor (outside the window) nothing is hit. Callers write a state back only
// when it differs, so change filters fire once per press.

#include "engine/ui/rect.hpp"

#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

enum class Interaction : unsigned char { None, Hovered, Pressed };

// How a node takes part in picking.
enum class PickMode : unsigned char { Pass, Block, Ignore };

struct PickTarget {
    Rect rect{};
    PickMode mode = PickMode::Pass;
    bool has_interaction = false;            // receives a state (else only blocks or passes)
    Interaction current = Interaction::None; // state from the previous frame
    int parent = -1; // index of the nearest ancestor in the same list, -1 for none
};

struct PointerInput {
    std::optional<glm::vec2> cursor{}; // logical px; none outside the window
    bool left_just_pressed = false;
    bool left_held = false;
};

// New state per target (targets ordered top of the drawing order first); targets without an
// interaction state get None.
void update_interactions(std::span<const PickTarget> top_down, const PointerInput& pointer,
                         std::vector<Interaction>& next);

} // namespace engine::ui
