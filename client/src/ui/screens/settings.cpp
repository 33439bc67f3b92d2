/*
 * Shows the display options and applies changes to them. A press first edits the Options resource,
 * then the file is saved and the primary window updated from the result. The captions are not
 * touched by the button handling: update_settings_labels rewrites them whenever Options has
 * changed. Options is thus the single source for the file, the window and the texts.
 */
#include "ui/screens/settings.hpp"

#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/components.hpp"
#include "ui/screens/actions.hpp"
#include "ui/screens/common.hpp"
#include "ui/screens/notice.hpp"
#include "ui/widgets/palette.hpp"

#include <algorithm>
#include <utility>

namespace client::ui::screens::settings {

using namespace engine::ui;

namespace {

// Built by hand because spawn_menu_button has a fixed, wider size. It carries the same MenuButton
// and MenuAction pair, so hover colouring and press handling treat it like the other buttons.
void spawn_step_button(engine::Commands& cmd, engine::Entity parent, std::string label,
                       MenuAction action) {
    Node node;
    node.width = Val::px(48);
    node.height = Val::px(48);
    node.justify_content = JustifyContent::Center;
    node.align_items = AlignItems::Center;
    const engine::Entity b =
        cmd.spawn_child(parent, Button{}, Interaction::None, widgets::MenuButton{}, action, node,
                        BackgroundColor{widgets::button_idle});
    cmd.spawn_child(b, Node{}, Text{std::move(label)}, TextFont{22.0f},
                    TextColor{widgets::text_colour});
}

} // namespace

std::uint32_t frame_limit_down(std::uint32_t limit) {
    // The test comes before the subtraction because an unsigned value below 10 would wrap to a
    // huge one. For example 240 gives 230, 35 gives 25 and then 30, and 5 gives 0 and then 30.
    const std::uint32_t lower = limit < frame_limit_step ? 0 : limit - frame_limit_step;
    return std::max(lower, frame_limit_min);
}

std::uint32_t frame_limit_up(std::uint32_t limit) {
    // Compares against 360 - 10 = 350 instead of adding first, so a very large stored limit cannot
    // overflow. For example 350 gives 360, while 355 is clamped to 360.
    if (limit > frame_limit_max - frame_limit_step) return frame_limit_max;
    return limit + frame_limit_step;
}

std::string toggle_caption(std::string_view name, bool on) {
    return std::string(name) + ": " + (on ? "On" : "Off");
}

std::string frame_limit_caption(std::uint32_t limit) {
    return "Frame Limit: " + std::to_string(limit);
}

void setup_settings(engine::World& world) {
    const auto& options = world.resource<state::Options>();
    auto& cmd = world.commands();
    const engine::Entity root = widgets::spawn_screen_root(cmd);
    widgets::spawn_title(cmd, root, "Settings", 48.0f);
    // The names must match those in update_settings_labels, which replaces the whole caption after
    // a change.
    const std::pair<std::string, MenuAction> toggles[] = {
        {toggle_caption("Fullscreen", options.fullscreen), MenuAction::ToggleFullscreen},
        {toggle_caption("VSync", options.vsync), MenuAction::ToggleVsync},
    };
    for (const auto& [caption, action] : toggles)
        spawn_action_button(cmd, root, caption, action);

    Node row_node;
    row_node.column_gap = Val::px(10);
    row_node.align_items = AlignItems::Center;
    const engine::Entity row = cmd.spawn_child(root, row_node);
    spawn_step_button(cmd, row, "-", MenuAction::FrameLimitDown);
    // The marker lets update_settings_labels find this text; it sits in a plain row, not under a
    // button.
    cmd.spawn_child(row, Node{}, Text{frame_limit_caption(options.frame_limit)}, TextFont{20.0f},
                    TextColor{widgets::text_colour}, SettingsValuesText{});
    spawn_step_button(cmd, row, "+", MenuAction::FrameLimitUp);

    spawn_action_button(cmd, root, "Back", MenuAction::Back);
    spawn_notice(cmd, root);
}

void update_settings(engine::World& world) {
    const std::vector<MenuAction> pressed = actions(world);
    if (pressed.empty()) return;
    bool changed = false;
    for (MenuAction a : pressed) {
        switch (a) {
        case MenuAction::Back:
            // The state was stored by the screen that opened the settings, so "Back" works for
            // more than one caller.
            request_state(world, world.resource<state::SettingsReturn>().state);
            break;
        case MenuAction::ToggleFullscreen:
            world.resource_mut<state::Options>().fullscreen ^= true;
            changed = true;
            break;
        case MenuAction::ToggleVsync:
            world.resource_mut<state::Options>().vsync ^= true;
            changed = true;
            break;
        case MenuAction::FrameLimitDown: {
            auto& o = world.resource_mut<state::Options>();
            o.frame_limit = frame_limit_down(o.frame_limit);
            changed = true;
            break;
        }
        case MenuAction::FrameLimitUp: {
            auto& o = world.resource_mut<state::Options>();
            o.frame_limit = frame_limit_up(o.frame_limit);
            changed = true;
            break;
        }
        default:
            break;
        }
    }
    // "Back" alone leaves this false, so it neither writes the file nor touches the window.
    if (!changed) return;
    // Saved once after the loop, so several presses in one frame cause a single write holding the
    // final values.
    save_options(world);
    const auto& options = world.resource<state::Options>();
    // With no primary window the options are still changed and saved; only this step is skipped.
    if (auto window = engine::primary_window(world)) {
        if (auto* w = world.get_mut<engine::Window>(*window)) {
            w->mode = options.fullscreen ? engine::WindowMode::BorderlessFullscreen
                                         : engine::WindowMode::Windowed;
            w->present_mode =
                options.vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
        }
    }
}

void update_settings_labels(engine::World& world) {
    // Keeps the texts from being rewritten, and so laid out again, in frames without a change.
    if (!world.resource_changed<state::Options>()) return;
    const auto& options = world.resource<state::Options>();
    // Captions are gathered first and written after the query has ended, so no Text is modified
    // while the buttons are being iterated. Buttons with other actions are left out and keep their
    // labels.
    std::vector<std::pair<engine::Entity, std::string>> captions;
    for (auto [e, action] :
         world.query<engine::Entity, const MenuAction>(engine::With<widgets::MenuButton>{})) {
        if (action == MenuAction::ToggleFullscreen)
            captions.emplace_back(e, toggle_caption("Fullscreen", options.fullscreen));
        else if (action == MenuAction::ToggleVsync)
            captions.emplace_back(e, toggle_caption("VSync", options.vsync));
    }
    for (const auto& [button, caption] : captions) {
        // The caption is a text child of the button, not a component of the button itself.
        for (engine::Entity child : world.children(button)) {
            if (world.has<NoticeText>(child)) continue;
            if (auto* text = world.get_mut<Text>(child)) text->text = caption;
        }
    }
    engine::Entity values{};
    int count = 0;
    for (auto [e] : world.query<engine::Entity>(engine::With<SettingsValuesText>{})) {
        values = e;
        ++count;
    }
    // Written only when exactly one such text exists. With none, for instance before the screen
    // has been spawned, `values` would name no entity and the dereference would fail.
    if (count == 1) world.get_mut<Text>(values)->text = frame_limit_caption(options.frame_limit);
}

} // namespace client::ui::screens::settings
