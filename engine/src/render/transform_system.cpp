#include "engine/render/transform_system.hpp"

#include "engine/core/transform.hpp"
#include <utility>
#include <vector>

namespace engine {

void propagate_transforms_system(World& world) {
    std::vector<Entity> missing;
    for (auto [e, t] : world.query<Entity, const Transform>(Without<GlobalTransform>{}))
        missing.push_back(e);
    for (Entity e : missing)
        world.insert(e, GlobalTransform{});

    std::vector<std::pair<Entity, glm::mat4>> stack;
    for (auto [e, t] : world.query<Entity, const Transform>(Without<Parent>{}))
        stack.emplace_back(e, glm::mat4(1.0f));
    for (auto [e, c] : world.query<Entity, const Children>(Without<Parent>{}, Without<Transform>{}))
        stack.emplace_back(e, glm::mat4(1.0f));
    while (!stack.empty()) {
        auto [e, parent] = stack.back();
        stack.pop_back();
        glm::mat4 m = parent;
        if (const Transform* t = world.get<Transform>(e)) {
            m = parent * t->matrix();
            const GlobalTransform* g = world.get<GlobalTransform>(e);
            if (!g || g->matrix != m) world.get_mut<GlobalTransform>(e)->matrix = m;
        }
        for (Entity child : world.children(e))
            stack.emplace_back(child, m);
    }
}

} // namespace engine
