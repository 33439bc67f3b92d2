/*
 * Checks the texts and bar widths of the HUD plates, first as plain functions over tables of
 * cases, then as systems running in a small app. PlatesApp holds the resources the systems read
 * and LabelsApp adds a camera looking at the origin; a test spawns marker nodes, changes the
 * snapshot or a resource, calls app.update() and reads the nodes back. The systems find their
 * nodes by marker component, so a test spawns just the ones it looks at. What a node showed before
 * carries over into the next update, which makes the order of steps inside a test matter.
 */
#include "ui/hud/plates.hpp"

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/components.hpp"
#include "state/app_state.hpp"
#include "state/current_target.hpp"
#include "state/session.hpp"
#include "state/world_state.hpp"
#include "world/camera.hpp"
#include "world/entities.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace client::ui::hud::plates {
namespace {

using engine::ui::Display;
using engine::ui::Node;
using engine::ui::Text;
using engine::ui::Val;
using shared::proto::TargetType;
using world::entities::EntityId;
using world::entities::RenderTarget;

// Both bars are percentages clamped to 0..100. A maximum of zero or less gives an empty health bar
// instead of a division by it, so 10/0 and 10/-3 are 0 while 150/100 stops at 100.
TEST(PlateMath, HealthAndExperienceBars) {
    struct Hp {
        std::int32_t h, m;
        float want;
    };
    for (const Hp c : {Hp{50, 100, 50.0f}, Hp{10, 0, 0.0f}, Hp{10, -3, 0.0f}, Hp{150, 100, 100.0f},
                       Hp{-5, 100, 0.0f}, Hp{35, 35, 100.0f}})
        EXPECT_FLOAT_EQ(health_percent(c.h, c.m), c.want) << c.h << "/" << c.m;

    // Experience is the running total, divided by 50 L (L + 1). At level 2 that is 300, so 150
    // fills half the bar; measured from the level 1 threshold of 100 it would fill a quarter. For
    // level 5000 the product 100 * 5000 * 5001 is 2,500,500,000, above the 32-bit maximum of
    // 2,147,483,647.
    struct Xp {
        std::uint32_t level;
        std::int32_t xp;
        float want;
    };
    for (const Xp c : {Xp{0, 0, 100.0f}, Xp{1, 50, 50.0f}, Xp{2, 150, 50.0f}, Xp{3, 600, 100.0f},
                       Xp{3, 900, 100.0f}, Xp{1, -10, 0.0f},
                       // 100 L (L + 1) wraps negative in 32 bits: the bar is full.
                       Xp{5000, 5, 100.0f}})
        EXPECT_FLOAT_EQ(xp_percent(c.level, c.xp), c.want) << c.level << " " << c.xp;
}

// The end is an absolute time in seconds on the same clock as now, and the text shows the
// difference rounded up: 12.2 s left reads 13s and 0.3 s still reads 1s. An end equal to now
// already counts as over. A difference beyond the 32-bit range is held at 2147483647.
TEST(PlateMath, BuffCountdownRoundsUpAndEndsAtZero) {
    const double now = 1'700'000'000.0;
    struct Case {
        std::optional<double> end;
        std::string want;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {now, ""},
        {now - 5.0, ""},
        {now + 0.3, "Bread buff 1s"},
        {now + 12.2, "Bread buff 13s"},
        {now + 1e12, "Bread buff 2147483647s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buff_text(c.end, now), c.want);
}

// The whole text has to be a decimal number that fits 32 bits, with at most one plus sign in
// front. Leading zeros are accepted, spaces and trailing letters are not. 4294967296 is one past
// the maximum, and the twenty-digit case would overflow 64 bits as well, so a wider accumulator
// alone does not cover it.
TEST(PlateMath, MobIdParse) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {"7", 7u},   {"+7", 7u}, {"0042", 42u}, {"4294967295", 4294967295u},
        {"", {}},    {"+", {}},  {"++1", {}},   {"4294967296", {}},
        {"12a", {}}, {"-1", {}}, {" 1", {}},    {"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_mob_id(c.text), c.want) << '"' << c.text << '"';
}

// A zero frame time is raised to a microsecond, which is where 1000000 fps comes from. That first
// rate stays on show until a window of at least two seconds has closed, so the text does not
// flicker from frame to frame.
TEST(PlateMath, FpsWindowsOfTwoSeconds) {
    FpsAccum a;
    count_frame(a, 0.0f); // first frame: taken at once, dt clamped
    EXPECT_EQ(fps_text(1, a), "1000000 fps");
    EXPECT_EQ(fps_text(0, a), "");
    for (int i = 0; i < 99; ++i)
        count_frame(a, 0.01f);
    EXPECT_EQ(fps_text(1, a), "1000000 fps"); // 0.99 s counted: window still open
    // The first frame belongs to this window too: 1 + 99 + 1 frames over 0.99 + 1.02 s gives about
    // 50.25 fps. Closing the window sets both counters back to zero, while the computed rate stays
    // for display.
    count_frame(a, 1.02f);                    // 2.01 s over 101 frames
    EXPECT_EQ(a.frames, 0u);
    EXPECT_EQ(a.elapsed, 0.0f);
    EXPECT_NEAR(a.fps, 101.0f / 2.01f, 0.01f);

    // The rate is rounded to a whole number and the frame time to two decimals, with both values
    // taken as stored and not derived from each other here.
    FpsAccum shown;
    shown.fps = 59.94f;
    shown.frame_ms = 16.683f;
    EXPECT_EQ(fps_text(2, shown), "60 fps | 16.68 ms");
}

// The four systems on a bare game-state app with a 1280 x 720 window and the own character
// "ann:ann".
struct PlatesApp {
    // Must stay declared before the world reference below, because members are initialised in
    // declaration order and the reference is taken from this app.
    engine::App app;
    engine::World& w = app.world();

    PlatesApp() {
        app.init_state(state::AppState::Game);
        app.insert_resource(state::WorldState{});
        // The session holds the names as "Ann", while the snapshot key the systems look for is the
        // lower-case "ann:ann".
        state::Session session;
        session.account = "Ann";
        session.character = "Ann";
        app.insert_resource(std::move(session));
        app.insert_resource(state::CurrentTarget{});
        app.init_resource<engine::ButtonInput<engine::KeyCode>>();
        app.init_resource<WorldLabels>();
        app.init_resource<FpsMode>();
        app.add_systems(engine::Update, update_player_plate, update_target_plate,
                        update_world_labels, fps_overlay);
        // A fixed step makes the measured frame time independent of the machine, so the overlay
        // can be compared with exact texts such as "60 fps".
        app.set_time_step(1.0 / 60.0);
        w.spawn(engine::Window{}, engine::PrimaryWindow{});
    }
    // Calling this also marks the snapshot as loaded, so a test that wants the state before the
    // first snapshot has to update before its first call. The reference points into the resource,
    // and edits through it are seen by the next update.
    shared::proto::WorldSnapshot& snapshot() {
        auto& ws = w.resource_mut<state::WorldState>();
        ws.loaded = true;
        return ws.snapshot;
    }
    // Spawns a new node for each call. Calling it twice with the same marker gives two matches,
    // which a system expecting a single node treats as none.
    template <class M>
    engine::Entity node(std::string text = {}) {
        return w.spawn(M{}, Node{}, Text{std::move(text)});
    }
    std::string text(engine::Entity e) { return w.get<Text>(e)->text; }
    Val width(engine::Entity e) { return w.get<Node>(e)->width; }
    Display display(engine::Entity e) { return w.get<Node>(e)->display; }
};

// The fixed values give round percentages: 30 of 40 health is 75 %, and 150 experience is 50 % at
// level 2.
shared::proto::CharacterSnapshot character(std::string name, std::uint32_t level) {
    shared::proto::CharacterSnapshot c;
    c.name = std::move(name);
    c.level = level;
    c.health = 30;
    c.max_health = 40;
    c.xp = 150;
    return c;
}

TEST(PlayerPlate, FollowsTheOwnCharacterAndKeepsItsLastValues) {
    PlatesApp t;
    const auto text = t.node<PlayerPlateText>("old");
    const auto hp = t.node<PlayerHpBar>();
    const auto xp = t.node<PlayerXpBar>();
    const auto buff = t.node<PlayerBuffText>("stale");
    t.node<PlayerBuffText>(); // doubled: this write is skipped, the others go on

    t.app.update(); // no snapshot yet
    EXPECT_EQ(t.text(text), "old");

    // The key selects the own character; the name shown on the plate comes from the entry itself.
    t.snapshot().characters["ann:ann"] = character("Ann", 2);
    t.app.update();
    EXPECT_EQ(t.text(text), "Ann [2]");
    EXPECT_EQ(t.width(hp), Val::percent(75.0f));
    EXPECT_EQ(t.width(xp), Val::percent(50.0f));
    // The text is unchanged because two nodes carry PlayerBuffText. The other parts of the plate
    // were still written in the same update.
    EXPECT_EQ(t.text(buff), "stale");

    t.snapshot().characters.clear(); // left the snapshot: the plate keeps what it showed
    t.app.update();
    EXPECT_EQ(t.text(text), "Ann [2]");
}

// The kind of the target selects which snapshot table is searched, and the id is then looked up in
// that table alone. "12" is a mob here but finds nothing as an NPC.
TEST(TargetPlate, ShowsWhatIsFoundAndHidesOtherwise) {
    PlatesApp t;
    const auto plate = t.w.spawn(TargetPlate{}, Node{});
    const auto text = t.node<TargetPlateText>();
    const auto hp = t.node<TargetHpBar>();
    auto& snap = t.snapshot();
    snap.characters["bob:bob"] = character("Bob", 3);
    shared::proto::MobSnapshot goblin;
    goblin.name = "Goblin";
    goblin.health = 25;
    goblin.max_health = 100;
    snap.mobs[12] = goblin;
    shared::proto::NpcSnapshot vendor;
    vendor.name = "Quendal";
    snap.npcs["npc1"] = vendor;

    struct Case {
        TargetType kind;
        const char* id;
        const char* text; // nullptr: hidden
        float hp;
    };
    // Mob ids go through the number parser, so "+12" finds mob 12 and "12x" finds nothing. Player
    // keys are compared exactly, so "BOB:BOB" does not match. An NPC shows a full bar. The visible
    // cases come first: the check after the loop relies on "Quendal" being the last text written.
    const Case cases[] = {
        {TargetType::Player, "bob:bob", "Bob [3]", 75.0f},
        {TargetType::Mob, "12", "Goblin", 25.0f},
        {TargetType::Mob, "+12", "Goblin", 25.0f},
        {TargetType::Npc, "npc1", "Quendal", 100.0f},
        {TargetType::Mob, "12x", nullptr, 0},
        {TargetType::Mob, "13", nullptr, 0},
        {TargetType::Player, "BOB:BOB", nullptr, 0},
        {TargetType::Npc, "12", nullptr, 0},
        {TargetType::None, "12", nullptr, 0},
    };
    for (const Case& c : cases) {
        t.w.insert_resource(state::CurrentTarget{c.id, c.kind});
        t.app.update();
        if (!c.text) {
            EXPECT_EQ(t.display(plate), Display::None) << c.id;
            continue;
        }
        EXPECT_EQ(t.display(plate), Display::Flex) << c.id;
        EXPECT_EQ(t.text(text), c.text);
        EXPECT_EQ(t.width(hp), Val::percent(c.hp));
    }
    // Hidden plates keep their last text.
    EXPECT_EQ(t.text(text), "Quendal");
}

// The camera stands at (0, 10, 20) and looks at the origin, so entities near the origin are in
// view and one at z = 40 is behind it.
struct LabelsApp : PlatesApp {
    engine::Entity camera;
    LabelsApp() {
        engine::Transform at = engine::Transform::from_xyz(0.0f, 10.0f, 20.0f);
        at.look_at({0.0f, 0.0f, 0.0f});
        camera = w.spawn(world::camera::GameCamera{}, engine::Camera{},
                         engine::GlobalTransform{at.matrix()});
    }
    engine::Entity entity(EntityId id, glm::vec3 at) { return w.spawn(id, RenderTarget{at}); }
    // Reads the label map, not the world: an empty result means the system keeps no label for this
    // id.
    std::optional<engine::Entity> label(const EntityId& id) {
        const auto& labels = w.resource<WorldLabels>().labels;
        auto it = labels.find(id);
        if (it == labels.end()) return std::nullopt;
        return it->second;
    }
};

// A label takes two updates to appear complete: the first spawns it, the next one gives it a name
// and a place.
TEST(WorldLabels, SpawnedThenPlacedAndNamedThenRemoved) {
    LabelsApp t;
    auto& snap = t.snapshot();
    snap.characters["ann:ann"] = character("Ann", 1);
    snap.characters["Ann:ann"] = character("Twin", 4);
    shared::proto::MobSnapshot orc;
    orc.name = "Orc";
    snap.mobs[5] = orc;
    const EntityId own{EntityId::Player{"ann:ann"}};
    // Differs from the own id in the case of one letter. It has to get a label, so the check that
    // leaves out the own character must compare exactly.
    const EntityId twin{EntityId::Player{"Ann:ann"}};
    const EntityId mob{EntityId::Mob{5}};
    const EntityId ghost{EntityId::Npc{"gone"}}; // no snapshot entry
    t.entity(own, {0, 0, 0});
    t.entity(twin, {1, 0, 0});
    const auto mob_entity = t.entity(mob, {0, 0, 0});
    t.entity(ghost, {-1, 0, 0});

    t.app.update(); // labels spawned, not yet placed
    EXPECT_FALSE(t.label(own));
    ASSERT_TRUE(t.label(twin) && t.label(mob) && t.label(ghost));
    const engine::Entity label = *t.label(mob);
    EXPECT_TRUE(t.w.has<WorldLabel>(label));
    EXPECT_EQ(t.text(label), "");
    EXPECT_EQ(t.w.get<Node>(label)->left, Val::auto_());

    t.app.update();
    EXPECT_EQ(t.text(label), "Orc");
    EXPECT_EQ(t.text(*t.label(twin)), "Twin [4]");
    EXPECT_EQ(t.text(*t.label(ghost)), "");
    // The label hangs from a point two units above the entity's position. Its left edge lies 40 px
    // to the left of that point on the screen and its top at the same height.
    const auto at =
        engine::world_to_viewport(engine::Camera{}, *t.w.get<engine::GlobalTransform>(t.camera),
                                  {1280.0f, 720.0f}, {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(at);
    EXPECT_EQ(t.w.get<Node>(label)->left, Val::px(at->x - 40.0f));
    EXPECT_EQ(t.w.get<Node>(label)->top, Val::px(at->y));
    EXPECT_EQ(t.display(label), Display::Flex);

    // Behind the camera: hidden, position kept; back in view: shown again.
    t.w.get_mut<RenderTarget>(mob_entity)->position = {0.0f, 0.0f, 40.0f};
    t.app.update();
    EXPECT_EQ(t.display(label), Display::None);
    EXPECT_EQ(t.w.get<Node>(label)->left, Val::px(at->x - 40.0f));
    t.w.get_mut<RenderTarget>(mob_entity)->position = {0.0f, 0.0f, 0.0f};
    t.app.update();
    EXPECT_EQ(t.display(label), Display::Flex);

    // A text written elsewhere is named again, as is one whose entry is renamed.
    t.w.get_mut<Text>(label)->text = "Ogre";
    t.app.update();
    EXPECT_EQ(t.text(label), "Orc");
    t.snapshot().mobs[5].name = "Orc chief";
    t.app.update();
    EXPECT_EQ(t.text(label), "Orc chief");

    // No single game camera: nothing moves or goes.
    const auto second =
        t.w.spawn(world::camera::GameCamera{}, engine::Camera{}, engine::GlobalTransform{});
    // With two game cameras the lookup of a single one fails and the system leaves early, before
    // it removes labels. The label therefore outlives its mob until the second camera is gone.
    t.w.despawn(mob_entity);
    t.app.update();
    EXPECT_TRUE(t.label(mob));
    t.w.despawn(second);
    t.app.update(); // the world entity is gone: its label goes
    EXPECT_FALSE(t.label(mob));
    EXPECT_FALSE(t.w.alive(label));
}

// The mode runs 0, 1, 2 and back to 0: off, rate, rate with frame time.
TEST(FpsOverlay, F1CyclesTheModeAndTheTextFollowsAtOnce) {
    PlatesApp t;
    auto& keys = t.w.resource_mut<engine::ButtonInput<engine::KeyCode>>();
    // The clear ends the key event after one update. Without it the next update could take the
    // same press for a new one and move the mode on again.
    const auto f1 = [&] {
        keys.press(engine::KeyCode::F1);
        t.app.update();
        keys.release(engine::KeyCode::F1);
        keys.clear();
    };
    // Without the overlay node the key still switches the mode, and nothing is counted.
    f1();
    EXPECT_EQ(t.w.resource<FpsMode>().value, 1);
    const auto text = t.node<FpsText>();
    // This is the first frame counted, so its rate is shown at once: a step of 1/60 s gives 60 fps
    // and 16.67 ms.
    t.app.update();
    EXPECT_EQ(t.text(text), "60 fps");
    f1();
    EXPECT_EQ(t.text(text), "60 fps | 16.67 ms");
    f1();
    EXPECT_EQ(t.w.resource<FpsMode>().value, 0);
    EXPECT_EQ(t.text(text), "");
}

} // namespace
} // namespace client::ui::hud::plates
