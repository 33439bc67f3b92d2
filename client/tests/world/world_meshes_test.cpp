// The meshes built on entering the game, bit for bit: the terrain chunks with their railings,
// the water surface, the deep plane and the merged props of the real tree and rock models,
// compared with hashes recorded from the first, plainly written builder. A faster builder must
// give exactly these bytes.

#include "world/terrain.hpp"

#include "engine/app/app.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/render/components.hpp"
#include "world/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace client::world::terrain {
namespace {

// FNV-1a over raw bytes.
struct Hash {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ull;
        }
    }
    template <class T>
    void list(const std::vector<T>& v) {
        const std::uint64_t n = v.size();
        bytes(&n, sizeof n);
        if (!v.empty()) bytes(v.data(), v.size() * sizeof(T));
    }
    void mesh(const engine::Mesh& m) {
        list(m.positions);
        list(m.normals);
        list(m.uv0);
        list(m.colors);
        if (const auto* i32 = std::get_if<engine::Indices32>(&m.indices)) list(*i32);
        if (const auto* i16 = std::get_if<engine::Indices16>(&m.indices)) list(*i16);
    }
};

std::uint64_t hash_of(const engine::Mesh& m) {
    Hash h;
    h.mesh(m);
    return h.value;
}

// The separate builders, and the one read of the map shared by both on a worker pool.
TEST(WorldMeshes, TerrainWaterAndDeepPlaneAreTheRecordedBytes) {
    engine::TaskPool pool(3);
    const IslandMeshes separate{build_terrain(), build_water_mesh()};
    const IslandMeshes shared = build_island_meshes(&pool);
    for (const IslandMeshes* built : {&separate, &shared}) {
        SCOPED_TRACE(built == &separate ? "separate" : "shared");
        Hash terrain;
        for (const TerrainChunk& chunk : built->terrain) {
            const auto kind = static_cast<std::uint8_t>(chunk.kind);
            terrain.bytes(&kind, 1);
            terrain.mesh(chunk.mesh);
        }
        EXPECT_EQ(terrain.value, 0x818bc60f4b55b076ull) << std::hex << terrain.value;
        EXPECT_EQ(hash_of(built->water), 0x20537f68844ad61aull)
            << std::hex << hash_of(built->water);
    }
    EXPECT_EQ(hash_of(build_deep_plane()), 0x38a2819738382ce5ull)
        << std::hex << hash_of(build_deep_plane());
}

TEST(WorldMeshes, MergedPropsOfTheRealModelsAreTheRecordedBytes) {
    engine::App app;
    app.add_plugin(engine::AssetPlugin{BRIMLOW_TEST_ASSET_DIR});
    assets::WorldAssets a;
    auto& server = app.world().resource_mut<engine::AssetServer>();
    a.tree = server.load<engine::Gltf>("models/tree.glb");
    a.rock = server.load<engine::Gltf>("models/rock.glb");
    app.insert_resource(a);
    app.add_systems(engine::Update, merge_props);
    auto merged = [&] {
        std::vector<std::uint64_t> hashes;
        const auto& meshes = app.world().resource<engine::Assets<engine::Mesh>>();
        for (auto [mesh] : app.world().query<const engine::Mesh3d>(engine::With<MergedProps>{}))
            if (const engine::Mesh* m = meshes.get(mesh.handle)) hashes.push_back(hash_of(*m));
        return hashes;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (merged().empty() && std::chrono::steady_clock::now() < until) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::uint64_t> hashes = merged();
    ASSERT_FALSE(hashes.empty()) << "the prop models did not load";
    // One mesh per material; the order of the entities is not part of the result.
    std::sort(hashes.begin(), hashes.end());
    Hash all;
    all.list(hashes);
    EXPECT_EQ(hashes.size(), 7u);
    EXPECT_EQ(all.value, 0x601bf587dd92a66dull) << std::hex << all.value;
}

} // namespace
} // namespace client::world::terrain
