/*
 * Pins the key made from both names and the empty state of a new Session.
 */
#include "state/session.hpp"

#include <gtest/gtest.h>

namespace client::state {
namespace {

TEST(Session, CharKeyLowersBothNamesByUnicodeRules) {
    Session s;
    s.account = "Alice";
    s.character = "Bob";
    EXPECT_EQ(s.char_key(), "alice:bob");
    s.account = "ÅSA";
    // The final Σ lowers to ς but the inner two to σ, so a letter-by-letter mapping fails.
    s.character = "ΟΔΥΣΣΕΥΣ";
    EXPECT_EQ(s.char_key(), "åsa:οδυσσευς");
}

TEST(Session, DefaultsAreEmpty) {
    const Session s;
    EXPECT_EQ(s.selected, 0u);
    EXPECT_EQ(s.list_version, 0u);
    EXPECT_TRUE(s.notice.empty());
    EXPECT_EQ(s.char_key(), ":");
}

} // namespace
} // namespace client::state
