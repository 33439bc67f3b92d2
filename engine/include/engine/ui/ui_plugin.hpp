#pragma once

// The UI in the app: UiPlugin registers the UI resources and systems.
//
// Per frame: ui_interaction_system (Update, label "ui_interaction", registered when the plugin is
// added so it runs before the game's own Update systems) picks with the rectangles of the last
// layout and writes each Interaction only when it changes; ui_layout_system (Last, label
// "ui_layout") lays out the nodes against UiViewport and writes ComputedNode when it changes.
// The layout is incremental: a frame in which no UI component was written, added or removed
// (nor a UI node re-parented, nor the viewport changed) runs no layout pass at all; written
// values that differ from the last layout's lay out again only their top-level tree (a moved
// absolutely placed label only itself), and colour changes none; spawning, despawning or
// re-parenting UI nodes, or adding or removing UI components, lays out everything;
// render_ui(), called from the frame runner's render hook after the 3D pass, draws what the
// layout produced (UiPlugin adds that hook: add it after the 3D renderer's plugin so the UI
// draws over the scene). UiViewport and UiPointer are filled from the primary window and the
// left mouse button by ui_window_sync_system; without a window, tests set them directly. Top-level
// nodes are drawn in the order in which they first appeared, later ones on top. Image nodes take
// their textures from the 3D renderer's GPU images when RenderPlugin is present (else the UI
// uploads Assets<Image> itself); an image still loading draws nothing, an unset handle draws the
// default image (white). The default font is "fonts/DejaVuSans.ttf" under the asset root, with
// the system's DejaVu Sans as fallback.

#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/font_system.hpp"
#include "engine/ui/ui_tree.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

// The window as the UI sees it.
struct UiViewport {
    glm::vec2 logical_size{1280.0f, 720.0f};
    float scale = 1.0f;
};

// The pointer as the UI sees it (cursor in logical px, none outside the window).
struct UiPointer {
    std::optional<glm::vec2> cursor{};
    bool left_just_pressed = false;
    bool left_held = false;
};

struct UiFonts {
    std::unique_ptr<FontSystem> fonts{};
};

// Structure versions of the pools of the UI's components (World::structure_version).
using UiPoolVersions = std::array<std::uint64_t, 14>;

// The last layout, kept for picking and drawing, and kept up to date from frame to frame.
struct UiState {
    UiTree tree{};
    UiComputed computed{};
    std::vector<Entity> entities{};      // tree node -> entity
    std::vector<Handle<Image>> images{}; // tree node -> image handle (image nodes)
    std::vector<Color> image_tints{};    // tree node -> image tint (image nodes)
    std::unordered_map<Entity, std::uint64_t> root_order{};
    std::uint64_t next_root = 0;
    TextLayoutCache text_cache{};
    UiLayout layout{};
    std::vector<std::uint32_t> node_of{}; // entity index -> tree node (npos: none)
    // Tree node -> slot of its ComputedNode, valid while that pool's structure version is
    // computed_version.
    std::vector<std::uint32_t> computed_slots{};
    std::uint64_t computed_version = 0;
    std::vector<std::uint8_t> plain_styles{}; // tree node -> its style holds no NaN
    // Picking: each node's parent (npos: top-level), the nodes with an Interaction, and those
    // that may take a pointer state or block; the rest is the interaction system's scratch.
    std::vector<std::uint32_t> parents{};
    std::vector<std::uint32_t> interactive{};
    std::vector<std::uint8_t> is_picker{};
    std::vector<int> pick_at{};
    std::vector<PickTarget> pick_targets{};
    std::vector<std::uint32_t> pick_nodes{};
    std::vector<Interaction> pick_states{};
    UiPoolVersions versions{};   // structure versions of the UI components' pools
    std::uint64_t hierarchy = 0; // the world's hierarchy version at the last check
    bool built = false;
    // Layout passes run since start-up (a frame in which nothing changed runs none), and how
    // many of them rebuilt the whole tree.
    std::uint64_t layout_passes = 0;
    std::uint64_t full_passes = 0;
};

struct UiPlugin {
    std::string asset_root{}; // folder holding fonts/DejaVuSans.ttf
    void build(App& app) const;
};

// Copies the primary window's size, scale and cursor and the left mouse button into UiViewport
// and UiPointer (Update, first); does nothing without a primary window.
void ui_window_sync_system(World& world);
// Lays out every UI node (Last).
void ui_layout_system(World& world);
// Writes pointer interaction states (Update).
void ui_interaction_system(World& world);
// Draws the last layout over the current framebuffer; needs a current GL 3.3 context.
void render_ui(World& world, glm::ivec2 framebuffer_size);
// Frees the UI's GL objects; call while the context is still current, before destroying it.
void release_ui_gpu(World& world);

} // namespace engine::ui
