// Prop merging over small hand-made tree and rock files.

#include "world/terrain.hpp"

#include "engine/app/app.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/render/components.hpp"
#include "world/assets.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

namespace client::world::terrain {
namespace {

// Fixture whose tree and rock handles start out empty, so a test decides when each file arrives.
// The merging system runs on each app.update(), and merged() shows what it has spawned so far.
class MergeProps : public ::testing::Test {
protected:
    void SetUp() override {
        app.init_resource<engine::Assets<engine::Mesh>>();
        app.init_resource<engine::Assets<engine::StandardMaterial>>();
        app.init_resource<engine::Assets<engine::Gltf>>();
        app.init_resource<engine::Assets<engine::GltfNode>>();
        app.init_resource<engine::Assets<engine::GltfMesh>>();
        assets::WorldAssets a;
        // A reserved handle has no asset behind it yet; make_file later inserts the file under the
        // same handle.
        a.tree = app.world().resource_mut<engine::Assets<engine::Gltf>>().reserve();
        a.rock = app.world().resource_mut<engine::Assets<engine::Gltf>>().reserve();
        app.insert_resource(a);
        app.add_systems(engine::Update, merge_props);
    }
    template <class T>
    engine::Assets<T>& store() {
        return app.world().resource_mut<engine::Assets<T>>();
    }
    // A file of one root node (trunk) with one child node holding `prims` primitives.
    void make_file(engine::Handle<engine::Gltf> file, std::vector<engine::GltfPrimitive> prims) {
        engine::GltfMesh gm{"m", std::move(prims)};
        engine::GltfNode leaf;
        // The offset sits on the child node, so it shows up in the result only if node transforms
        // are applied down the tree.
        leaf.transform.translation = {0, 1, 0};
        leaf.mesh = store<engine::GltfMesh>().add(std::move(gm));
        const auto leaf_h = store<engine::GltfNode>().add(leaf);
        engine::GltfNode root;
        root.children = {leaf_h};
        const auto root_h = store<engine::GltfNode>().add(root);
        engine::Gltf g;
        g.nodes = {leaf_h, root_h}; // children may come first in file order
        store<engine::Gltf>().insert(file, g);
    }
    // Gives positions alone, without normals, texture coordinates or indices. Each triangle
    // therefore adds three vertices to a merged mesh.
    engine::Handle<engine::Mesh> one_triangle() {
        engine::Mesh m;
        m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        return store<engine::Mesh>().add(std::move(m));
    }
    // The pointers lead into the mesh store, so fetch them again after an update or insert.
    std::vector<const engine::Mesh*> merged() {
        std::vector<const engine::Mesh*> out;
        for (auto [mesh] : app.world().query<const engine::Mesh3d>(engine::With<MergedProps>{}))
            out.push_back(store<engine::Mesh>().get(mesh.handle));
        return out;
    }
    engine::App app;
};

TEST_F(MergeProps, WaitsForEveryPartThenMergesOncePerMaterial) {
    const auto& a = app.world().resource<assets::WorldAssets>();
    engine::StandardMaterial bark_material;
    // The metallic value serves as a mark by which the bark material is recognised after merging.
    bark_material.metallic = 0.25f;
    const auto bark = store<engine::StandardMaterial>().add(bark_material);
    const engine::Handle<engine::Mesh> missing = store<engine::Mesh>().reserve();
    // The second primitive has no material and so forms a group of its own beside bark.
    make_file(a.tree, {{one_triangle(), bark}, {one_triangle(), std::nullopt}});
    app.update();
    EXPECT_TRUE(merged().empty()) << "rock file not loaded yet";

    make_file(a.rock, {{missing, bark}});
    app.update();
    EXPECT_TRUE(merged().empty()) << "a primitive mesh still loading";

    engine::Mesh rock;
    rock.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Filling the reserved handle supplies the last absent part, so the next update can merge.
    store<engine::Mesh>().insert(missing, rock);
    app.update();
    const auto meshes = merged();
    ASSERT_EQ(meshes.size(), 2u);
    // Counts vertices over both meshes: 504 * 6 + 4 * 3 = 3036. The bark mesh has one triangle
    // from each tree and rock, 1524 vertices, and the other has the remaining 1512.
    std::size_t total = 0;
    for (const engine::Mesh* m : meshes)
        total += m->positions.size();
    // 504 trees of two triangles and 4 rocks of one.
    EXPECT_EQ(total, 504u * 6 + 4u * 3);
    // Exactly one bark mesh means that tree and rock parts with the same material were joined
    // across the two files.
    int bark_like = 0;
    for (auto [mat] : app.world().query<const engine::MeshMaterial3d>(engine::With<MergedProps>{}))
        bark_like += store<engine::StandardMaterial>().get(mat.handle)->metallic == 0.25f;
    EXPECT_EQ(bark_like, 1);

    // The first tree (99, 72): its leaf node sits one unit above the ground at the tile centre.
    const engine::Mesh* with_bark = nullptr;
    for (auto [mesh, mat] : app.world().query<const engine::Mesh3d, const engine::MeshMaterial3d>(
             engine::With<MergedProps>{}))
        if (store<engine::StandardMaterial>().get(mat.handle)->metallic == 0.25f)
            with_bark = store<engine::Mesh>().get(mesh.handle);
    ASSERT_NE(with_bark, nullptr);
    // The triangle's first vertex is its origin, so it ends up at the leaf offset (0, 1, 0) moved
    // by the prop's pose. The last component 1 makes the translation count.
    const glm::vec3 origin = glm::vec3(prop_pose(99, 72) * glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(with_bark->positions[0].x, origin.x, 1e-4f);
    EXPECT_NEAR(with_bark->positions[0].y, origin.y, 1e-4f);
    EXPECT_NEAR(with_bark->positions[0].z, origin.z, 1e-4f);

    // All parts are still loaded, so without a guard in the system this update would spawn a
    // second set.
    app.update();
    EXPECT_EQ(merged().size(), 2u) << "merged once only";
}

} // namespace
} // namespace client::world::terrain
