/*
 * Tests the mob catalogue behind the HUD's Admin button, from its loot figures to its rendered
 * models. A stage with one display model for each of the four mob kinds is built as soon as the
 * game runs, and opening the window switches its thumbnail cameras on. Clicking a card replaces
 * the cards with a detail view and adds one turnable model; Back or closing the window takes that
 * model away, and leaving the game clears the whole stage. The tests click or set the HUD flag,
 * step frames, then read the world back.
 */
#include "ui/hud/admin.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/scene_spawner.hpp"
#include "engine/ui/components.hpp"
#include "engine/ui/interaction.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/game_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/stage_assets.hpp"
#include "ui/hud/windows.hpp"
#include "world/entities.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace client::ui::hud::admin {
namespace {

using engine::ui::Interaction;

TEST(MobCatalogueTable, LootChancesAndAverageGold) {
    struct Case {
        MobKind kind;
        const char* chance;
        const char* average;
    };
    // The average is the drop chance times the mean stack: a Goblin drops 1 to 3 coins, mean 2,
    // half the time, so 0.50 * 2 = 1.00.
    for (const Case c :
         {Case{MobKind::Skeleton, "40%", "0.60"}, Case{MobKind::Goblin, "50%", "1.00"},
          Case{MobKind::Orc, "65%", "2.60"}, Case{MobKind::Ghoul, "75%", "4.12"}}) {
        EXPECT_EQ(chance_text(shared::proto::loot(c.kind).at(0).chance), c.chance);
        EXPECT_EQ(average_gold_text(c.kind), c.average);
    }
    // The asset store is a temporary that dies at the end of this statement, so only the handle is
    // examined afterwards, not the image.
    const auto image = render_target(*std::make_unique<engine::Assets<engine::Image>>(), 128);
    EXPECT_TRUE(image.is_set());
}

// The game with the mob assets, no server; the HUD tree holds the "Admin" button.
struct CatalogueGame : testing::GameFixture {
    // The base constructor enters the game before the mob assets are inserted, so one more frame
    // runs here with them present. Without a server there is no connection, and received() must
    // not be called on this fixture.
    CatalogueGame() : GameFixture(false) {
        testing::insert_mob_assets(h.world());
        h.step();
    }
    engine::World& w() { return h.world(); }
    template <class M>
    std::vector<bool> cameras_on() {
        // One flag per camera carrying M, so comparing the whole vector checks the number of
        // cameras as well as their state.
        std::vector<bool> on;
        for (auto [cam] : w().query<const engine::Camera>(engine::With<M>{}))
            on.push_back(cam.is_active);
        return on;
    }
    std::size_t windows() { return w().query<engine::Entity, const windows::GameWindow>().count(); }
    // Sorts by entity index so that the result does not depend on query order. The index passes
    // through float, which is exact up to 16,777,216.
    std::vector<MobKind> cards() {
        std::vector<std::pair<float, MobKind>> found;
        for (auto [e, card] : w().query<engine::Entity, const MobCard>())
            found.emplace_back(float(e.index), card.kind);
        std::sort(found.begin(), found.end());
        std::vector<MobKind> kinds;
        for (auto& f : found)
            kinds.push_back(f.second);
        return kinds;
    }
    // Empty while the detail view is shown, because the cards are gone then; dereference the
    // result only with the catalogue open.
    std::optional<engine::Entity> card(MobKind kind) {
        for (auto [e, card] : w().query<engine::Entity, const MobCard>())
            if (card.kind == kind) return e;
        return std::nullopt;
    }
    // The detail model's entity and kind of scene.
    std::optional<engine::Entity> model() { return w().resource<AdminStage>().detail_model; }
    float rotation() { return w().resource<AdminState>().rotation; }
    bool has_text(std::string_view text) { return h.find_text(text).has_value(); }
};

TEST(MobCatalogue, StageIsBuiltOnceInTheFirstFrame) {
    CatalogueGame g;
    // Several frames, so that a stage built again in each of them would show up in the counts of
    // cameras, lights and models below.
    g.h.step(3);
    const AdminStage& stage = g.w().resource<AdminStage>();
    EXPECT_TRUE(stage.built);
    ASSERT_EQ(stage.thumbs.size(), 4u);
    for (const auto& [kind, image] : stage.thumbs) {
        const engine::Image* img = g.w().resource<engine::Assets<engine::Image>>().get(image);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, 128u);
        EXPECT_EQ(img->format, engine::ImageFormat::Bgra8Srgb);
        EXPECT_TRUE(img->render_target);
    }
    ASSERT_TRUE(stage.detail_image);
    EXPECT_EQ(g.w().resource<engine::Assets<engine::Image>>().get(*stage.detail_image)->width,
              240u);
    // The window is still closed, so the stage exists with its cameras switched off.
    EXPECT_EQ(g.cameras_on<AdminThumbCamera>(), std::vector<bool>(4, false));
    EXPECT_EQ(g.cameras_on<AdminDetailCamera>(), std::vector<bool>{false});
    EXPECT_EQ(g.w().query<const engine::PointLight>().count(), 1u);

    // Four idling display models, six units apart, each with its kind's clips.
    std::vector<float> xs;
    for (auto [t, clips, ctl, moving] :
         g.w()
             .query<const engine::Transform, const world::anim::AnimClips,
                    const world::anim::AnimCtl, const world::entities::Moving>()) {
        xs.push_back(t.translation.x);
        EXPECT_EQ(clips.clips[3], clips.clips[2]); // the sit slot repeats idle
        EXPECT_FALSE(moving.moving);
    }
    // Query order carries no meaning, so the positions are sorted before they are compared with
    // 400 + 6 * i for i from 0 to 3.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{400, 406, 412, 418}));
    EXPECT_FALSE(stage.detail_model);
}

// One long session in which each step starts from the state the previous one left, so the steps
// cannot be reordered freely.
TEST(MobCatalogue, BrowseTurnAndClose) {
    CatalogueGame g;
    ASSERT_TRUE(g.h.click_text("Admin"));
    g.h.step();
    EXPECT_TRUE(g.w().resource<HudFlags>().admin_open);
    EXPECT_EQ(g.windows(), 1u);
    ASSERT_EQ(g.cards(), (std::vector<MobKind>{MobKind::Skeleton, MobKind::Goblin, MobKind::Orc,
                                               MobKind::Ghoul}));
    EXPECT_EQ(g.cameras_on<AdminThumbCamera>(), std::vector<bool>(4, true));
    // Another frame, so that the rectangles read below come from a layout that includes the new
    // cards.
    g.h.step();
    // Two cards per row.
    const auto rect = [&](MobKind k) {
        return g.w().get<engine::ui::ComputedNode>(*g.card(k))->rect;
    };
    EXPECT_EQ(rect(MobKind::Skeleton).y, rect(MobKind::Goblin).y);
    EXPECT_GT(rect(MobKind::Orc).y, rect(MobKind::Skeleton).y);
    EXPECT_EQ(rect(MobKind::Orc).x, rect(MobKind::Skeleton).x);

    ASSERT_TRUE(g.h.click_node(*g.card(MobKind::Goblin)));
    g.h.step();
    for (const char* text : {"< Back", "Goblin", "Health", "100", "Experience", "50", "Damage",
                             "Loot", "  Gold Coin x1-3", "50%", "  Avg gold per kill", "1.00"})
        EXPECT_TRUE(g.has_text(text)) << text;
    // The expected damage text comes from the shared function, so a change of damage there needs
    // no edit here, unlike the literal figures above.
    EXPECT_TRUE(g.has_text(shared::proto::damage_text(MobKind::Goblin)));
    EXPECT_EQ(g.cards().size(), 0u);
    EXPECT_EQ(g.cameras_on<AdminThumbCamera>(), std::vector<bool>(4, false));
    EXPECT_EQ(g.cameras_on<AdminDetailCamera>(), std::vector<bool>{true});
    ASSERT_TRUE(g.model());
    // Kept by value so that this same entity can be checked for removal after Back.
    const engine::Entity goblin = *g.model();
    EXPECT_EQ(g.w().get<engine::SceneRoot>(goblin)->handle,
              g.w().resource<world::assets::WorldAssets>().goblin_scene);
    // Seven units past the last display model at x 418, so it stands apart from the row.
    EXPECT_EQ(g.w().get<engine::Transform>(goblin)->translation, glm::vec3(425, 0, 392));
    EXPECT_EQ(g.rotation(), 0.0f);

    for (const char* arrow : {"<", "<", "<", ">"})
        ASSERT_TRUE(g.h.click_text(arrow));
    // Each arrow turns the model by an eighth of a circle, 0.7853982: three left less one right
    // leaves two steps, 1.5707964.
    EXPECT_NEAR(g.rotation(), 1.5707964f, 1e-6f);
    const glm::quat q = g.w().get<engine::Transform>(goblin)->rotation;
    // A turn by angle a about the y axis is the quaternion with y = sin(a / 2) and w = cos(a / 2),
    // hence half of 1.5707964 here.
    EXPECT_NEAR(q.y, std::sin(0.7853982f), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(0.7853982f), 1e-6f);
    // Eight more steps make one full circle, which brings the angle to about 7.854.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(g.h.click_text("<"));
    EXPECT_NEAR(g.rotation(), 1.5707964f + 6.2831855f, 1e-5f); // never wrapped

    ASSERT_TRUE(g.h.click_text("< Back"));
    g.h.step();
    EXPECT_FALSE(g.w().alive(goblin));
    EXPECT_FALSE(g.model());
    EXPECT_EQ(g.cards().size(), 4u);
    ASSERT_TRUE(g.h.click_node(*g.card(MobKind::Orc)));
    g.h.step();
    EXPECT_TRUE(g.has_text("Orc"));
    ASSERT_TRUE(g.model());
    EXPECT_EQ(g.w().get<engine::SceneRoot>(*g.model())->handle,
              g.w().resource<world::assets::WorldAssets>().orc_scene);
    // The Goblin was left at about 7.854, so this shows that choosing a card starts the angle
    // afresh.
    EXPECT_EQ(g.rotation(), 0.0f);

    // Closing from the detail view; the next opening starts at the catalogue.
    ASSERT_TRUE(g.h.click_text("Admin"));
    g.h.step();
    EXPECT_EQ(g.windows(), 0u);
    EXPECT_FALSE(g.w().resource<AdminState>().selected);
    EXPECT_FALSE(g.model());
    EXPECT_EQ(g.cameras_on<AdminThumbCamera>(), std::vector<bool>(4, false));
    EXPECT_EQ(g.cameras_on<AdminDetailCamera>(), std::vector<bool>{false});
    g.w().resource_mut<HudFlags>().admin_open = true; // any way of opening it
    g.h.step(2);
    EXPECT_EQ(g.cards().size(), 4u);
    EXPECT_FALSE(g.model());
}

// The window is open when the state changes, so both it and the stage have to go in the frame that
// leaves the game. The counts cover the entire world, so a single leftover camera, model or light
// fails the test.
TEST(MobCatalogue, LeavingTheGameTakesTheStageAlong) {
    CatalogueGame g;
    g.w().resource_mut<HudFlags>().admin_open = true;
    g.h.step(2);
    ASSERT_EQ(g.windows(), 1u);
    g.w().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Intro);
    g.h.step();
    EXPECT_EQ(g.windows(), 0u);
    EXPECT_EQ(g.w().query<const engine::Camera>(engine::With<AdminThumbCamera>{}).count(), 0u);
    EXPECT_EQ(g.w().query<const engine::Camera>(engine::With<AdminDetailCamera>{}).count(), 0u);
    EXPECT_EQ(g.w().query<const world::anim::AnimClips>().count(), 0u);
    EXPECT_EQ(g.w().query<const engine::PointLight>().count(), 0u);
}

} // namespace
} // namespace client::ui::hud::admin
