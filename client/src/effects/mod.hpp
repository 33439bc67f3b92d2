#pragma once
// Combat effects. For now the plugin only registers `FxEvent`, which the dispatcher writes;
// the swing arcs and floating numbers come later.

#include "engine/app/app.hpp"

namespace client::effects {

struct EffectsPlugin {
    void build(engine::App& app) const;
};

} // namespace client::effects
