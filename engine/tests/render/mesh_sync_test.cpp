/*
 * Checks how meshes in Assets<Mesh> are kept in step with their uploaded copies, using an uploader
 * that only records calls. MeshSync::sync uploads what is new or changed and releases what was
 * removed or has become malformed. Its layout() gives null for a mesh with no current copy.
 * mesh_layout, tested on its own at the end, checks a mesh and works out where each attribute
 * block starts.
 */
#include "engine/render/mesh_sync.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct CountingUploader : MeshUploader {
    std::vector<std::pair<std::uint32_t, float>> uploads; // handle, first vertex y
    std::vector<std::uint32_t> releases;
    void upload(Handle<Mesh> h, const Mesh& m, const MeshLayout&) override {
        // The first vertex's y serves as a version mark, showing which state of the mesh was
        // uploaded. Reading it needs at least one position.
        uploads.emplace_back(h.id, m.positions[0].y);
    }
    void release(Handle<Mesh> h) override { releases.push_back(h.id); }
};

// A unit square on the ground, its two triangles wound to face +y like the normals.
Mesh quad() {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    m.normals.assign(4, {0, 1, 0});
    m.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.indices = Indices32{0, 2, 1, 0, 3, 2};
    return m;
}

TEST(MeshSync, ChangedMeshesAreUploadedAgainOncePerSync) {
    Assets<Mesh> meshes;
    auto a = meshes.add(quad());
    auto b = meshes.add(quad());
    MeshSync sync;
    CountingUploader up;
    sync.sync(meshes, up);
    EXPECT_EQ(up.uploads.size(), 2u);

    sync.sync(meshes, up); // nothing changed
    EXPECT_EQ(up.uploads.size(), 2u);

    // Rewritten in place several times in one frame: one upload with the latest data.
    for (int i = 1; i <= 3; ++i)
        meshes.get_mut(a)->positions[0].y = float(i);
    sync.sync(meshes, up);
    ASSERT_EQ(up.uploads.size(), 3u);
    EXPECT_EQ(up.uploads.back().first, a.id);
    EXPECT_EQ(up.uploads.back().second, 3.0f);
    // The statistics add up over all syncs: two first uploads and one rewrite.
    EXPECT_EQ(sync.stats().uploads, 3u);

    meshes.remove(b);
    sync.sync(meshes, up);
    EXPECT_EQ(up.releases, std::vector<std::uint32_t>{b.id});
    EXPECT_EQ(sync.layout(b), nullptr);
    EXPECT_NE(sync.layout(a), nullptr);
}

TEST(MeshSync, MalformedMeshesAreNotDrawnAndLoseTheirOldCopy) {
    Assets<Mesh> meshes;
    auto h = meshes.add(quad());
    MeshSync sync;
    CountingUploader up;
    sync.sync(meshes, up);
    ASSERT_NE(sync.layout(h), nullptr);
    // With four vertices the valid indices are 0 to 3, so 4 is the first bad one.
    std::get<Indices32>(meshes.get_mut(h)->indices)[0] = 4; // past the last vertex
    sync.sync(meshes, up);
    EXPECT_EQ(sync.layout(h), nullptr);
    // The old copy is released too, so a broken mesh does not go on showing its earlier shape.
    EXPECT_EQ(up.releases.size(), 1u);
    EXPECT_EQ(sync.stats().rejected, 1u);
}

TEST(MeshLayout, BlocksBoundsAndChecks) {
    Mesh m = quad();
    MeshLayout l = mesh_layout(m);
    ASSERT_TRUE(l.drawable);
    EXPECT_EQ(l.position_offset, 0u);
    // Attributes lie in whole blocks, not interleaved: positions take 4 * 12 = 48 bytes, normals
    // start at 48, uvs at 96, and the total is 128.
    EXPECT_EQ(l.normal_offset, 4 * sizeof(glm::vec3));
    EXPECT_EQ(l.uv0_offset, 8 * sizeof(glm::vec3));
    // A marker of its own is needed because 0 is a real offset, that of the positions.
    EXPECT_EQ(l.color_offset, MeshLayout::absent);
    EXPECT_EQ(l.joints_offset, MeshLayout::absent);
    EXPECT_EQ(l.vertex_bytes, 8 * sizeof(glm::vec3) + 4 * sizeof(glm::vec2));
    EXPECT_EQ(l.index_type, IndexType::U32);
    EXPECT_EQ(l.index_count, 6u);
    EXPECT_EQ(l.bounds_min, glm::vec3(0, 0, 0));
    EXPECT_EQ(l.bounds_max, glm::vec3(1, 0, 1));

    Mesh skinned = quad();
    skinned.indices = Indices16{0, 2, 1};
    skinned.joints.assign(4, glm::u16vec4(0));
    skinned.weights.assign(4, glm::vec4(1, 0, 0, 0));
    l = mesh_layout(skinned);
    EXPECT_TRUE(l.drawable);
    EXPECT_EQ(l.index_type, IndexType::U16);
    EXPECT_NE(l.joints_offset, MeshLayout::absent);
    EXPECT_NE(l.weights_offset, MeshLayout::absent);

    Mesh bad_normals = quad();
    // Three normals for four positions: an attribute that is present must match the vertex count.
    bad_normals.normals.pop_back();
    Mesh no_indices = quad();
    no_indices.indices = std::monostate{};
    no_indices.positions.resize(7); // two whole triangles, one stray vertex
    // Four normals or uvs against seven positions would make the mesh malformed, so both are
    // emptied.
    no_indices.normals.clear();
    no_indices.uv0.clear();
    EXPECT_FALSE(mesh_layout(bad_normals).drawable);
    EXPECT_FALSE(mesh_layout(Mesh{}).drawable);
    // Without indices the vertices are drawn in order, cut down to whole triangles: 7 becomes 6.
    EXPECT_EQ(mesh_layout(no_indices).index_count, 6u);
}

} // namespace
} // namespace engine
