/*
 * Lower-cases both halves so that spellings differing only in case share one key.
 */
#include "state/session.hpp"

#include "util/lowercase.hpp"

namespace client::state {

std::string Session::char_key() const {
    return util::to_lower(account) + ":" + util::to_lower(character);
}

} // namespace client::state
