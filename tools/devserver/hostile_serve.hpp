#pragma once
// Serves one hostile case to the real game: a loopback server that brings the client to the
// case's screen as a real server would, then sends the case's burst when told to.
//
// The conversation: the connection gets ConnectOk, a Login gets a LoginOk listing the own character
// "hero" (for the login screen's case the burst is the answer instead), ListCharacters gets that
// list, SelectCharacter gets SelectCharacterOk, the starting kit's PlayerData and a small world.
// Once the burst has started, requests are only reported: an answer could undo what the burst did.
//
// Progress goes to `events`, one line each, flushed:
//   listening <port> | connected | request <request as the server record shows it> | screen |
//   sent | drained | closed
// "screen": the client shows the case's screen (on the login screen: it asked to log in and
// waits for the answer). "sent": the whole burst is written. "drained": the client has read
// every byte of it (its socket's receive queue, as /proc/net/tcp shows it, is empty).
// Each line read from `commands` (an empty one will do) asks for the burst, sent once the screen
// is reached; the end of `commands` ends the server, as does the client's close.

#include "devserver/hostile_cases.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace devserver {

// A hostile case by name, or one of the two baselines with an empty burst: "baseline_menus"
// (the character list) and "baseline_game" (the small world).
std::optional<HostileCase> servable_case(std::string_view name);

// Serves `c` on 127.0.0.1:`port` (0 picks a free port) to one client. Returns 0 at the end,
// 1 when it cannot listen.
int serve_hostile_case(const HostileCase& c, std::uint16_t port, std::FILE* commands,
                       std::FILE* events);

} // namespace devserver
