/*
 * Validates a typed server address and separates it into the two strings a resolver takes.
 */
#include "net/host_port.hpp"

#include <cstdint>

namespace client::net {

util::Expected<std::pair<std::string, std::string>> split_host_port(std::string_view address) {
    // The last colon, so "[::1]:25000" splits into "[::1]" and "25000". An empty host, as in
    // ":80", is accepted.
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return util::Error{"invalid socket address"};
    std::string_view host = address.substr(0, colon);
    const std::string_view port = address.substr(colon + 1);
    // Any run of decimal digits up to 65535; leading zeros are fine ("025000").
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos)
        return util::Error{"invalid port value"};
    std::uint32_t value = 0;
    for (const char d : port) {
        value = value * 10 + static_cast<std::uint32_t>(d - '0');
        // Checked after every digit, so `value` never exceeds 655359 and a long digit run cannot
        // overflow.
        if (value > 65535) return util::Error{"invalid port value"};
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return std::pair{std::string(host), std::to_string(value)};
}

} // namespace client::net
