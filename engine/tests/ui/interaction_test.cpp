#include "engine/ui/interaction.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

using I = Interaction;

struct Step {
    std::optional<glm::vec2> cursor;
    bool just_pressed;
    bool held;
    std::vector<I> want;
};

// Runs frames over fixed targets, feeding each frame's result back as the next frame's state.
void run(std::vector<PickTarget> targets, const std::vector<Step>& steps, const char* name) {
    std::vector<I> next;
    int frame = 0;
    for (const Step& s : steps) {
        update_interactions(targets, {s.cursor, s.just_pressed, s.held}, next);
        EXPECT_EQ(next, s.want) << name << " frame " << frame;
        for (std::size_t i = 0; i < targets.size(); ++i)
            targets[i].current = next[i];
        ++frame;
    }
}

constexpr glm::vec2 kOn{15, 15};
constexpr glm::vec2 kOff{200, 200};

TEST(Interaction, Sequences) {
    const PickTarget button{{10, 10, 50, 20}, PickMode::Block, true};
    run({button},
        {
            {kOff, false, false, {I::None}},
            {kOn, false, false, {I::Hovered}},
            {kOn, true, true, {I::Pressed}},
            {kOn, false, true, {I::Pressed}},
            {kOn, false, false, {I::Hovered}},
            {kOff, false, false, {I::None}},
        },
        "hover, press, hold, release");
    run({button},
        {
            {kOn, true, true, {I::Pressed}},
            {kOff, false, true, {I::Pressed}}, // dragged off, still held
            {kOff, false, false, {I::None}},
        },
        "press and drag off");
    run({button},
        {
            {kOff, true, true, {I::None}},
            {kOn, false, true, {I::Hovered}}, // pressed elsewhere, then moved on: not pressed
            {kOn, false, false, {I::Hovered}},
            {std::nullopt, false, false, {I::None}},
        },
        "press elsewhere, cursor leaves window");
    run({button},
        {
            {kOn, true, true, {I::Pressed}},
            {std::nullopt, false, true, {I::Pressed}},
            {std::nullopt, true, true, {I::None}}, // a new press away from the node
        },
        "new press away releases the old one");
}

TEST(Interaction, OverlapBlockPassIgnore) {
    const Rect area{0, 0, 100, 100};
    // Top first: tooltip (ignored), close button (blocks; child of the title bar), title bar
    // (passes; child of the panel), a plain panel (passes), then unrelated nodes below.
    const std::vector<PickTarget> targets = {
        {area, PickMode::Ignore, true},
        {{80, 0, 20, 20}, PickMode::Block, true, I::None, 2},
        {{0, 0, 100, 20}, PickMode::Pass, true, I::None, 3},
        {area, PickMode::Pass, true},
        {area, PickMode::Block, false}, // a blocker without state under the window
        {area, PickMode::Pass, true},   // never reached
    };
    run(targets,
        {
            {glm::vec2{10, 10},
             true,
             true,
             {I::None, I::None, I::Pressed, I::Pressed, I::None, I::None}},
            {glm::vec2{90, 10},
             false,
             false,
             {I::None, I::Hovered, I::Hovered, I::Hovered, I::None, I::None}},
            {glm::vec2{50, 50},
             false,
             false,
             {I::None, I::None, I::None, I::Hovered, I::None, I::None}},
        },
        "overlap");
}

} // namespace
} // namespace engine::ui
