/*
 * Builds the tree and rock models from seeded shapes, so repeated runs give the same geometry.
 * Both builders follow one path: materials are added first, their indices select primitives in a
 * MeshBuilder, the finished meshes are stored, and nodes then place those meshes. Meshes,
 * materials and nodes refer to one another by index into the model's lists, so entries must be
 * appended and not reordered.
 */
#include "props.hpp"

#include "mesh_builder.hpp"
#include "rig.hpp"
#include "rng.hpp"

#include <cmath>

namespace assetgen {

namespace {

int add_material(ModelDesc& m, const std::string& name, glm::vec3 srgb, float rough) {
    m.materials.push_back(MaterialDesc{name, glm::vec4(srgb, 1.0f), rough, 0.0f, false});
    return static_cast<int>(m.materials.size() - 1);
}

// The final false marks the mesh as static, so the joints and weights of its vertices are ignored.
int add_mesh(ModelDesc& m, const std::string& name, MeshBuilder& mb) {
    m.meshes.push_back(MeshDesc{name, mb.take(), false});
    return static_cast<int>(m.meshes.size() - 1);
}

// Returns an index rather than a reference, which a later push_back could invalidate.
int add_node(ModelDesc& m, NodeDesc n) {
    m.nodes.push_back(std::move(n));
    return static_cast<int>(m.nodes.size() - 1);
}

// A lumpy blob: an ellipsoid whose vertices are pushed in and out by seeded noise.
void lumpy(MeshBuilder& mb, glm::vec3 c, glm::vec3 r, float amount, std::uint64_t seed, int rings,
           int segs) {
    // Marks count vertices of the current primitive, so the material must be selected before this
    // call and not changed until the normals are done.
    const std::size_t start = mb.mark();
    mb.ellipsoid(c, r, glm::quat(1, 0, 0, 0), rings, segs);
    Rng rng(seed);
    // Same direction, same push: keeps the poles and seam closed.
    std::vector<std::pair<glm::vec3, float>> pushes;
    mb.for_each_since(start, [&](Vertex& v) {
        const glm::vec3 d = glm::normalize(v.pos - c);
        float k = 0.0f;
        bool found = false;
        // A dot product above 0.9999 means directions within about 0.8 degrees, which covers
        // rounding differences between duplicate vertices.
        for (const auto& [dir, push] : pushes)
            if (glm::dot(dir, d) > 0.9999f) {
                k = push;
                found = true;
                break;
            }
        if (!found) {
            // A number is drawn only for a new direction, so changing rings or segs also changes
            // which vertex gets which push.
            k = rng.range(-amount, amount);
            pushes.emplace_back(d, k);
        }
        // Scales the offset from the centre: k = 0.1 moves a vertex at distance 1.0 to 1.1. Keep
        // amount below 1, or vertices could reach the centre or pass through it.
        v.pos = c + (v.pos - c) * (1.0f + k);
    });
    // Must follow the pushes, since the ellipsoid's own normals no longer fit the moved surface.
    mb.smooth_normals_since(start);
}

} // namespace

ModelDesc build_tree() {
    ModelDesc m;
    m.name = "tree";
    const int bark = add_material(m, "bark", {0.42f, 0.29f, 0.18f}, 0.95f);
    const int leaves = add_material(m, "leaves", {0.26f, 0.52f, 0.2f}, 0.9f);
    const int leaves_light = add_material(m, "leaves_light", {0.4f, 0.64f, 0.24f}, 0.9f);

    const int bark_dark = add_material(m, "bark_dark", {0.3f, 0.2f, 0.12f}, 1.0f);

    // Trunk mesh: the trunk, then a darker root flare and two branches (two primitives).
    MeshBuilder trunk;
    trunk.material(bark);
    // Starts below y = 0, which puts the bottom cap under the tree's origin plane.
    trunk.cylinder({0, -0.1f, 0}, {0, 2.2f, 0}, 0.2f, 0.12f, 9);
    trunk.material(bark_dark);
    trunk.cone({0, -0.05f, 0}, {0, 0.6f, 0}, 0.32f, 9);
    // This branch ends at (0.55, 2.3, 0.1), the same point where the side crown's node is placed;
    // move both together.
    trunk.limb({0, 1.5f, 0}, {0.55f, 2.3f, 0.1f}, 0.08f, 0.05f, 6);
    trunk.limb({0, 1.7f, 0}, {-0.45f, 2.45f, -0.15f}, 0.07f, 0.045f, 6);
    const int trunk_mesh = add_mesh(m, "trunk", trunk);

    // Crown mesh: a large dark blob with lighter clumps, two primitives by material.
    MeshBuilder crown;
    crown.material(leaves);
    lumpy(crown, {0, 0, 0}, {1.0f, 0.85f, 1.0f}, 0.1f, 11, 6, 10);
    crown.material(leaves_light);
    lumpy(crown, {0.45f, 0.35f, 0.3f}, {0.55f, 0.45f, 0.55f}, 0.12f, 12, 5, 8);
    lumpy(crown, {-0.4f, 0.45f, -0.25f}, {0.5f, 0.42f, 0.5f}, 0.12f, 13, 5, 8);
    // The highest clump: with the crown node at 2.65 it tops out near 2.65 + 0.6 + 0.38 = 3.63
    // before noise.
    lumpy(crown, {0.05f, 0.6f, -0.05f}, {0.45f, 0.38f, 0.45f}, 0.12f, 14, 5, 8);
    const int crown_mesh = add_mesh(m, "crown", crown);

    // Hierarchy: root -> trunk -> crown and a smaller side crown (scaled, turned).
    NodeDesc root;
    root.name = "tree";
    const int root_i = add_node(m, root);
    NodeDesc tn;
    tn.name = "trunk";
    tn.mesh = trunk_mesh;
    // The children inherit this turn, so the crowns stay lined up with the branches.
    tn.rotation = euler(0.0f, 0.3f);
    const int trunk_i = add_node(m, tn);
    NodeDesc cn;
    cn.name = "crown";
    cn.mesh = crown_mesh;
    cn.translation = {0.0f, 2.65f, 0.0f};
    const int crown_i = add_node(m, cn);
    NodeDesc sn;
    sn.name = "crown_side";
    // Shares the main crown's mesh, so a change to that geometry shows in both places.
    sn.mesh = crown_mesh;
    sn.translation = {0.55f, 2.3f, 0.1f};
    sn.rotation = euler(0.0f, 1.9f);
    sn.scale = glm::vec3(0.55f);
    const int side_i = add_node(m, sn);
    // Links are written through m.nodes because add_node stored copies; changing the local
    // descriptions here would have no effect.
    m.nodes[root_i].children = {trunk_i};
    m.nodes[trunk_i].children = {crown_i, side_i};
    m.scene_roots = {root_i};
    return m;
}

ModelDesc build_rock() {
    ModelDesc m;
    m.name = "rock";
    const int stone = add_material(m, "stone", {0.56f, 0.54f, 0.5f}, 0.95f);
    const int moss = add_material(m, "moss", {0.36f, 0.46f, 0.22f}, 1.0f);
    const int dark = add_material(m, "stone_dark", {0.42f, 0.4f, 0.38f}, 0.95f);

    MeshBuilder boulder;
    boulder.material(stone);
    // Reaches down to about 0.3 - 0.55 = -0.25, so the underside sits below the rock's origin
    // plane.
    lumpy(boulder, {0, 0.3f, 0}, {0.75f, 0.55f, 0.6f}, 0.12f, 21, 6, 10);
    boulder.material(moss);
    // Before noise the moss peaks at 0.9 and the stone at 0.85, so only a thin cap shows above the
    // boulder.
    lumpy(boulder, {0.05f, 0.7f, 0.05f}, {0.5f, 0.2f, 0.42f}, 0.15f, 22, 4, 9);
    const int boulder_mesh = add_mesh(m, "boulder", boulder);

    MeshBuilder stones;
    stones.material(dark);
    lumpy(stones, {0, 0.15f, 0}, {0.32f, 0.25f, 0.28f}, 0.15f, 23, 5, 8);
    stones.material(stone);
    lumpy(stones, {0.45f, 0.08f, 0.2f}, {0.18f, 0.13f, 0.16f}, 0.15f, 24, 4, 7);
    const int stones_mesh = add_mesh(m, "stones", stones);

    NodeDesc root;
    root.name = "rock";
    const int root_i = add_node(m, root);
    NodeDesc bn;
    bn.name = "boulder";
    bn.mesh = boulder_mesh;
    bn.rotation = euler(0.0f, 0.4f, 0.05f);
    const int boulder_i = add_node(m, bn);
    NodeDesc sn;
    sn.name = "stones";
    sn.mesh = stones_mesh;
    sn.translation = {0.7f, 0.0f, 0.45f};
    sn.rotation = euler(0.0f, -0.8f);
    // The scale also stretches offsets inside the mesh: the small stone's 0.45 along x becomes
    // 0.54 before the turn.
    sn.scale = glm::vec3(1.2f);
    const int stones_i = add_node(m, sn);
    m.nodes[root_i].children = {boulder_i, stones_i};
    m.scene_roots = {root_i};
    return m;
}

} // namespace assetgen
