#pragma once
// The text field that takes typed keys. It may name an entity that no longer exists or has no
// text field; such a focus matches no field and acts as none until it is replaced.

#include "engine/ecs/entity.hpp"

#include <optional>

namespace client::ui::widgets {

struct TextFocus {
    std::optional<engine::Entity> entity;
};

} // namespace client::ui::widgets
