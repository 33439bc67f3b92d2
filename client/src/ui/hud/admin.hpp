#pragma once
// The mob catalogue: the resources the HUD plugin creates for it.

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "proto/mob_kind.hpp"

#include <map>
#include <optional>
#include <variant>

namespace client::ui::hud::admin {

// The HUD's "Admin" button; a press toggles the catalogue window.
struct AdminOpenButton {};

// The catalogue's view state.
struct AdminState {
    struct Catalogue {
        bool operator==(const Catalogue&) const = default;
    };
    struct Detail {
        shared::proto::MobKind kind = shared::proto::MobKind::Skeleton;
        bool operator==(const Detail&) const = default;
    };

    float rotation = 0.0f;                                // detail model's turn, radians
    std::optional<std::variant<Catalogue, Detail>> shown; // view last built; none after opening
    std::optional<shared::proto::MobKind> selected;       // none: the catalogue
};

// The off-screen preview stage.
struct AdminStage {
    std::map<shared::proto::MobKind, engine::Handle<engine::Image>> thumbs;
    std::optional<engine::Entity> detail_model;
    std::optional<engine::Handle<engine::Image>> detail_image;
    std::optional<shared::proto::MobKind> detail_kind;
    bool built = false;
};

} // namespace client::ui::hud::admin
