#include "effects/mod.hpp"

#include "effects/fx_event.hpp"

namespace client::effects {

void EffectsPlugin::build(engine::App& app) const {
    app.add_message<FxEvent>();
}

} // namespace client::effects
