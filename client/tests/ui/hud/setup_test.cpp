/*
 * Checks that entering the game builds the HUD tree and that its buttons, hotkeys and the pick of
 * a vendor change HudFlags as intended. Each test starts from the fixture's running app, feeds it
 * input through tap, click, point or a written resource, and compares the flags, the current
 * target and the messages sent. The flags are the shared state between input and windows, so most
 * tests read them instead of the windows. The last tests cover what survives leaving and
 * re-entering the game, and the order of systems within one frame.
 */
#include "ui/hud/setup.hpp"

#include "engine/ui/components.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/blocks_clicks.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/chat_log.hpp"
#include "ui/hud/held_item.hpp"
#include "ui/hud/hud_fixture.hpp"
#include "ui/hud/hud_flags.hpp"
#include "ui/hud/plates.hpp"
#include "ui/hud/slots.hpp"
#include "ui/hud/ui_hovered.hpp"

#include <gtest/gtest.h>

namespace client::ui::hud {
namespace {

using namespace admin;
using namespace chat;
using namespace plates;
using namespace setup;
using slots::TooltipBox;
using slots::TooltipRoot;

using engine::KeyCode;
using engine::ui::Interaction;
using engine::ui::Node;
using engine::ui::Val;
using shared::proto::ClientMessage;
using shared::proto::TargetType;

// The accessors fetch the resource anew on each call, so a test reads the state after the latest
// update.
class HudSetup : public testing::HudFixture {
protected:
    const HudFlags& flags() { return w().resource<HudFlags>(); }
    HudFlags& flags_mut() { return w().resource_mut<HudFlags>(); }

    // Picks the NPC "vendor" standing at (x, z) this frame.
    void pick_vendor(float x, float z) {
        // The result is set for exactly one update and then emptied, so a later update in the same
        // test does not open the vendor from an old pick.
        w().resource_mut<world::input::PickResult>() = {
            world::entities::EntityId{world::entities::EntityId::Npc{"vendor"}}, {x, z}, false};
        app.update();
        w().resource_mut<world::input::PickResult>() = {};
    }
};

// Looks at the tree before any snapshot or input has filled it, so the values checked are the ones
// the nodes are spawned with.
TEST_F(HudSetup, BuildsOneOfEachNodeOfTheTree) {
    EXPECT_EQ(count<HudRoot>(), 1u);
    ASSERT_TRUE(w().has<world::GameEntity>(*find<HudRoot>()));
    // Fourteen marker types with one node each.
    EXPECT_EQ(count<PlayerPlateText>() + count<PlayerHpBar>() + count<PlayerXpBar>() +
                  count<PlayerBuffText>() + count<TargetPlate>() + count<TargetPlateText>() +
                  count<TargetHpBar>() + count<FpsText>() + count<ChatLogText>() +
                  count<ChatBar>() + count<ChatInputText>() + count<AdminOpenButton>() +
                  count<TooltipRoot>() + count<TooltipBox>(),
              14u);
    EXPECT_EQ(count<CircleButton>(), 2u);
    // Own plate, target plate, chat log, chat bar, two circle buttons, "Admin".
    EXPECT_EQ(count<BlocksClicks>(), 7u);
    // A node that blocks clicks needs Interaction as well, since that is the component in which
    // hovering and pressing are recorded.
    for (auto [e] : w().query<engine::Entity>(engine::With<BlocksClicks>{}))
        EXPECT_TRUE(w().has<Interaction>(e));

    // The marker sits on the text, so the plate with the position and size is its parent.
    const Node& own = *w().get<Node>(*w().parent(*find<PlayerPlateText>()));
    EXPECT_EQ(own.left, Val::px(12));
    EXPECT_EQ(own.width, Val::px(220));
    EXPECT_EQ(own.height, Val::px(70));
    EXPECT_EQ(w().get<Node>(*find<PlayerXpBar>())->width, Val::percent(0));
    EXPECT_EQ(w().get<Node>(*find<TargetPlate>())->display, engine::ui::Display::None);
    EXPECT_EQ(w().get<Node>(*find<TooltipRoot>())->display, engine::ui::Display::None);
    // The tooltip is drawn near the cursor. If it took part in picking it could cover the node
    // that caused it, end the hover and so hide itself again.
    EXPECT_TRUE(w().has<engine::ui::IgnorePicking>(*find<TooltipRoot>()));
    EXPECT_EQ(w().get<engine::ui::GlobalZIndex>(*find<TooltipRoot>())->value, 50);

    const auto& field = *w().get<widgets::TextField>(*find<ChatBar>());
    EXPECT_EQ(field.placeholder, "Say something...");
    EXPECT_EQ(field.max_len, 120u);
    EXPECT_FALSE(field.address_only);
    // The text node starts with the placeholder, because the field is still empty.
    EXPECT_EQ(w().get<engine::ui::Text>(*find<ChatInputText>())->text, "Say something...");

    // The icon is a child of the button. The button's value ties picture and action together: 0 is
    // the backpack and, as the next test shows, toggles the inventory.
    std::vector<std::pair<std::uint8_t, std::string>> icons;
    for (auto [b, e] : w().query<const CircleButton, engine::Entity>())
        icons.emplace_back(b.value, w().get<IconPath>(w().children(e)[0])->path);
    EXPECT_EQ(icons, (std::vector<std::pair<std::uint8_t, std::string>>{
                         {0, "textures/gui/BackPack.png"}, {1, "textures/gui/Chest.png"}}));
}

// The toggle happens on the change to Pressed and not for as long as it lasts; otherwise a button
// held for three frames would open, close and open the window.
TEST_F(HudSetup, CircleButtonTogglesOncePerPress) {
    std::optional<engine::Entity> inventory;
    for (auto [b, e] : w().query<const CircleButton, engine::Entity>())
        if (b.value == 0) inventory = e;
    point(*inventory, Interaction::Pressed);
    EXPECT_TRUE(flags().inventory_open);
    app.update(); // still held
    app.update();
    EXPECT_TRUE(flags().inventory_open);
    // The pointer state has to leave Pressed before another press counts.
    point(*inventory, Interaction::Hovered);
    click(*inventory);
    EXPECT_FALSE(flags().inventory_open);
    EXPECT_FALSE(flags().player_open);
}

// While a text field has the keyboard, letters belong to the text. Escape is ignored here as well,
// so it neither closes the inventory nor pauses.
TEST_F(HudSetup, HotkeysToggleWindowsUnlessTheKeyboardIsCaptured) {
    tap(KeyCode::I);
    tap(KeyCode::E);
    EXPECT_TRUE(flags().inventory_open);
    EXPECT_TRUE(flags().player_open);
    w().resource_mut<world::input::KeyboardCaptured>().value = true;
    tap(KeyCode::I);
    tap(KeyCode::Escape);
    EXPECT_TRUE(flags().inventory_open);
    EXPECT_FALSE(flags().paused);
}

// The flags are given by position. Six presses follow: the vendor goes first, then the open
// windows one by one, and once nothing is left a press pauses the game and the next one resumes
// it.
TEST_F(HudSetup, EscapeClosesOneThingAtATimeInOrder) {
    flags_mut() = HudFlags{"vendor", true, true, false, false, true};
    const HudFlags steps[] = {
        {std::nullopt, true, true, false, false, true},
        {std::nullopt, false, true, false, false, true},
        {std::nullopt, false, false, false, false, true},
        {std::nullopt, false, false, false, false, false},
        {std::nullopt, false, false, true, false, false},
        {std::nullopt, false, false, false, false, false},
    };
    // The whole struct is compared after each press, so a press that closes two things at once
    // fails too.
    for (const HudFlags& expected : steps) {
        tap(KeyCode::Escape);
        EXPECT_EQ(flags(), expected);
    }
}

TEST_F(HudSetup, EscapeWhilePausedClosesAWindowFirst) {
    flags_mut().paused = true;
    flags_mut().inventory_open = true;
    tap(KeyCode::Escape);
    EXPECT_FALSE(flags().inventory_open);
    EXPECT_TRUE(flags().paused);
}

// Clearing the target uses up the press, so the game is not paused by it. The server is told once;
// the two later presses change only the pause flag and send nothing.
TEST_F(HudSetup, EscapeClearsTheTargetAndSaysSoOnce) {
    connect();
    w().resource_mut<state::CurrentTarget>() = {"7", TargetType::Mob};
    tap(KeyCode::Escape);
    EXPECT_EQ(w().resource<state::CurrentTarget>().kind, TargetType::None);
    EXPECT_EQ(w().resource<state::CurrentTarget>().id, "");
    EXPECT_FALSE(flags().paused);
    EXPECT_EQ(sent(),
              (std::vector<ClientMessage>{{ClientMessage::SetTarget{TargetType::None, ""}}}));
    tap(KeyCode::Escape);
    EXPECT_TRUE(flags().paused);
    tap(KeyCode::Escape);
    EXPECT_FALSE(flags().paused);
    // The earlier call to sent() took the SetTarget message out, so this one covers just the two
    // presses since then.
    EXPECT_TRUE(sent().empty());
}

// The local target is cleared even when there is nobody to send the message to.
TEST_F(HudSetup, EscapeClearsTheTargetWithoutAConnection) {
    w().resource_mut<state::CurrentTarget>() = {"ann:bob", TargetType::Player};
    tap(KeyCode::Escape);
    EXPECT_EQ(w().resource<state::CurrentTarget>().kind, TargetType::None);
}

// The limit is inclusive and measured on the ground plane from the own character: from z = 100 a
// vendor at 110.0 opens and one at 110.01 does not.
TEST_F(HudSetup, PickedVendorOpensWithinTenUnits) {
    spawn_own(100.0f, 100.0f);
    pick_vendor(100.0f, 110.01f); // 10.01 away
    EXPECT_FALSE(flags().vendor);
    pick_vendor(100.0f, 110.0f); // 10.0 away
    EXPECT_EQ(flags().vendor, "vendor");
}

// There is nothing to measure the distance from without the own character. Another player standing
// right at the picked point does not take its place.
TEST_F(HudSetup, PickedVendorNeedsTheOwnCharacter) {
    pick_vendor(0.0f, 0.0f);
    EXPECT_FALSE(flags().vendor);
    w().spawn(world::entities::EntityId{world::entities::EntityId::Player{"bob:bob"}},
              world::entities::RenderTarget{});
    pick_vendor(0.0f, 0.0f);
    EXPECT_FALSE(flags().vendor);
}

// Every piece of HUD state is set to something other than its default before leaving, so a reset
// that is left out shows up. FpsMode is the exception and keeps its value across the visit to the
// settings.
TEST_F(HudSetup, ReenteringTheGameStartsAFreshHud) {
    spawn_own(0, 0);
    flags_mut() = HudFlags{"vendor", true, true, true, true, true};
    w().resource_mut<FpsMode>().value = 2;
    w().resource_mut<HeldItem>().source = HeldSource{HeldSource::Inventory{3}};
    w().resource_mut<ChatLog>().entries.push_back({"a", "hi", 0});
    w().resource_mut<state::CurrentTarget>() = {"7", TargetType::Mob};
    w().resource_mut<world::input::KeyboardCaptured>().value = true;
    // The focus names an entity of the old tree, which is despawned on leaving, so it must not
    // survive into the new one.
    w().resource_mut<widgets::TextFocus>().entity = *find<ChatBar>();
    w().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Settings);
    app.update();
    EXPECT_EQ(count<HudRoot>(), 0u);
    w().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
    app.update();

    EXPECT_EQ(count<HudRoot>(), 1u);
    EXPECT_EQ(flags(), HudFlags{});
    EXPECT_EQ(w().resource<HeldItem>(), HeldItem{});
    EXPECT_TRUE(w().resource<ChatLog>().entries.empty());
    EXPECT_EQ(w().resource<state::CurrentTarget>().kind, TargetType::None);
    EXPECT_FALSE(w().resource<world::input::KeyboardCaptured>().value);
    EXPECT_FALSE(w().resource<widgets::TextFocus>().entity);
    EXPECT_EQ(w().resource<FpsMode>().value, 2);
}

// The count lives outside the HUD tree and outlasts it. The few slow frames here stay far below
// the two seconds that close a window, so the old rate remains; a fresh count would show "10 fps".
TEST_F(HudSetup, FpsOverlayShowsItsLastRateAtOnceAfterReentry) {
    app.set_time_step(1.0 / 60.0);
    w().resource_mut<FpsMode>().value = 1;
    app.update();
    const auto overlay = [&] { return w().get<engine::ui::Text>(*find<FpsText>())->text; };
    const std::string before = overlay();
    ASSERT_FALSE(before.empty());
    // A new count would show this frame rate instead of the one last computed.
    app.set_time_step(1.0 / 10.0);
    w().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Settings);
    app.update();
    w().resource_mut<engine::NextState<state::AppState>>().set(state::AppState::Game);
    app.update();
    EXPECT_EQ(overlay(), before);
}

// Stands in for the world's picking: picks the NPC "vendor" beside the own character.
void fake_pick(engine::World& world) {
    world.resource_mut<world::input::PickResult>() = {
        world::entities::EntityId{world::entities::EntityId::Npc{"vendor"}}, {1.0f, 1.0f}, false};
}

TEST_F(HudSetup, HotkeysRunAfterThisFramesPick) {
    // The label is the name by which the hotkeys are ordered after picking. Without that order the
    // vendor could open one frame late, since the test runs a single update.
    app.add_systems(engine::Update, fake_pick).label("pick_system");
    spawn_own(0.0f, 0.0f);
    app.update();
    EXPECT_EQ(flags().vendor, "vendor") << "the pick of this frame opens the vendor at once";
}

} // namespace
} // namespace client::ui::hud
