#include "engine/render/transform_system.hpp"

#include "engine/app/task_pool.hpp"
#include "engine/core/transform.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::int32_t no_parent = -1;

// The hierarchy flattened for propagation: every entity with a Transform reachable from a
// root, parents before children, each top-level tree in one contiguous group. Kept between
// runs and rebuilt when links or the two pools' slots change.
struct Plan {
    struct Node {
        std::uint32_t transform = 0;     // slot in the Transform pool
        std::uint32_t global = 0;        // slot in the GlobalTransform pool
        std::int32_t parent = no_parent; // nearest ancestor in the plan (entities without a
                                         // Transform pass their parent's matrix on)
    };
    std::vector<Node> nodes;
    std::vector<std::uint32_t> groups; // first node of each tree, then nodes.size()
    std::vector<std::uint8_t> changed; // per node: its global changed in this run
    std::uint64_t hierarchy = ~std::uint64_t{0};
    std::uint64_t transforms = ~std::uint64_t{0};
    std::uint64_t globals = ~std::uint64_t{0};
    bool fresh = true; // rebuilt since the last run: compute everything
};

void insert_missing_globals(World& world) {
    std::vector<Entity> missing;
    for (auto [e, t] : world.query<Entity, const Transform>(Without<GlobalTransform>{}))
        missing.push_back(e);
    for (Entity e : missing)
        world.insert(e, GlobalTransform{});
}

void rebuild(World& world, Plan& plan) {
    plan.nodes.clear();
    plan.groups.clear();
    const auto* transforms = world.storage<Transform>();
    const auto* globals = world.storage<GlobalTransform>();
    // (entity, nearest ancestor in the plan)
    std::vector<std::pair<Entity, std::int32_t>> stack;
    auto walk = [&](Entity root) {
        plan.groups.push_back(static_cast<std::uint32_t>(plan.nodes.size()));
        stack.emplace_back(root, no_parent);
        while (!stack.empty()) {
            const auto [e, parent] = stack.back();
            stack.pop_back();
            std::int32_t here = parent;
            const std::uint32_t t = transforms ? transforms->find(e.index) : detail::npos;
            if (t != detail::npos) {
                here = static_cast<std::int32_t>(plan.nodes.size());
                plan.nodes.push_back({t, globals->find(e.index), parent});
            }
            const auto kids = world.children(e);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.emplace_back(*it, here);
        }
        if (plan.groups.back() == plan.nodes.size()) plan.groups.pop_back(); // nothing in it
    };
    for (auto [e, t] : world.query<Entity, const Transform>(Without<Parent>{}))
        walk(e);
    for (auto [e, c] : world.query<Entity, const Children>(Without<Parent>{}, Without<Transform>{}))
        walk(e);
    plan.groups.push_back(static_cast<std::uint32_t>(plan.nodes.size()));
    plan.changed.assign(plan.nodes.size(), 0);
    plan.fresh = true;
}

} // namespace

void propagate_transforms_system(World& world) {
    // Called outside a system (tests, tools) it has nothing kept: it works everything out.
    Plan once;
    Plan& plan = world.in_system() ? world.local<Plan>() : once;
    if (plan.transforms != world.structure_version<Transform>() ||
        plan.globals != world.structure_version<GlobalTransform>())
        insert_missing_globals(world);
    if (plan.hierarchy != world.hierarchy_version() ||
        plan.transforms != world.structure_version<Transform>() ||
        plan.globals != world.structure_version<GlobalTransform>()) {
        rebuild(world, plan);
        plan.hierarchy = world.hierarchy_version();
        plan.transforms = world.structure_version<Transform>();
        plan.globals = world.structure_version<GlobalTransform>();
    }
    if (plan.nodes.empty()) return;

    auto* transforms = world.storage<Transform>();
    auto* globals = world.storage<GlobalTransform>();
    const Transform* locals = transforms->data();
    GlobalTransform* out = globals->data();
    const std::uint64_t last_run = world.last_run_tick();
    const std::uint64_t now = world.change_tick();
    const bool all = plan.fresh;
    const Transform identity{};
    plan.fresh = false;
    // A node is computed when its Transform was written, its global was written by someone
    // else, or its parent's global changed in this run; otherwise its global still holds.
    auto trees = [&](std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            for (std::uint32_t i = plan.groups[g]; i < plan.groups[g + 1]; ++i) {
                const Plan::Node& n = plan.nodes[i];
                const bool parent_changed = n.parent != no_parent && plan.changed[n.parent];
                if (!all && !parent_changed && transforms->changed_tick(n.transform) <= last_run &&
                    globals->changed_tick(n.global) <= last_run) {
                    plan.changed[i] = 0;
                    continue;
                }
                const Transform& t = locals[n.transform];
                const glm::mat4* parent =
                    n.parent == no_parent
                        ? nullptr
                        : &out[plan.nodes[static_cast<std::size_t>(n.parent)].global].matrix;
                // Mesh parts sit unmoved under their node: their global is the parent's.
                const glm::mat4 m = t == identity ? (parent ? *parent : glm::mat4(1.0f))
                                    : parent      ? mul_affine(*parent, t)
                                                  : t.matrix();
                GlobalTransform& g_out = out[n.global];
                if (g_out.matrix != m) {
                    g_out.matrix = m;
                    globals->mark_changed(n.global, now);
                    plan.changed[i] = 1;
                } else {
                    plan.changed[i] = 0;
                }
            }
        }
    };
    parallel_for(world, plan.groups.size() - 1, 32, trees);
}

} // namespace engine
