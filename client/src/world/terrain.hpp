#pragma once
// The island's hand-built geometry and the systems that dress it.
//
// What: plain mesh lists (`MeshParts`) with the two appenders `push_cuboid` (railing boxes) and
// `MeshParts::push` (a loaded mesh under a transform); the builders of the terrain chunks, the
// water surface and the deep plane, all from the island map; the prop merge (`merge_props`:
// trees on grass, rocks on desert, one mesh per material) and the water animation (texture drift
// and three sine waves on the vertices).
// Not: loading files (see world/assets) or spawning the static world (see `setup_game`).
// Use: builders are pure and return meshes; the systems run in the game state's update.

#include "engine/app/task_pool.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "map/tile_kind.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace client::world::terrain {

// Positions, normals, uvs and triangle-list indices, before they become one mesh.
struct MeshParts {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    // Appends `mesh` transformed by the affine `transform`; a mesh without vec3 positions is
    // left out.
    void push(const engine::Mesh& mesh, const glm::mat4& transform);
    // The vertices and indices push would append for `mesh`.
    static std::pair<std::size_t, std::size_t> push_size(const engine::Mesh& mesh);
    // What push does, into lists already long enough, at vertex `vertex` and index `index` (the
    // counts so far): merges can then be filled part by part, in any order.
    void write(const engine::Mesh& mesh, const glm::mat4& transform, std::size_t vertex,
               std::size_t index);
    // The lists as one triangle-list mesh with 32-bit indices.
    engine::Mesh into_mesh() &&;
};

// Appends an axis-aligned box from `min` to `max`: 24 vertices, 36 indices, uvs planar per 3 units.
void push_cuboid(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals,
                 std::vector<glm::vec2>& uvs, std::vector<std::uint32_t>& indices, glm::vec3 min,
                 glm::vec3 max);

// Marks the water mesh whose vertices the waves move.
struct WaterSurface {};
// Marks a merged prop mesh; while one exists the props are not merged again.
struct MergedProps {};

// One terrain mesh: the tiles of one kind inside one 64 x 64 chunk.
struct TerrainChunk {
    shared::map::TileKind kind = shared::map::TileKind::Water;
    engine::Mesh mesh;
};

// The island's terrain, chunk rows then columns then kinds; kinds absent from a chunk are skipped.
// With a worker pool the chunks are built side by side (the result is the same).
std::vector<TerrainChunk> build_terrain(engine::TaskPool* pool = nullptr);
// The water surface: 2 x 2 quads at height 0 wherever a corner nearby is below 0.02. With a
// worker pool its rows are built side by side (the result is the same).
engine::Mesh build_water_mesh(engine::TaskPool* pool = nullptr);
// The terrain and the water surface from one read of the map: the same meshes as build_terrain
// and build_water_mesh give.
struct IslandMeshes {
    std::vector<TerrainChunk> terrain;
    engine::Mesh water;
};
IslandMeshes build_island_meshes(engine::TaskPool* pool = nullptr);
// The deep plane at -0.85 under the whole water square.
engine::Mesh build_deep_plane();

// Which prop model stands on a tile.
enum class Prop : std::uint8_t { Tree, Rock };
// The prop on tile (x, z), if any, by the fixed hash rule.
std::optional<Prop> prop_on_tile(std::int32_t x, std::int32_t z);
// Where the prop of tile (x, z) stands: on the ground at the tile's centre, turned a quarter
// turn chosen from its position.
glm::mat4 prop_pose(std::int32_t x, std::int32_t z);
// Height of the water surface at (x, z) at elapsed time t.
float water_wave_height(float x, float z, float t);

// Merges every placed tree and rock into one mesh per material, once all are loaded.
void merge_props(engine::World& world);
// Drifts the water texture with the elapsed time.
void animate_water(engine::World& world);
// Moves the water vertices in three sine waves, at most 20 times per second.
void animate_water_waves(engine::World& world);

} // namespace client::world::terrain
