#pragma once
// Shared steps of the in-process road tests: reaching the login screen against a server.

#include "support/client_harness.hpp"

#include "ui/screens/join.hpp"

#include <gtest/gtest.h>

#include <string>

namespace client::ui::screens::testing {

// From the title screen: "Join Server", type `address` into the field, "Connect".
inline void connect_typed(client::testing::ClientHarness& c, const std::string& address) {
    ASSERT_TRUE(c.click_text("Join Server"));
    ASSERT_TRUE(c.click_text("server ip (e.g. 127.0.0.1)"));
    c.type(address);
    ASSERT_EQ(c.field<join::IpField>(), address);
    ASSERT_TRUE(c.click_text("Connect"));
}

// Types `text` into the field whose label currently shows `label` (clicking it first).
inline void fill(client::testing::ClientHarness& c, const std::string& label,
                 const std::string& text) {
    ASSERT_TRUE(c.click_text(label)) << label;
    c.type(text);
}

} // namespace client::ui::screens::testing
