#pragma once

// The UI layer.
//
// What it does: UI nodes as entities (components.hpp) with flexbox layout (layout.hpp) into
// rectangles in logical pixels, text with FreeType and a glyph atlas (font_system.hpp,
// text_layout.hpp; DejaVu Sans by default), image nodes, global z-order, per-node pointer
// interaction (interaction.hpp) and one batched OpenGL 3.3 pass that draws rounded boxes with
// per-side borders, images and text with shadows over the window (draw_list.hpp,
// ui_renderer.hpp). ui_tree.hpp runs the same passes over plain data, without the ECS.
// What it does not: scrolling or clipping, text editing or focus (the game's widgets do that),
// fallback fonts, right-to-left text.
// How to use it: add UiPlugin{asset_root} after the window, input and 3D render plugins; spawn
// entities with Node plus the look components and parent them; read Interaction (change
// filters fire once per state change) and ComputedNode.
//
//   Entity button = world.spawn(Node{...}, BackgroundColor{c}, BorderRadius::all(6), Button{},
//                               Interaction::None);
//   Entity label = world.spawn(Node{}, Text{"Join Server"}, TextFont{22.0f});
//   world.set_parent(label, button);

#include "engine/ui/components.hpp"
#include "engine/ui/ui_plugin.hpp"
