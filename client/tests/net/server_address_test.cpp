/*
 * Pins how typed text becomes a full address: in these cases port 25000 is added only when no
 * colon is present, so "host:" stays as typed.
 */
#include "net/server_address.hpp"

#include <gtest/gtest.h>

namespace client::net {
namespace {

TEST(ServerAddress, TypedAddressGetsHostAndPortDefaults) {
    EXPECT_EQ(typed_address(""), "127.0.0.1:25000");
    EXPECT_EQ(typed_address("192.168.1.5"), "192.168.1.5:25000");
    EXPECT_EQ(typed_address("10.0.0.2:7000"), "10.0.0.2:7000");
    EXPECT_EQ(typed_address("host:"), "host:");
    EXPECT_EQ(typed_address("example.org"), "example.org:25000");
}

} // namespace
} // namespace client::net
