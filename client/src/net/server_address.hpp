#pragma once
// Server addresses as the join screen builds them.

#include <cstdint>
#include <string>
#include <string_view>

#ifndef BRIMLOW_PUBLIC_SERVER_HOST
#define BRIMLOW_PUBLIC_SERVER_HOST "play.brimlow.example"
#endif

namespace client::net {

// The game's port when an address names none.
inline constexpr std::uint16_t default_port = 25000;
// The public server's host name, set at build time (CMake cache variable
// BRIMLOW_PUBLIC_SERVER_HOST); the default is a reserved placeholder that never resolves.
inline constexpr std::string_view public_server_host = BRIMLOW_PUBLIC_SERVER_HOST;

// The public server the join screen offers, as a resource: start-up takes the build setting;
// tests point it at a loopback address so that no name lookup leaves the machine.
struct PublicServer {
    std::string host{public_server_host};
};

// The typed address made connectable: "127.0.0.1" when empty, ":25000" added when it holds no
// colon, otherwise unchanged.
std::string typed_address(std::string_view field);

} // namespace client::net
