#include "ui/widgets/text_field.hpp"

#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/ui/components.hpp"
#include "ui/widgets/palette.hpp"
#include <algorithm>

#include <cstddef>
#include <string>
#include <vector>

namespace client::ui::widgets {

namespace {

// Byte length of the UTF-8 sequence led by `lead` (1 for stray bytes, so we always advance).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Removes the last whole character (its lead byte and continuation bytes).
void pop_character(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

} // namespace

bool address_char(std::string_view c) {
    if (c.size() != 1) return false;
    const char ch = c[0];
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           ch == '-' || ch == '.' || ch == ':';
}

void apply_key(TextField& field, const engine::KeyboardInput& input) {
    if (input.state == engine::ButtonState::Released) return;
    const engine::Key& key = input.logical_key;
    if (key.is(engine::NamedKey::Backspace)) {
        pop_character(field.value);
        return;
    }
    if (!key.is_character()) return;
    const std::string& text = key.text;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n =
            std::min(sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view ch(text.data() + i, n);
        i += n;
        if (field.address_only && !address_char(ch)) continue;
        // Checked before each character, so a multi-byte one may overshoot by up to 3 bytes.
        if (field.value.size() >= field.max_len) continue;
        field.value.append(ch);
    }
}

std::string label_text(const TextField& field, bool focused) {
    if (field.value.empty()) return field.placeholder;
    return focused ? field.value + "_" : field.value;
}

void text_field_system(engine::World& world) {
    using engine::ui::Interaction;
    auto& focus = world.resource_mut<TextFocus>();

    // 1. Focus by press: repeats every frame the field stays pressed; the last one wins.
    bool field_pressed = false;
    for (auto [e, field, state] :
         world.query<engine::Entity, const TextField, const Interaction>()) {
        (void)field;
        if (state == Interaction::Pressed) {
            focus.entity = e;
            field_pressed = true;
        }
    }

    // 2. A click anywhere else drops the focus and skips typing for this frame.
    const auto* mouse = world.try_resource<engine::ButtonInput<engine::MouseButton>>();
    const bool clicked = mouse && mouse->just_pressed(engine::MouseButton::Left);
    if (clicked && !field_pressed) {
        focus.entity.reset();
    } else if (focus.entity && world.has<TextField>(*focus.entity)) {
        // 3. Typing; without a focused field the messages stay unread for a later focus.
        auto& reader = world.local<engine::MessageReader<engine::KeyboardInput>>();
        if (world.has<TypedByOwner>(*focus.entity)) {
            reader.clear(world);
        } else {
            TextField* field = world.get_mut<TextField>(*focus.entity);
            for (const engine::KeyboardInput& input : reader.read(world))
                apply_key(*field, input);
        }
    }

    // 4. Refresh every field's label and border.
    const std::optional<engine::Entity> focused = focus.entity;
    std::vector<engine::Entity> fields;
    for (auto [e, field] : world.query<engine::Entity, const TextField>()) {
        (void)field;
        fields.push_back(e);
    }
    for (engine::Entity e : fields) {
        const TextField& field = *world.get<TextField>(e);
        const bool is_focused = focused && *focused == e;
        for (engine::Entity child : world.children(e)) {
            if (!world.has<TextFieldLabel>(child)) continue;
            if (auto* text = world.get_mut<engine::ui::Text>(child))
                text->text = label_text(field, is_focused);
            if (auto* colour = world.get_mut<engine::ui::TextColor>(child))
                colour->color = field.value.empty() ? placeholder_colour : text_colour;
        }
        if (auto* border = world.get_mut<engine::ui::BorderColor>(e))
            *border = engine::ui::BorderColor::all(is_focused ? field_focus_border
                                                              : engine::Color::none());
    }
}

} // namespace client::ui::widgets
