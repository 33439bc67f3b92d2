/*
 * Turns a loaded scene into entities: one per node, a child entity per primitive, and skins bound
 * once the nodes exist. A system does this for entities that hold a scene handle as soon as the
 * asset is there, and the SceneInstance it inserts keeps them out of its next query.
 */
#include "engine/scene/scene_spawner.hpp"
#include "engine/anim/player.hpp"
#include "engine/render/components.hpp"
#include "engine/scene/name.hpp"

namespace engine {

std::vector<Entity> spawn_scene(World& world, const Scene& scene, Entity parent) {
    std::vector<Entity> nodes(scene.nodes.size(), Entity::null());
    std::vector<std::pair<Entity, std::uint32_t>> skinned; // mesh entity, skin index
    // Depth first, children in file order; a node reached twice (a broken tree) is skipped.
    std::vector<std::pair<std::uint32_t, Entity>> stack;
    // Pushed in reverse because the stack pops the last entry first, so the first root is spawned
    // first.
    for (auto it = scene.roots.rbegin(); it != scene.roots.rend(); ++it)
        stack.push_back({*it, parent});
    while (!stack.empty()) {
        auto [index, up] = stack.back();
        stack.pop_back();
        // The null test also ends cycles: a node that is its own ancestor is already filled in
        // here.
        if (index >= scene.nodes.size() || !nodes[index].is_null()) continue;
        const SceneNode& node = scene.nodes[index];
        Entity e = world.spawn(node.transform, GlobalTransform{}, Name{node.name});
        world.set_parent(e, up);
        nodes[index] = e;
        for (const auto& prim : node.primitives) {
            Entity m = world.spawn(Transform{}, GlobalTransform{}, Mesh3d{prim.mesh});
            if (prim.material) world.insert(m, MeshMaterial3d{*prim.material});
            world.set_parent(m, e);
            // Binding waits for the loop below, since a joint may be a node that has not been
            // spawned yet.
            if (node.skin && *node.skin < scene.skins.size()) skinned.push_back({m, *node.skin});
        }
        if (node.animation_root) world.insert(e, AnimationPlayer{});
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c)
            stack.push_back({*c, e});
    }
    for (auto [mesh, skin_index] : skinned) {
        const SceneSkin& skin = scene.skins[skin_index];
        SkinnedMesh sm;
        sm.joints.reserve(skin.joints.size());
        // A joint without an entity stays in the list as null, so joint i keeps its place beside
        // inverse bind matrix i.
        for (std::uint32_t joint : skin.joints)
            sm.joints.push_back(joint < nodes.size() ? nodes[joint] : Entity::null());
        sm.inverse_bindposes = skin.inverse_bind_matrices;
        world.insert(mesh, std::move(sm));
    }
    return nodes;
}

void spawn_scene_roots(World& world) {
    const auto* scenes = world.try_resource<Assets<Scene>>();
    if (!scenes) return;
    std::vector<std::pair<Entity, Handle<Scene>>> ready;
    // Gathered first because the next loop inserts SceneInstance, the very component this query
    // filters on.
    for (auto [e, root] : world.query<Entity, const SceneRoot>(Without<SceneInstance>{}))
        if (scenes->contains(root.handle)) ready.push_back({e, root.handle});
    for (auto [e, handle] : ready) {
        const Scene* scene = world.resource<Assets<Scene>>().get(handle);
        if (!scene) continue;
        auto nodes = spawn_scene(world, *scene, e);
        world.insert(e, SceneInstance{handle, std::move(nodes)});
    }
}

void ScenePlugin::build(App& app) const {
    app.init_resource<Assets<Scene>>();
    app.add_systems(Last, spawn_scene_roots).label("spawn_scene_roots").before("animate_players");
}

} // namespace engine
