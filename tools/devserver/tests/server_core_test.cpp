/*
 * Tests the server's rules at two levels. The GameRules tests pass requests straight to
 * handle_request with an AccountStore and a ConnState and compare the returned replies. The Core
 * tests go through ServerCore, where handle and tick put messages in a connection's mailbox and
 * take empties it. Requests build on one another: an account comes first, then a character, then
 * its selection, and only then do world requests such as chat or buying have an effect.
 */
#include "devserver/server_core.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace devserver {
namespace {

using shared::proto::CharacterSummary;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;
using Replies = std::vector<ServerMessage>;

// One connection carries its state through the whole sequence, so the order matters: creating
// "Ann" also logs the connection in, which is why later requests fail for their own reasons and no
// longer with "Not logged in".
TEST(GameRules, RefusalsCarryReasons) {
    AccountStore store;
    ConnState conn;
    const auto reply = [&](ClientMessage m) { return handle_request(store, conn, m); };
    EXPECT_EQ(reply({ClientMessage::Login{"ann"}}),
              Replies{{ServerMessage::LoginFail{"Account not found"}}});
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"Bo", "Warrior"}}),
              Replies{{ServerMessage::CreateCharacterFail{"Not logged in"}}});
    EXPECT_EQ(reply({ClientMessage::CreateAccount{"Ann"}}),
              Replies{{ServerMessage::CreateAccountOk{}}});
    // Account names are compared without regard to case, so "ANN" collides with "Ann". The failed
    // attempt leaves the connection logged in.
    EXPECT_EQ(reply({ClientMessage::CreateAccount{"ANN"}}),
              Replies{{ServerMessage::CreateAccountFail{"Account already exists"}}});
    EXPECT_EQ(reply({ClientMessage::SelectCharacter{"Nobody"}}),
              Replies{{ServerMessage::SelectCharacterFail{"Character not found"}}});
    EXPECT_EQ(reply({ClientMessage::DeleteCharacter{"Nobody"}}),
              Replies{{ServerMessage::DeleteCharacterFail{"Character not found"}}});
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"Bo", "Wizard"}}),
              Replies{{ServerMessage::CreateCharacterFail{"Unknown class"}}});
    // The class is a valid one here, so the name alone causes the refusal.
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{std::string(300, 'x'), "Warrior"}}),
              Replies{{ServerMessage::CreateCharacterFail{"Names are at most 24 bytes"}}});
    EXPECT_EQ(reply({ClientMessage::CreateAccount{"a\nb"}}),
              Replies{{ServerMessage::CreateAccountFail{
                  "That name has characters that cannot be used"}}});
}

TEST(GameRules, CharactersAreListedCreatedDeletedAndSelected) {
    AccountStore store;
    ConnState conn;
    const auto reply = [&](ClientMessage m) { return handle_request(store, conn, m); };
    reply({ClientMessage::CreateAccount{"Ann"}});
    const std::vector<CharacterSummary> one = {{"Bo", "Warrior", 1}};
    // The extra parentheses are needed because the preprocessor would split the macro's argument
    // at the comma between the two replies; braces do not protect it.
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"Bo", "Warrior"}}),
              (Replies{{ServerMessage::CreateCharacterOk{}}, {ServerMessage::CharacterList{one}}}));
    EXPECT_EQ(reply({ClientMessage::CreateCharacter{"bo", "Warrior"}}),
              Replies{{ServerMessage::CreateCharacterFail{"Name already taken"}}});
    EXPECT_EQ(reply({ClientMessage::SelectCharacter{"Bo"}}),
              Replies{{ServerMessage::SelectCharacterOk{}}});
    EXPECT_EQ(conn.character, "Bo");
    EXPECT_EQ(reply({ClientMessage::LeaveWorld{}}), Replies{{ServerMessage::CharacterList{one}}});
    // The characters live in the store and not in the connection, so logging in again brings back
    // the same list.
    reply({ClientMessage::Logout{}});
    EXPECT_EQ(reply({ClientMessage::Login{"ann"}}), Replies{{ServerMessage::LoginOk{one}}});
    EXPECT_EQ(reply({ClientMessage::DeleteCharacter{"Bo"}}),
              (Replies{{ServerMessage::DeleteCharacterOk{}}, {ServerMessage::CharacterList{}}}));
}

TEST(GameRules, CountsAreBounded) {
    AccountStore store;
    ConnState conn;
    // Fills the store directly up to the limit, so that the next CreateAccount is the first one
    // over it.
    for (std::size_t i = 0; i < max_accounts; ++i)
        store.accounts.emplace("a" + std::to_string(i), Account{"a" + std::to_string(i), {}});
    EXPECT_EQ(handle_request(store, conn, {ClientMessage::CreateAccount{"one more"}}),
              Replies{{ServerMessage::CreateAccountFail{"No room for more accounts"}}});
    handle_request(store, conn, {ClientMessage::Login{"a0"}});
    for (std::size_t i = 0; i < max_characters_per_account; ++i)
        handle_request(store, conn,
                       {ClientMessage::CreateCharacter{"c" + std::to_string(i), "Warrior"}});
    // "c9" is an unused name only while max_characters_per_account is 9 or less; with a higher
    // limit the loop above would already have made it, and the refusal could be for a duplicate.
    EXPECT_EQ(handle_request(store, conn, {ClientMessage::CreateCharacter{"c9", "Warrior"}}),
              Replies{{ServerMessage::CreateCharacterFail{"No room for more characters"}}});
}

// A core with named connections and a request record; every call is at the same Unix time.
class Core : public ::testing::Test {
protected:
    using Id = ServerCore::ConnId;

    Id connect() {
        const Id id = core.open();
        // Taking the greeting here empties the mailbox, so the first ask returns only what its own
        // request caused.
        EXPECT_EQ(core.take(id).messages, Replies{{ServerMessage::ConnectOk{}}});
        return id;
    }
    // Returns everything waiting for the connection, not just the answer: a snapshot left by an
    // earlier tick would come first. Take the mailbox after a tick if the replies are to be
    // compared exactly.
    Replies ask(Id id, ClientMessage m) {
        core.handle(id, m, now);
        return core.take(id).messages;
    }
    // A new account `name` with a character of the same name, in the world.
    Id enter(const std::string& name) {
        const Id id = connect();
        ask(id, {ClientMessage::CreateAccount{name}});
        ask(id, {ClientMessage::CreateCharacter{name, "Warrior"}});
        const Replies entered = ask(id, {ClientMessage::SelectCharacter{name}});
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(entered.size(), 3u);
        return id;
    }
    // Gives the first message of type M, or null if there is none. The pointer refers into `r`, so
    // keep the replies in a variable if the result is used after the statement.
    template <class M>
    static const M* find(const Replies& r) {
        for (const auto& m : r)
            if (const auto* p = std::get_if<M>(&m.value)) return p;
        return nullptr;
    }

    // The random suffix keeps test runs on one machine from writing to the same file.
    std::filesystem::path record = std::filesystem::temp_directory_path() /
                                   ("devserver-record-" + std::to_string(std::random_device{}()));
    // Removes the record once the core has closed it (Windows deletes no open file); declared
    // before the core, so it goes after it.
    struct RemovedAtEnd {
        std::filesystem::path file;
        ~RemovedAtEnd() {
            // The error_code form does not throw, which matters in a destructor, where an escaping
            // exception would end the program.
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
    } record_removal{record};
    // Takes the path from `record`, which must therefore stay declared above it.
    ServerCore core{{default_seed, record}};
    double now = 1'000'000.0;
};

TEST_F(Core, EnteringTheWorldSendsOkThenPlayerDataThenTheWorld) {
    const Id id = connect();
    ask(id, {ClientMessage::CreateAccount{"Ann"}});
    ask(id, {ClientMessage::CreateCharacter{"Bo", "Warrior"}});
    const Replies r = ask(id, {ClientMessage::SelectCharacter{"Bo"}});
    // Fatal, because the lines below index the replies.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], ServerMessage{ServerMessage::SelectCharacterOk{}});
    EXPECT_EQ(std::get<ServerMessage::PlayerData>(r[1].value).inventory,
              starting_character().inventory);
    // The world's key is account and character joined by a colon in lower case: "Ann" and "Bo"
    // give "ann:bo".
    EXPECT_TRUE(std::get<ServerMessage::WorldState>(r[2].value).data.characters.contains("ann:bo"));

    // A tick brings the next snapshot; requests before entering change nothing.
    core.tick(0.1f, now);
    // The last ask emptied the mailbox, so this snapshot can only come from the tick.
    EXPECT_NE(find<ServerMessage::WorldState>(core.take(id).messages), nullptr);
    const Id other = connect();
    EXPECT_TRUE(ask(other, {ClientMessage::Chat{"hi"}}).empty());
    core.tick(0.1f, now);
    EXPECT_TRUE(core.take(other).messages.empty()) << "no world before a character enters";
}

TEST_F(Core, ACharacterIsInTheWorldOnceAndKeepsItsDataAfterLeaving) {
    const Id first = enter("Ann");
    const Id second = connect();
    // Two connections may be logged in to one account at once; the limit is on the character, as
    // the next two refusals show.
    ask(second, {ClientMessage::Login{"ann"}});
    EXPECT_EQ(ask(second, {ClientMessage::SelectCharacter{"Ann"}}),
              Replies{{ServerMessage::SelectCharacterFail{"Character already in the world"}}});
    EXPECT_EQ(ask(second, {ClientMessage::DeleteCharacter{"Ann"}}),
              Replies{{ServerMessage::DeleteCharacterFail{"Character is in the world"}}});

    const Replies bought = ask(first, {ClientMessage::BuyItem{vendor_key, "Bread", 1}});
    ASSERT_NE(find<ServerMessage::PlayerData>(bought), nullptr);
    ask(first, {ClientMessage::LeaveWorld{}});
    const Replies back = ask(first, {ClientMessage::SelectCharacter{"Ann"}});
    const auto* data = find<ServerMessage::PlayerData>(back);
    ASSERT_NE(data, nullptr);
    // The 6 includes the one bought before leaving, so the purchase survived the exit and the new
    // selection.
    EXPECT_EQ(data->inventory.count_item("Bread"), 6);

    // A closed connection takes its character out; the data stays with the account.
    core.close(first);
    // This would be refused as above if closing the first connection had left the character in the
    // world. The reply is ignored, and the world itself is asked instead.
    ask(second, {ClientMessage::SelectCharacter{"Ann"}});
    EXPECT_TRUE(core.with_world([](LivingWorld& w) { return w.contains("ann:ann"); }));
    EXPECT_EQ(core.with_world([](LivingWorld& w) {
        return w.data_of("ann:ann")->inventory.count_item("Bread");
    }),
              6);
}

TEST_F(Core, EveryPlayerInTheWorldReadsAChatLine) {
    const Id ann = enter("Ann");
    const Id cy = enter("Cy");
    const Id outside = connect();
    ask(ann, {ClientMessage::Chat{"hello"}});
    // The line reaches the players inside the next snapshot's chat log, so without a tick there
    // would be nothing to find.
    core.tick(0.1f, now);
    for (const Id id : {ann, cy}) {
        // Named because `snap` points into it. Both mailboxes were empty before the tick, so the
        // first snapshot found is the one with the line.
        const Replies mail = core.take(id).messages;
        const auto* snap = find<ServerMessage::WorldState>(mail);
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(snap->data.chat_log, (std::vector<shared::proto::ChatEntry>{
                                           {"Ann", "hello", static_cast<std::int64_t>(now)}}));
    }
    EXPECT_TRUE(core.take(outside).messages.empty());
}

TEST_F(Core, AConnectionThatStopsReadingOverflows) {
    const Id id = enter("Ann");
    // Each tick queues a snapshot that is not taken, ten more than fit. The mailbox then stays at
    // max_mailbox messages and reports the overflow.
    for (std::size_t i = 0; i < max_mailbox + 10; ++i)
        core.tick(0.1f, now);
    const auto mail = core.take(id);
    EXPECT_TRUE(mail.overflowed);
    EXPECT_EQ(mail.messages.size(), max_mailbox);
}

// A line holds the connection number, who is asking, the request and its outcome. Who is asking is
// noted as it stood before the request: CreateAccount still shows "-", and SelectCharacter shows
// "Ann" and not yet "Ann/Bo".
TEST_F(Core, TheRecordHasOneLinePerRequestWithItsOutcome) {
    const Id id = connect();
    ask(id, {ClientMessage::Login{"ann"}});
    ask(id, {ClientMessage::CreateAccount{"Ann"}});
    ask(id, {ClientMessage::CreateCharacter{"Bo", "Warrior"}});
    ask(id, {ClientMessage::SelectCharacter{"Bo"}});
    ask(id, {ClientMessage::EquipItem{2, "MainHand"}});
    ask(id, {ClientMessage::EquipItem{0, "Head"}});
    // The quotes and the newline must be escaped in the record, or this one request would spread
    // over two lines.
    ask(id, {ClientMessage::Chat{"a \"quoted\"\nline"}});
    ask(id, {ClientMessage::BuyItem{vendor_key, "Helmet_Copper_01", 4}});

    // The core is still running and has the file open, so this passes only if the lines are
    // written out as requests are handled, not when the core closes.
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "1 - | Login account=\"ann\" | LoginFail \"Account not found\"\n"
              "1 - | CreateAccount account=\"Ann\" | CreateAccountOk\n"
              "1 Ann | CreateCharacter name=\"Bo\" class=\"Warrior\" | CreateCharacterOk, "
              "CharacterList\n"
              "1 Ann | SelectCharacter name=\"Bo\" | SelectCharacterOk\n"
              "1 Ann/Bo | EquipItem slot=2 equipment_slot=\"MainHand\" | applied\n"
              "1 Ann/Bo | EquipItem slot=0 equipment_slot=\"Head\" | refused: Bread cannot be "
              "equipped\n"
              "1 Ann/Bo | Chat text=\"a \\\"quoted\\\"\\x0aline\" | applied\n"
              "1 Ann/Bo | BuyItem npc_id=\"vendor_1\" item_name=\"Helmet_Copper_01\" amount=4 | "
              "refused: Not enough GoldCoin\n");
}

} // namespace
} // namespace devserver
