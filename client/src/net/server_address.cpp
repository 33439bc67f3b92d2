#include "net/server_address.hpp"

namespace client::net {

std::string typed_address(std::string_view field) {
    std::string address = field.empty() ? std::string("127.0.0.1") : std::string(field);
    if (address.find(':') == std::string::npos) address += ":" + std::to_string(default_port);
    return address;
}

} // namespace client::net
