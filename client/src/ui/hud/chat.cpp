#include "ui/hud/chat.hpp"

#include "bounds/shown_text.hpp"

#include "engine/ecs/messages.hpp"
#include "engine/platform/keyboard_input.hpp"
#include "engine/ui/components.hpp"
#include "net/net_client.hpp"
#include "proto/message.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/widgets/components.hpp"
#include "ui/widgets/text_field.hpp"
#include "world/input.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace client::ui::hud::chat {

namespace {

// The one entity carrying marker M with components Cs, if exactly one does.
template <class M, class... Cs>
std::optional<engine::Entity> only(engine::World& world) {
    std::optional<engine::Entity> found;
    std::size_t n = 0;
    for (auto item : world.query<engine::Entity, const Cs...>(engine::With<M>{})) {
        found = std::get<0>(item);
        ++n;
    }
    return n == 1 ? found : std::nullopt;
}

} // namespace

std::string chat_log_text(std::span<const shared::proto::ChatEntry> entries) {
    std::string out;
    const std::size_t shown = std::min(entries.size(), chat_lines_shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& entry = entries[entries.size() - 1 - i];
        if (i > 0) out += '\n';
        out += bounds::shown_name(entry.sender) + ": " + bounds::shown_text(entry.text);
    }
    return out;
}

void chat_input_system(engine::World& world) {
    auto& flags = world.resource_mut<HudFlags>();
    const bool was_open = flags.chat_open;
    const auto bar = only<ChatBar, widgets::TextField, engine::ui::Node>(world);
    widgets::TextField* field = bar ? world.get_mut<widgets::TextField>(*bar) : nullptr;

    // The frame's keys in the order typed, so that a line and the start of the next one in the
    // same frame stay apart: Enter opens the bar, sends the line, or closes the bar on an empty
    // line; Escape drops the line and closes; any other key types into the open bar.
    bool opened = false;
    auto& reader = world.local<engine::MessageReader<engine::KeyboardInput>>();
    for (const engine::KeyboardInput& input : reader.read(world)) {
        if (input.state != engine::ButtonState::Pressed) continue;
        const bool enter = input.logical_key.is(engine::NamedKey::Enter);
        if (!flags.chat_open) {
            if (enter) flags.chat_open = opened = true;
            continue;
        }
        if (!field) continue;
        if (enter) {
            std::string line = std::exchange(field->value, {});
            if (line.empty()) {
                flags.chat_open = false;
            } else {
                // Unsent without a connection: the line is dropped, as is a failed write.
                world.resource_mut<net::NetClient>().send(
                    shared::proto::ClientMessage{shared::proto::ClientMessage::Chat{line}});
            }
        } else if (input.logical_key.is(engine::NamedKey::Escape)) {
            field->value.clear();
            flags.chat_open = false;
        } else {
            widgets::apply_key(*field, input);
        }
    }
    if (!bar) return;

    auto* node = world.get_mut<engine::ui::Node>(*bar);
    auto& focus = world.resource_mut<widgets::TextFocus>();
    // The world plugin creates the flag; without it there is nothing to hold.
    const auto capture = [&](bool on) {
        if (auto* c = world.try_resource_mut<world::input::KeyboardCaptured>()) c->value = on;
    };
    if (flags.chat_open) {
        node->display = engine::ui::Display::Flex;
        focus.entity = *bar;
        capture(true);
    } else if (was_open || opened) {
        // Hides the bar and gives the keyboard back.
        node->display = engine::ui::Display::None;
        capture(false);
        focus.entity.reset();
    }

    if (const auto label = only<ChatInputText>(world)) {
        if (auto* text = world.get_mut<engine::ui::Text>(*label))
            text->text = field->value.empty() ? field->placeholder : field->value + "_";
    }
}

void update_chat_log(engine::World& world) {
    if (!world.resource_changed<ChatLog>()) return;
    const auto panel = only<ChatLogText>(world);
    if (!panel) return;
    // Every snapshot hands over the whole log; the text is built again only when the lines
    // differ from those the panel shows.
    struct Shown {
        engine::Entity panel;
        std::vector<shared::proto::ChatEntry> entries;
    };
    Shown& shown = world.local<Shown>();
    const auto& entries = world.resource<ChatLog>().entries;
    if (shown.panel == *panel && shown.entries == entries) return;
    if (auto* text = world.get_mut<engine::ui::Text>(*panel)) {
        text->text = chat_log_text(entries);
        shown = {*panel, entries};
    }
}

} // namespace client::ui::hud::chat
