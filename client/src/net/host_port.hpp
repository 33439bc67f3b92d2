#pragma once
// "host:port" text split for the resolver, shared by both sides of the socket seam.

#include "util/expected.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace client::net {

// Host and port of "host:port", split at the last colon; brackets around an IPv6 host are
// removed and the port is normalised to decimal without leading zeros. Errors: "invalid socket
// address" (no colon), "invalid port value" (not 0 to 65535 in digits).
util::Expected<std::pair<std::string, std::string>> split_host_port(std::string_view address);

} // namespace client::net
