#pragma once
// The selected world entity: its id as text and what kind of entity it is.

#include "proto/target_type.hpp"

#include <string>

namespace client::state {

struct CurrentTarget {
    std::string id;
    shared::proto::TargetType kind = shared::proto::TargetType::None;
};

} // namespace client::state
