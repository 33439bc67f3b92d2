/*
 * Turns the twin's rectangles into pixel checks and uses them to drive the real window.
 * menu_probes() names each check, so that press() can leave out the one its own click disturbs.
 * press() and fill() both hand the click an effect to look for on screen.
 */
#include "menus.hpp"

namespace e2e {

Probes menu_probes(Twin& twin, const std::vector<std::string>& buttons,
                   const std::vector<std::string>& fields) {
    Probes p;
    p["background top left"] = colour_at("background", {3, 3}, screen_background);
    p["background bottom right"] =
        colour_at("background", {screen_w - 4, screen_h - 4}, screen_background);
    for (const auto& b : buttons) {
        const Rect r = twin.clickable(b);
        p[b] = colour_at("button \"" + b + "\"", r.at(8, r.h / 2), button_idle);
    }
    for (const auto& f : fields) {
        const Rect r = twin.clickable(f);
        p[f] = all_of(
            {colour_at("field \"" + f + "\"", r.at(5, r.h / 2), field_background),
             colour_at("field \"" + f + "\" border", r.at(1, r.h / 2), field_background, 40)});
    }
    return p;
}

Check all(const Probes& probes, const std::string& except) {
    std::vector<Check> checks;
    for (const auto& [name, c] : probes)
        if (name != except) checks.push_back(c);
    return all_of(checks);
}

Check text_ends(const std::string& what, Rect text, float limit,
                std::function<bool(glm::u8vec4)> lit) {
    const float end = text.x + text.w;
    const float h = text.h + 4;
    // With text from x 100, 60 wide, and limit 300, light pixels must show in 150 to 160 and none
    // in 163 to 300. A missing last letter fails the first check, a surplus one the second.
    return all_of(
        {pixels_in(what + " (end)", {end - 10, text.y, 10, h}, "text", lit, 3),
         no_pixels_in(what + " (after)", {end + 3, text.y, limit - end - 3, h}, "text", lit)});
}

void press(Screen& screen, Twin& twin, const std::string& label, const Probes& probes) {
    const Rect b = twin.clickable(label);
    // The second case covers a screen that changes before the pressed colour is seen: one other
    // probe failing is enough.
    screen.click(b.centre(), "pressing \"" + label + "\"",
                 screen.shows(any_of({colour_at(label, b.at(8, b.h / 2), button_pressed),
                                      none_of({all(probes, label)})})));
}

void fill(Screen& screen, Twin& twin, const std::string& placeholder, const std::string& text) {
    const Rect field = twin.clickable(placeholder);
    screen.click(field.centre(), "focusing \"" + placeholder + "\"",
                 screen.shows(colour_at("focus border", field.at(1, field.h / 2), field_focus)));
    const Rect label = twin.field_label(placeholder, text);
    screen.type(text);
    // The limit stops 3 pixels short of the field's right edge, keeping the border out of the
    // strip that must be dark.
    screen.wait("typing \"" + text + "\"", text_ends("typed text", label, field.x + field.w - 3));
}

} // namespace e2e
