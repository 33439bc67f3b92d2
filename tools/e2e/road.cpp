#include "road.hpp"

#include "devserver/character.hpp"
#include "devserver/living_world.hpp"
#include "equipment/equip_slot.hpp"
#include "failure.hpp"
#include "menus.hpp"
#include "screen.hpp"
#include "server_side.hpp"
#include "twin.hpp"
#include "ui/hud/admin.hpp"
#include "ui/hud/chat.hpp"
#include "ui/hud/plates.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using client::state::AppState;
using client::ui::hud::windows::WindowKind;
using shared::equipment::EquipSlot;
using shared::proto::Vec2;

// Who plays, and what they say.
constexpr const char* account = "e2e";
constexpr const char* character = "hero";
constexpr const char* who = "e2e/hero";
constexpr const char* watcher = "watcher";
// The chat bar types no spaces (the space bar is a named key).
// It is longer than the bar's placeholder, so the typed line cannot be taken for it.
constexpr const char* chat_text = "hello-from-the-e2e-run";
constexpr std::uint64_t seed = 7;

// Colours of the screens and the HUD.
const Rgb hud_button = rgb(engine::Color::srgb(0.25f, 0.28f, 0.30f));
const Rgb hud_border = rgb(engine::Color::srgb(0.35f, 0.38f, 0.42f));
const Rgb slot_background = rgb(engine::Color::srgb(0.08f, 0.08f, 0.1f));
const Rgb health_fill = rgb(engine::Color::srgb(0.75f, 0.2f, 0.2f));
const Rgb chat_bar = rgb(engine::Color::srgb(0.15f, 0.15f, 0.18f));

// Where the HUD's parts lie, from the twin in the game.
struct Hud {
    Rect hp_bar, xp_bar, plate_text, buff_text, target_plate, target_text, target_hp, chat_log,
        chat_bar, admin, circle[2];
    Rect inventory, player, vendor;
    Rect cells[devserver::inventory_slots];
    Rect main_hand, head;
    Rect bread_row;
    Rect chat_typed;   // the chat bar's text while it holds the line
    Rect chat_line;    // the chat log's line "hero: ..."
    Rect resume, quit; // the pause menu's "Resume" and "Quit Game"
};

// Everything the run has started and learned.
struct Road {
    Programs programs;
    fs::path artifacts;
    fs::path work;
    std::uint16_t port = 0;
    std::string address;
    std::unique_ptr<Child> server;
    std::unique_ptr<ServerRecord> record;
    std::unique_ptr<Twin> twin;
    std::unique_ptr<Child> game;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Observer> observer;
    Hud hud;
};

// --- ports ---------------------------------------------------------------------------------

// A loopback port that was free a moment ago.
std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        fail("no free loopback port");
    close(fd);
    return ntohs(addr.sin_port);
}

// True once something accepts connections on 127.0.0.1:`port`.
bool accepts(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// --- checks ----------------------------------------------------------------------------------

// An item's icon shows in `area` (its colours, not grey panels or text).
Check icon(const std::string& what, Rect area) {
    return pixels_in(what, area, "icon", colourful, 20);
}
Check no_icon(const std::string& what, Rect area) {
    return no_pixels_in(what, area, "icon", colourful);
}
// A HUD window is open: its border and title bar.
Check window_open(const std::string& what, Rect w) {
    return all_of({colour_at(what + " border", w.at(1, w.h / 2), hud_border, 4),
                   colour_at(what + " title bar", w.at(40, 12), hud_button, 4)});
}
Check window_closed(const std::string& what, Rect w) {
    return none_of({window_open(what, w)});
}
// --- acting ----------------------------------------------------------------------------------

// Waits for the server's record to show `parts` from `from` on.
void recorded(Road& r, std::vector<std::string> parts, std::size_t from) {
    wait_for("the server's record", r.record->has(parts, from));
    log("server record: " + *r.record->find(parts, from));
}

// --- the road ----------------------------------------------------------------------------------

void start(Road& r) {
    r.work = r.artifacts / "run";
    fs::remove_all(r.work);
    fs::create_directories(r.work);
    for (const auto& old : fs::directory_iterator(r.artifacts))
        if (old.path().extension() == ".png") fs::remove(old.path());

    r.port = free_port();
    r.address = "127.0.0.1:" + std::to_string(r.port);
    const fs::path record = r.work / "requests.txt";
    r.server = std::make_unique<Child>(server_command(r.programs, r.port, seed, record), r.work);
    wait_for("the server listening", [&]() -> std::optional<std::string> {
        if (accepts(r.port)) return std::nullopt;
        return "nothing accepts on " + r.address;
    });
    r.record = std::make_unique<ServerRecord>(record);
    log("development server on " + r.address);

    r.twin = std::make_unique<Twin>(r.work);
    r.game = std::make_unique<Child>(game_command(r.programs), r.work);
    const std::string id = game_window(*r.game);
    log("window " + id);
    r.screen = std::make_unique<Screen>(id, r.artifacts);
    r.screen->park();
}

void title(Road& r, const std::string& shot) {
    r.twin->show(AppState::Intro, "");
    const Probes p = menu_probes(*r.twin, {"Join Server", "Settings", "Quit Game"});
    r.screen->wait("title screen", all(p), shot);
    press(*r.screen, *r.twin, "Join Server", p);
}

void join(Road& r, const std::string& shot) {
    r.twin->show(AppState::JoinServer, "");
    const std::string ip = "server ip (e.g. 127.0.0.1)";
    const Probes p = menu_probes(*r.twin, {"Local Server", "Connect", "Back"}, {ip});
    r.screen->wait("join screen", all(p), shot);
    fill(*r.screen, *r.twin, ip, r.address);
    r.screen->key("Return");
}

void login(Road& r, const std::string& shot) {
    r.twin->show(AppState::Login, "Connected.");
    const Probes p = menu_probes(*r.twin, {"Login", "Create Account", "Back"}, {"account name"});
    r.screen->wait("login screen", all(p), shot);
    const std::size_t from = r.record->mark();
    fill(*r.screen, *r.twin, "account name", account);
    press(*r.screen, *r.twin, "Create Account", p);
    recorded(r, {"CreateAccount account=\"e2e\"", "| CreateAccountOk"}, from);
}

void no_characters(Road& r, const std::string& shot) {
    r.twin->show(AppState::Characters, "", std::vector<shared::proto::CharacterSummary>{});
    const Probes p = menu_probes(*r.twin, {"Join Server", "Create New", "Delete Selected", "Back"});
    r.screen->wait("empty character list", all(p), shot);
    press(*r.screen, *r.twin, "Create New", p);
}

void create_character(Road& r, const std::string& shot) {
    r.twin->show(AppState::CreateCharacter, "");
    const Probes p = menu_probes(*r.twin, {"Create", "Back"}, {"character name"});
    r.screen->wait("character creation", all(p), shot);
    const std::size_t from = r.record->mark();
    fill(*r.screen, *r.twin, "character name", character);
    press(*r.screen, *r.twin, "Create", p);
    recorded(r, {"CreateCharacter name=\"hero\" class=\"Warrior\"", "| CreateCharacterOk"}, from);
}

void choose_character(Road& r, const std::string& shot) {
    const std::string row = "hero  [Warrior]  Lv 1";
    r.twin->show(AppState::Characters, "",
                 std::vector<shared::proto::CharacterSummary>{{character, "Warrior", 1}});
    Probes p = menu_probes(*r.twin, {"Join Server", "Create New", "Delete Selected", "Back"});
    const Rect row_rect = r.twin->clickable(row);
    p[row] = colour_at("character row", row_rect.at(4, row_rect.h / 2), button_idle);
    r.screen->wait("character list", all(p), shot);
    r.screen->click(
        row_rect.centre(), "selecting the row",
        r.screen->shows(colour_at("selected row", row_rect.at(4, row_rect.h / 2), button_pressed)));
    p[row] = colour_at("selected row", row_rect.at(4, row_rect.h / 2), button_pressed);
    const std::size_t from = r.record->mark();
    press(*r.screen, *r.twin, "Join Server", p);
    recorded(r, {"SelectCharacter name=\"hero\"", "| SelectCharacterOk"}, from);
}

// The twin enters the game as the server shows it to the hero, every panel open, so that the
// HUD's parts can be placed.
void place_hud(Road& r) {
    devserver::LivingWorld world(seed);
    const devserver::CharacterData kit = devserver::starting_character();
    auto out = world.join({"e2e:hero", account, character, "Warrior"}, kit);
    GameView view;
    view.account = account;
    view.character = character;
    view.data.inventory = kit.inventory;
    view.data.equipment = kit.equipment;
    view.data.stats = devserver::stats_of(kit);
    view.snapshot = world.snapshot_for("e2e:hero");
    view.snapshot.characters.get("e2e:hero")->food_buff_end = 4e9;
    view.snapshot.chat_log = {{character, chat_text, 0}};
    view.flags = {devserver::vendor_key, true, true, false, true, false};
    view.target = {"1", shared::proto::TargetType::Mob};
    r.twin->show_game(view);

    namespace plates = client::ui::hud::plates;
    Hud& h = r.hud;
    h.hp_bar = r.twin->node<plates::PlayerHpBar>();
    h.xp_bar = r.twin->node<plates::PlayerXpBar>();
    h.plate_text = r.twin->node<plates::PlayerPlateText>();
    h.buff_text = r.twin->node<plates::PlayerBuffText>();
    h.target_plate = r.twin->node<plates::TargetPlate>();
    h.target_text = r.twin->node<plates::TargetPlateText>();
    h.target_hp = r.twin->node<plates::TargetHpBar>();
    h.chat_log = r.twin->node<client::ui::hud::chat::ChatLogText>();
    h.chat_bar = r.twin->node<client::ui::hud::chat::ChatBar>();
    h.admin = r.twin->node<client::ui::hud::admin::AdminOpenButton>();
    h.circle[0] = r.twin->circle_button(0);
    h.circle[1] = r.twin->circle_button(1);
    h.inventory = r.twin->window(WindowKind::Inventory);
    h.player = r.twin->window(WindowKind::Player);
    h.vendor = r.twin->window(WindowKind::Vendor);
    for (std::uint64_t i = 0; i < devserver::inventory_slots; ++i)
        h.cells[i] = r.twin->cell(i);
    h.main_hand = r.twin->equip_slot(static_cast<std::uint8_t>(EquipSlot::MainHand));
    h.head = r.twin->equip_slot(static_cast<std::uint8_t>(EquipSlot::Head));
    h.bread_row = r.twin->vendor_row("Bread");
    h.chat_typed = r.twin->chat_input(chat_text);
    h.chat_line = h.chat_log;
    h.chat_line.w = r.twin->text_width(std::string(character) + ": " + chat_text, 13);
    h.resume = r.twin->pause_button("Resume");
    h.quit = r.twin->pause_button("Quit Game");
}

// Where an equipment button shows its item's icon.
Rect icon_area(Rect button) {
    return {button.x + 4, button.y + 8, 24, 24};
}

// In the game: the HUD stands over the terrain.
void in_game(Road& r, const std::string& shot) {
    place_hud(r);
    const Hud& h = r.hud;
    r.screen->wait(
        "the game",
        all_of({
            colour_at("own health bar", h.hp_bar.centre(), health_fill, 4),
            pixels_in("own plate name", h.plate_text, "text", bright, 20),
            colour_at("inventory button", h.circle[0].at(7, 24), hud_button, 4),
            colour_at("player button", h.circle[1].at(7, 24), hud_button, 4),
            colour_at("Admin button", h.admin.at(5, h.admin.h / 2), hud_button, 4),
            // The island's grass inland (a wandering mob may stand on one patch),
            // the sea beyond the beach to the south-west.
            at_least(3,
                     {pixels_in("grass far", {1450, 170, 40, 40}, "grass", grass, 1000),
                      pixels_in("grass far east", {1640, 250, 40, 40}, "grass", grass, 1000),
                      pixels_in("grass east", {1800, 700, 40, 40}, "grass", grass, 1000),
                      pixels_in("grass south-east", {1560, 1000, 40, 40}, "grass", grass, 1000)}),
            pixels_in("sea to the west", {60, 380, 40, 40}, "water", water, 1000),
            pixels_in("sea to the south", {640, 1020, 40, 40}, "water", water, 1000),
        }),
        shot);
    if (!r.game->running()) fail("the game stopped");
}

void open_inventory(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    r.screen->click(h.circle[0].centre(), "opening the inventory",
                    r.screen->shows(window_open("inventory", h.inventory)));
    r.screen->wait(
        "inventory with the starting kit",
        all_of({window_open("inventory", h.inventory), icon("Bread in slot 0", h.cells[0].inset(4)),
                icon("GoldCoin in slot 1", h.cells[1].inset(4)),
                icon("sword in slot 2", h.cells[2].inset(4)),
                no_icon("empty slot 3", h.cells[3].inset(2)),
                colour_at("empty slot 3", h.cells[3].centre(), slot_background, 4)}),
        shot);
}

void open_player(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    r.screen->click(h.circle[1].centre(), "opening the player window",
                    r.screen->shows(window_open("player window", h.player)));
    r.screen->wait("player window with the helmet worn",
                   all_of({window_open("player window", h.player),
                           icon("helmet on the head", icon_area(h.head)),
                           no_icon("empty main hand", h.main_hand.inset(2))}),
                   shot);
}

void buy_bread(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const auto vendor = r.twin->project(devserver::vendor_position);
    if (!vendor) fail("the vendor is off screen");
    r.screen->click(*vendor, "clicking the vendor",
                    r.screen->shows(window_open("vendor window", h.vendor)));
    r.screen->wait("vendor window",
                   all_of({window_open("vendor window", h.vendor),
                           icon("Bread offered", {h.bread_row.x + 6, h.bread_row.y + 7, 30, 30})}));
    const std::size_t from = r.record->mark();
    r.screen->click(
        h.bread_row.centre(), "buying a Bread",
        r.record->has(
            {who, "BuyItem npc_id=\"vendor_1\" item_name=\"Bread\" amount=1", "| applied"}, from));
    recorded(r, {who, "BuyItem", "| applied"}, from);
    r.screen->wait("after buying", window_open("vendor window", h.vendor), shot);
}

void equip_sword(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    // Taken up at the slot's lower right corner, the sword's picture follows the pointer over
    // the empty slot below right, where it shows on a bare background.
    const Rect sword = h.cells[2];
    const Point grip = sword.at(sword.w - 4, sword.h - 4);
    const Rect under = {static_cast<float>(grip.x + 8), static_cast<float>(grip.y + 8), 28, 28};
    r.screen->click(grip, "taking up the sword", r.screen->shows(icon("the held sword", under)));
    const std::size_t from = r.record->mark();
    r.screen->click(
        h.main_hand.centre(), "putting it in the main hand",
        r.record->has({who, "EquipItem slot=2 equipment_slot=\"MainHand\"", "| applied"}, from));
    recorded(r, {who, "EquipItem", "| applied"}, from);
    r.screen->wait("the sword in the main hand",
                   all_of({icon("sword in the main hand", icon_area(h.main_hand)),
                           no_icon("empty slot 2", h.cells[2].inset(2))}),
                   shot);
}

void unequip_sword(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const std::size_t from = r.record->mark();
    r.screen->click(h.main_hand.centre(), "right-clicking the main hand",
                    r.record->has({who, "UnequipItem slot=\"MainHand\"", "| applied"}, from), 3);
    recorded(r, {who, "UnequipItem", "| applied"}, from);
    r.screen->wait("the sword back in the inventory",
                   all_of({no_icon("empty main hand", h.main_hand.inset(2)),
                           icon("sword in slot 2", h.cells[2].inset(4))}),
                   shot);
}

// The hero's requests in the record from `from` up to the first line holding every one of
// `fence`; fails when the fence never comes.
std::vector<std::string> until_fence(Road& r, const std::vector<std::string>& fence,
                                     std::size_t from) {
    recorded(r, fence, from);
    std::vector<std::string> mine;
    for (std::string& line : r.record->before(fence, from))
        if (line.find(who) != std::string::npos) mine.push_back(std::move(line));
    return mine;
}

// The intersection of two rectangles, when it is at least 6 pixels each way.
std::optional<Rect> overlap(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 - x0 < 6 || y1 - y0 < 6) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The mob catalogue opens over the player window, its cards over the equipment slots. With a
// Bread held, a left and a right press on a card open the card's detail and nothing more: no
// slot beneath takes the Bread or gives up its item.
void catalogue(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const Rect admin = r.twin->admin_window();
    const Rect card = r.twin->mob_card(shared::proto::MobKind::Skeleton);
    const Rect goblin = r.twin->mob_card(shared::proto::MobKind::Goblin);
    const Rect back = r.twin->admin_back();
    r.twin->close_admin();
    // Where the card covers an equipment slot of the player window.
    std::optional<Point> over;
    std::string hidden;
    Rect hidden_slot;
    for (std::uint8_t s = 0; s < 12 && !over; ++s) {
        const Rect slot = r.twin->equip_slot(s);
        if (const auto both = overlap(card.inset(4), slot.inset(4))) {
            over = both->centre();
            hidden = std::string(shared::equipment::equip_slot_key(EquipSlot(s)));
            hidden_slot = slot;
        }
    }
    if (!over) fail("the Skeleton card covers no equipment slot");
    log("the Skeleton card covers the " + hidden + " slot");
    // The cards' own background beside their pictures; the detail view puts "< Back" where the
    // Skeleton card was and takes the Goblin card away.
    const Check goblin_card = colour_at("Goblin card", goblin.at(3, goblin.h / 2), hud_button, 4);
    const Check cards_shown =
        all_of({colour_at("catalogue title bar", admin.at(40, 12), hud_button, 4),
                colour_at("Skeleton card", card.at(3, card.h / 2), hud_button, 4), goblin_card});
    const Check detail_shown = all_of(
        {colour_at("\"< Back\"", back.at(4, back.h / 2), hud_button, 4), none_of({goblin_card})});

    r.screen->click(h.admin.centre(), "opening the catalogue", r.screen->shows(cards_shown));
    r.screen->wait("the catalogue over the player window",
                   all_of({cards_shown, none_of({detail_shown})}));

    const Rect bread = h.cells[0];
    const Point grip = bread.at(bread.w - 4, bread.h - 4);
    const Rect under = {static_cast<float>(grip.x + 8), static_cast<float>(grip.y + 8), 28, 28};
    r.screen->click(grip, "taking up a Bread", r.screen->shows(icon("the held Bread", under)));

    const std::size_t from = r.record->mark();
    // Both buttons down on the card: the right press comes first, the left one opens the detail.
    r.screen->move(*over);
    r.screen->press(3);
    r.screen->press(1);
    r.screen->wait("the Skeleton's detail", detail_shown, shot + "-detail");
    r.screen->release(1);
    r.screen->release(3);
    r.screen->park();

    // Putting the Bread back is the hero's next request: nothing went before it.
    r.screen->click(bread.centre(), "putting the Bread back",
                    r.record->has({who, "InventoryMove from_slot=0 to_slot=0"}, from));
    const auto before = until_fence(r, {who, "InventoryMove from_slot=0 to_slot=0"}, from);
    if (!before.empty())
        fail("the presses on the card reached the " + hidden + " slot: " + before.front());

    const Check uncovered =
        colour_at("the " + hidden + " slot", hidden_slot.at(5, 5), slot_background, 4);
    r.screen->click(h.admin.centre(), "closing the catalogue", r.screen->shows(uncovered));
    r.screen->wait("the player window uncovered", all_of({uncovered, none_of({cards_shown})}),
                   shot);
}

void eat_bread(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const std::size_t from = r.record->mark();
    r.screen->click(h.cells[0].centre(), "right-clicking the Bread",
                    r.record->has({who, "UseItem slot=0", "| applied"}, from), 3);
    recorded(r, {who, "UseItem slot=0", "| applied"}, from);
    // Escape closes the vendor, then the inventory, then the player window: the plate is clear.
    const std::pair<const char*, Rect> windows[] = {
        {"vendor window", h.vendor}, {"inventory", h.inventory}, {"player window", h.player}};
    for (const auto& [name, rect] : windows) {
        r.screen->key("Escape");
        r.screen->wait(std::string("closing the ") + name, window_closed(name, rect));
    }
    const Rect under_bars = {h.buff_text.x, h.xp_bar.y + h.xp_bar.h, 200,
                             h.buff_text.y + h.buff_text.h - h.xp_bar.y - h.xp_bar.h + 2};
    r.screen->wait("the food buff on the own plate",
                   pixels_in("buff countdown", under_bars, "green text", green_text, 15), shot);
}

void chat(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    r.observer = std::make_unique<Observer>(r.address, watcher);
    const Check bar_open = all_of(
        {colour_at("chat bar", h.chat_bar.at(h.chat_bar.w - 8, 8), chat_bar, 4),
         colour_at("chat bar", h.chat_bar.at(h.chat_bar.w - 40, h.chat_bar.h - 8), chat_bar, 4)});
    r.screen->key("Return");
    r.screen->wait("the chat bar open", bar_open);
    r.screen->type(chat_text);
    const auto dim_text = [](glm::u8vec4 p) { return std::min({p.r, p.g, p.b}) > 80; };
    r.screen->wait("the line typed", text_ends("chat bar text", h.chat_typed,
                                               h.chat_bar.x + h.chat_bar.w - 8, dim_text));
    const std::size_t from = r.record->mark();
    r.screen->key("Return");
    recorded(r, {who, "Chat text=\"hello-from-the-e2e-run\"", "| applied"}, from);
    wait_for("the observer reading the line", [&]() -> std::optional<std::string> {
        for (const auto& line : r.observer->world().chat_log)
            if (line.sender == character && line.text == chat_text) return std::nullopt;
        return "the observer's snapshots hold no line from hero";
    });
    // An empty Enter closes the bar.
    r.screen->key("Return");
    r.screen->wait("the line in the chat log",
                   all_of({none_of({bar_open}),
                           text_ends("chat log line", h.chat_line, h.chat_log.x + h.chat_log.w)}),
                   shot);
}

void target_mob(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    // The vendor, clicked before, is the target: Escape clears it and hides the plate, so the
    // plate that shows next is the mob's.
    const Check plate_shown = colour_at("target health bar", h.target_hp.centre(), health_fill, 4);
    std::size_t cleared = r.record->mark();
    r.screen->key("Escape");
    recorded(r, {who, "SetTarget target_type=None target_id=\"\"", "| applied"}, cleared);
    r.screen->wait("the target plate hidden", none_of({plate_shown}));

    const auto me = devserver::start_position;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string miss = "no mob to click";
    std::string name;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) fail("targeting a mob: " + miss);
        // A mob standing still, on screen, away from the HUD and from every other entity.
        const auto world = r.observer->world();
        std::vector<Point> others = {*r.twin->project(me)};
        for (const auto& [key, npc] : world.npcs)
            if (auto p = r.twin->project(npc.position)) others.push_back(*p);
        std::optional<std::pair<std::uint32_t, Point>> pick;
        for (const auto& [id, mob] : world.mobs) {
            const auto p = r.twin->project(mob.position);
            if (!p || !r.observer->resting(id, 5)) continue;
            const bool clear =
                p->x > 500 && p->x < screen_w - 200 && p->y > 150 && p->y < screen_h - 150;
            bool alone = true;
            for (const auto& [other, m] : world.mobs) {
                const auto q = r.twin->project(m.position);
                if (other != id && q && std::hypot(q->x - p->x, q->y - p->y) < 80) alone = false;
            }
            for (const Point& q : others)
                if (std::hypot(q.x - p->x, q.y - p->y) < 80) alone = false;
            if (clear && alone) {
                pick = {id, *p};
                name = mob.name;
                break;
            }
        }
        if (!pick) {
            miss = "no mob at rest in the clear";
            std::this_thread::sleep_for(100ms); // the next snapshots
            continue;
        }
        const std::size_t from = r.record->mark();
        const std::string id = std::to_string(pick->first);
        r.screen->move(pick->second);
        r.screen->press();
        // The click reaches the server as a target, or shows that it missed.
        const auto until = std::chrono::steady_clock::now() + 10s;
        std::optional<std::string> line;
        while (!line && std::chrono::steady_clock::now() < until) {
            line = r.record->find({who, "SetTarget"}, from);
            if (!line) std::this_thread::sleep_for(50ms);
        }
        r.screen->release();
        r.screen->park();
        if (line &&
            line->find("target_type=Mob target_id=\"" + id + "\" | applied") != std::string::npos) {
            log("server record: " + *line);
            break;
        }
        miss = line ? "the click chose " + *line : "the click on mob " + id + " reached nothing";
        log("targeting a mob: " + miss + "; again");
    }
    Rect named = h.target_text;
    named.w = r.twin->text_width(name, 15);
    r.screen->wait("the target plate",
                   all_of({plate_shown, text_ends("target name \"" + name + "\"", named,
                                                  h.target_plate.x + h.target_plate.w - 8)}),
                   shot);
}

// The watcher's key in the world.
std::string watcher_key() {
    return std::string(watcher) + ":" + watcher;
}

// Walks the watcher to the ground point `to`, slowing as it nears, and waits until it stands.
void walk_watcher(Road& r, Vec2 to) {
    using shared::proto::ClientMessage;
    std::optional<Vec2> sent;
    wait_for("the watcher walking to its spot", [&]() -> std::optional<std::string> {
        const auto w = r.observer->world();
        const auto* c = w.characters.get(watcher_key());
        if (!c) return "the observer does not see itself";
        const float dx = to.x - c->position.x, dy = to.y - c->position.y;
        const float d = std::hypot(dx, dy);
        // Full speed from two units off, a quarter of a unit a second at the end.
        const float k = d < 0.1f ? 0.0f : std::max(0.0625f, std::min(1.0f, 0.5f * d)) / d;
        const Vec2 v{dx * k, dy * k};
        // A moving watcher never goes slower than 0.0625, so stopping is always a change.
        if (!sent || std::hypot(v.x - sent->x, v.y - sent->y) > 0.05f) {
            r.observer->send({ClientMessage::Move{v}});
            sent = v;
        }
        if (k > 0) return "the watcher is " + std::to_string(d) + " units off";
        return std::nullopt;
    });
    wait_for("the watcher standing", [&]() -> std::optional<std::string> {
        if (r.observer->still(watcher_key(), 3)) return std::nullopt;
        return "the watcher still moves";
    });
}

// The ground point near the start that the game camera shows nearest to `p`.
Vec2 ground_under(Road& r, Point p) {
    const Vec2 start = devserver::start_position;
    Vec2 best = start;
    float best_d = 1e9f;
    for (float dx = -4; dx <= 4; dx += 0.05f)
        for (float dy = -4; dy <= 4; dy += 0.05f) {
            const Vec2 g{start.x + dx, start.y + dy};
            if (const auto q = r.twin->project(g)) {
                const float d = std::hypot(float(q->x - p.x), float(q->y - p.y));
                if (d < best_d) best_d = d, best = g;
            }
        }
    return best;
}

// The pause menu's buttons (their own colour, left of the label).
Check pause_menu_shown(const Rect& resume, const Rect& quit) {
    return all_of({colour_at("\"Resume\"", resume.at(4, resume.h / 2), hud_button, 4),
                   colour_at("\"Quit Game\"", quit.at(4, quit.h / 2), hud_button, 4)});
}

// A short click at `p`, as a player taps the world. The pointer stays there: the game reads it
// once a frame, so it must not move on before the press has been seen.
void tap(Road& r, Point p) {
    r.screen->move(p);
    r.screen->press();
    r.screen->release();
}

// Where the watcher stands on screen, under "Resume" of the pause menu.
Point watcher_on_screen(Road& r) {
    const auto w = r.observer->world();
    const auto* c = w.characters.get(watcher_key());
    if (!c) fail("the observer does not see itself");
    const auto p = r.twin->project(c->position);
    if (!p) fail("the watcher is off screen");
    return *p;
}

// Without the menu, taps on the vendor and on the watcher, who stands where "Resume" will be,
// target them: the same taps through the menu would reach them. Then the menu opens.
void pause_menu(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const Check menu = pause_menu_shown(h.resume, h.quit);
    const auto vendor = r.twin->project(devserver::vendor_position);
    if (!vendor) fail("the vendor is off screen");
    walk_watcher(r, ground_under(r, h.resume.centre()));
    const Point watcher_at = watcher_on_screen(r);
    const Rect inner = h.resume.inset(8);
    if (watcher_at.x < inner.x || watcher_at.x > inner.x + inner.w || watcher_at.y < inner.y ||
        watcher_at.y > inner.y + inner.h)
        fail("the watcher stands beside \"Resume\"");

    std::size_t from = r.record->mark();
    tap(r, *vendor);
    recorded(r, {who, "SetTarget target_type=Npc target_id=\"vendor_1\"", "| applied"}, from);
    r.screen->wait("the vendor window", window_open("vendor window", h.vendor));
    r.screen->key("Escape");
    r.screen->wait("closing the vendor window", window_closed("vendor window", h.vendor));
    from = r.record->mark();
    tap(r, watcher_at);
    recorded(r,
             {who, "SetTarget target_type=Player target_id=\"" + watcher_key() + "\"", "| applied"},
             from);
    // Escape clears the target, then opens the menu.
    from = r.record->mark();
    r.screen->key("Escape");
    recorded(r, {who, "SetTarget target_type=None", "| applied"}, from);
    r.screen->key("Escape");
    r.screen->wait("the pause menu", menu, shot);
}

// Through the menu, a tap on the darkened vendor and a press on "Resume" over the watcher
// target nothing: the hero's next target is the own character, tapped once the menu has gone.
void resume(Road& r, const std::string& shot) {
    const Hud& h = r.hud;
    const Check menu = pause_menu_shown(h.resume, h.quit);
    const auto vendor = r.twin->project(devserver::vendor_position);
    const auto hero = r.twin->project(devserver::start_position);
    if (!vendor || !hero) fail("the vendor or the hero is off screen");
    const Point watcher_at = watcher_on_screen(r);

    const std::size_t from = r.record->mark();
    // The tap, then Escape closes the menu: the tap was seen with the menu up.
    tap(r, *vendor);
    r.screen->key("Escape");
    // Had the tap reached the vendor, Escape would close its window and leave the menu.
    const Effect closed = r.screen->shows(none_of({menu}));
    wait_for("the menu closed by Escape", [&]() -> std::optional<std::string> {
        if (const auto line = r.record->find({who, "SetTarget"}, from))
            fail("a tap on the pause menu reached the world: " + *line);
        return closed();
    });
    r.screen->key("Escape");
    r.screen->wait("the menu again", menu);
    r.screen->click(watcher_at, "pressing \"Resume\" over the watcher",
                    r.screen->shows(none_of({menu})));

    const std::string me = "SetTarget target_type=Player target_id=\"e2e:hero\"";
    tap(r, *hero);
    for (const std::string& line : until_fence(r, {who, me}, from))
        if (line.find("SetTarget") != std::string::npos)
            fail("a press on the pause menu reached the world: " + line);
    r.screen->park();

    const auto w = r.observer->world();
    const auto* own = w.characters.get("e2e:hero");
    if (!own) fail("the observer does not see the hero");
    const std::string name = std::string(character) + " [" + std::to_string(own->level) + "]";
    Rect named = h.target_text;
    named.w = r.twin->text_width(name, 15);
    r.screen->wait("the own character targeted",
                   all_of({colour_at("target health bar", h.target_hp.centre(), health_fill, 4),
                           text_ends("target name \"" + name + "\"", named,
                                     h.target_plate.x + h.target_plate.w - 8)}),
                   shot);
}

using Step = void (*)(Road&, const std::string&);
struct NamedStep {
    const char* shot;
    Step run;
};

constexpr NamedStep road[] = {
    {"01-title", title},
    {"02-join", join},
    {"03-login", login},
    {"04-characters", no_characters},
    {"05-create", create_character},
    {"06-characters-list", choose_character},
    {"07-game", in_game},
    {"08-inventory", open_inventory},
    {"09-player", open_player},
    {"10-vendor", buy_bread},
    {"11-equip", equip_sword},
    {"12-unequip", unequip_sword},
    {"13-catalogue", catalogue},
    {"14-bread", eat_bread},
    {"15-chat", chat},
    {"16-target", target_mob},
    {"17-pause-menu", pause_menu},
    {"18-resume", resume},
};

} // namespace

void play(const Programs& programs, const fs::path& artifacts) {
    Road r;
    r.programs = programs;
    r.artifacts = artifacts;
    start(r);
    for (const NamedStep& step : road) {
        log("step " + std::string(step.shot));
        try {
            step.run(r, step.shot);
        } catch (const Failure& f) {
            // A window that went away leaves the last picture's miss: say what the game did.
            fail(f.what + " (the game: " + r.game->state() + ")");
        }
        if (!r.game->running())
            fail(std::string(step.shot) + ": the game stopped (" + r.game->state() + ")");
    }
}

} // namespace e2e
