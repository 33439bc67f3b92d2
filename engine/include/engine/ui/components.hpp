#pragma once

// UI components: what a game puts on entities to make UI nodes. An entity is a UI node when it
// has a Node; its UI children are its ECS children that have a Node too. Everything else is
// optional and defaults to nothing drawn:
//   Node             style (see style.hpp for the defaults: flex row, relative, sizes auto ...)
//   BackgroundColor  fill, transparent by default
//   BorderColor      per-side border colours (widths are in Node::border), transparent
//   BorderRadius     corner radii in logical px, 0
//   Text + TextFont + TextColor + TextShadow   a text node sized by its text; 20 px, white, the
//                    default font (DejaVu Sans), no shadow
//   ImageNode        an image node; a default handle shows the default image (1 x 1 white)
//   GlobalZIndex     draws the node and its subtree in a layer above (or below) the rest
//   Interaction      pointer state written by the UI (None, Hovered, Pressed)
//   Button           marks a button: blocks picking below it (FocusPolicy overrides)
//   FocusPolicy      Block or Pass for picking (nodes without one pass, buttons block)
//   IgnorePicking    neither receives pointer state nor blocks what lies below
//   ComputedNode     written by the layout: the node's rectangle in logical px

#include "engine/assets/handle.hpp"
#include "engine/core/color.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/font_system.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/style.hpp"

#include <string>

namespace engine::ui {

// A UI node's style.
using Node = Style;

struct BackgroundColor {
    Color color = Color::none();
    bool operator==(const BackgroundColor&) const = default;
};

struct BorderColor {
    Color left = Color::none();
    Color top = Color::none();
    Color right = Color::none();
    Color bottom = Color::none();
    // One colour on all four sides.
    static constexpr BorderColor all(Color c) { return {c, c, c, c}; }
    bool operator==(const BorderColor&) const = default;
};

struct BorderRadius {
    float top_left = 0.0f;
    float top_right = 0.0f;
    float bottom_right = 0.0f;
    float bottom_left = 0.0f;
    // One radius on all four corners.
    static constexpr BorderRadius all(float r) { return {r, r, r, r}; }
    bool operator==(const BorderRadius&) const = default;
};

struct Text {
    std::string text{};
    bool operator==(const Text&) const = default;
};

struct TextFont {
    float size = 20.0f; // logical px
    FontId font{};      // FontId{} is the default font
    bool operator==(const TextFont&) const = default;
};

struct TextColor {
    Color color = Color::white();
    bool operator==(const TextColor&) const = default;
};

// TextShadow (offset in logical px, colour) is the struct from draw_list.hpp.

struct ImageNode {
    Handle<Image> image{}; // unset: the default image
    Color color = Color::white();
    bool operator==(const ImageNode&) const = default;
};

struct GlobalZIndex {
    int value = 0;
    bool operator==(const GlobalZIndex&) const = default;
};

struct Button {};

enum class FocusPolicy : unsigned char { Pass, Block };

struct IgnorePicking {};

struct ComputedNode {
    Rect rect{};        // logical px, window coordinates
    float scale = 1.0f; // the window's scale factor when laid out
    bool operator==(const ComputedNode&) const = default;
};

} // namespace engine::ui
