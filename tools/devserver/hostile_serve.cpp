#include "hostile_serve.hpp"

#include "devserver/character.hpp"
#include "devserver/frame_conn.hpp"
#include "devserver/overload.hpp"
#include "devserver/request_record.hpp"
#include "proto/frame.hpp"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace devserver {
namespace {

using namespace std::chrono_literals;
using client::state::AppState;
using shared::proto::ClientMessage;
using shared::proto::ServerMessage;

void event(std::FILE* events, const std::string& line) {
    std::fprintf(events, "%s\n", line.c_str());
    std::fflush(events);
}

// An IPv4 socket address as /proc/net/tcp prints it: the address word in memory order, the
// port in host order, both in upper-case hex.
std::string proc_net_address(const sockaddr_in& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", a.sin_addr.s_addr, ntohs(a.sin_port));
    return text;
}

// Bytes the server wrote on `fd` that its peer on this machine has not read yet: what is still
// in the server's send queue and in the peer's receive queue. None when it cannot be told.
std::optional<std::size_t> unread_by_peer(int fd) {
    int outq = 0;
    if (ioctl(fd, SIOCOUTQ, &outq) != 0) return std::nullopt;
    sockaddr_in self{}, peer{};
    socklen_t n = sizeof self;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &n) != 0) return std::nullopt;
    n = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0) return std::nullopt;
    // The peer's own socket: its local address is our peer, its remote one is us.
    const std::string local = proc_net_address(peer), remote = proc_net_address(self);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, l, r, state, queues;
        if (!(fields >> slot >> l >> r >> state >> queues) || l != local || r != remote) continue;
        const auto colon = queues.find(':');
        if (colon == std::string::npos) return std::nullopt;
        return static_cast<std::size_t>(outq) + std::stoul(queues.substr(colon + 1), nullptr, 16);
    }
    return std::nullopt;
}

std::vector<shared::proto::CharacterSummary> own_list() {
    return {{std::string(hostile_character), "Warrior", 3}};
}

// What the command lines asked for so far.
struct Commands {
    std::atomic<bool> burst{false};
    std::atomic<bool> ended{false};
};

// Reads `in` line by line on a thread of its own: each line asks for the burst. The thread is
// left to run (a blocked read of a terminal cannot be woken) and shares what it sets.
std::shared_ptr<Commands> read_commands(std::FILE* in) {
    auto cmd = std::make_shared<Commands>();
    std::thread([cmd, in] {
        char line[256];
        while (std::fgets(line, sizeof line, in))
            cmd->burst = true;
        cmd->ended = true;
    }).detach();
    return cmd;
}

} // namespace

std::optional<HostileCase> servable_case(std::string_view name) {
    for (const auto& c : hostile_cases())
        if (c.name == name) return c;
    const auto nothing = [] { return shared::proto::Bytes{}; };
    if (name == "baseline_menus")
        return HostileCase{"baseline_menus", "the character list", AppState::Characters, 0, 1, {},
                           nothing};
    if (name == "baseline_game")
        return HostileCase{"baseline_game", "a small world", AppState::Game, 0, 1, {}, nothing};
    return std::nullopt;
}

int serve_hostile_case(const HostileCase& c, std::uint16_t port, std::FILE* commands,
                       std::FILE* events) {
    auto listener = client::net::listen_tcp("127.0.0.1", port, 4);
    if (!listener) {
        event(events, "cannot listen: " + listener.error());
        return 1;
    }
    event(events, "listening " + std::to_string(client::net::local_port(*listener)));
    const auto cmd = read_commands(commands);

    std::optional<FrameConn> conn;
    while (!conn) {
        if (cmd->ended) return 0;
        if (auto s = client::net::accept_with_timeout(*listener, 200ms))
            conn.emplace(std::move(*s));
    }
    listener->close();
    conn->send(ServerMessage{ServerMessage::ConnectOk{}});
    event(events, "connected");

    const shared::proto::Bytes burst = c.burst();
    bool at_screen = false;
    const auto reached = [&] {
        if (at_screen) return;
        at_screen = true;
        event(events, "screen");
    };
    std::atomic<bool> sent{false};
    std::thread sender;
    bool sent_told = false, drained = false;

    while (!cmd->ended) {
        if (auto m = conn->recv(50ms)) {
            event(events, "request " + describe(*m));
            if (sender.joinable()) continue; // the burst has started: no answers any more
            std::visit(Overload{
                           [&](const ClientMessage::Login&) {
                               if (c.screen == AppState::Login)
                                   reached();
                               else
                                   conn->send(ServerMessage{ServerMessage::LoginOk{own_list()}});
                           },
                           [&](const ClientMessage::ListCharacters&) {
                               conn->send(ServerMessage{ServerMessage::CharacterList{own_list()}});
                               if (c.screen == AppState::Characters) reached();
                           },
                           [&](const ClientMessage::SelectCharacter&) {
                               const CharacterData kit = starting_character();
                               conn->send(ServerMessage{ServerMessage::SelectCharacterOk{}});
                               conn->send(ServerMessage{ServerMessage::PlayerData{
                                   kit.inventory, kit.equipment, stats_of(kit)}});
                               conn->send_raw(legit_world_frame());
                               if (c.screen == AppState::Game) reached();
                           },
                           [](const auto&) {},
                       },
                       m->value);
        } else if (conn->wait_closed(0ms)) {
            event(events, "closed");
            break;
        }
        if (at_screen && cmd->burst && !sender.joinable()) {
            sender = std::thread([&] {
                for (int i = 0; i < c.repeats; ++i) {
                    if (i > 0) std::this_thread::sleep_for(c.interval);
                    if (!conn->send_raw(burst)) break;
                }
                sent = true;
            });
        }
        if (sent && !sent_told) {
            sent_told = true;
            event(events, "sent");
        }
        if (sent && !drained) {
            const auto left = unread_by_peer(conn->stream().native());
            if (left && *left == 0) {
                drained = true;
                event(events, "drained");
            }
        }
    }
    // A sender stuck on a client that stopped reading is woken by shutting the socket.
    if (sender.joinable()) {
        if (!sent) client::net::shutdown_both(conn->stream());
        sender.join();
    }
    return 0;
}

} // namespace devserver
