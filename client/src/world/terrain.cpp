/*
 * Turns the island map into triangle lists and updates the moving water. The builders first read a
 * rectangle of the map into a `MapArea`, then fill `MeshParts` lists from it by chunk or by row
 * and join the pieces in a fixed order, so that splitting the work over a pool does not change the
 * result. `merge_props` instead waits until both prop models are complete, gives each placed
 * primitive its own range in the list of its material, and then lets the ranges be written in any
 * order. The wave update rewrites vertex heights in place and relies on the x and z of the water
 * vertices staying as they were built.
 */
#include "world/terrain.hpp"

#include "engine/app/task_pool.hpp"
#include "engine/app/time.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/assets/handle.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/components.hpp"
#include "map/island.hpp"
#include "world/assets.hpp"
#include "world/mod.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_set>

namespace client::world::terrain {

using shared::map::TileKind;

namespace {

constexpr float third = 0.33333334f;

// Unit length of `v`, or (0, 1, 0) when its length gives no usable reciprocal.
glm::vec3 unit_or_up(glm::vec3 v) {
    // A zero vector gives an infinite reciprocal and a NaN component gives NaN; a length that
    // overflows to infinity gives 0. The test below turns these three cases into straight up, so
    // no unusable normal reaches a mesh.
    const float inv = 1.0f / std::sqrt(glm::dot(v, v));
    if (!std::isfinite(inv) || !(inv > 0.0f)) return {0.0f, 1.0f, 0.0f};
    return v * inv;
}

// Calls row(i) for i in [0, n), side by side when a pool is given.
template <class F>
void rows(engine::TaskPool* pool, std::size_t n, F&& row) {
    // Handles one half-open range of rows. Ranges may run at the same time, so `row(i)` must write
    // only to data that belongs to row i.
    auto some = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            row(i);
    };
    // Callers capture their locals by reference and read the results right after this call, so the
    // pool has to finish all ranges before it returns.
    if (pool)
        pool->for_each_chunk(n, 16, some);
    else
        some(0, n);
}

// The tiles and corners of one rectangle of the map, each read from the map once: tile kinds
// for tiles x0 - 1 ..= x1 and z0 - 1 ..= z1, corner heights for corners x0 ..= x1, z0 ..= z1.
// Answers exactly as tile_kind and vertex_height do.
class MapArea {
public:
    // With a worker pool, rows are read side by side.
    MapArea(std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1,
            engine::TaskPool* pool)
        : x0_(x0), z0_(z0), w_(x1 - x0 + 2), cw_(x1 - x0 + 1) {
        // A corner touches a tile on both sides, so an axis holds one more tile than corners. For
        // corners 0 to 320 that is 321 corners but 322 tiles, from -1 to 320.
        const std::int32_t h = z1 - z0 + 2;
        kinds_.resize(static_cast<std::size_t>(w_ * h));
        // Tile heights are needed just for the corner pass below, so they stay local while the
        // kinds are kept.
        std::vector<float> heights(kinds_.size());
        rows(pool, static_cast<std::size_t>(h), [&](std::size_t z) {
            for (std::int32_t x = 0; x < w_; ++x) {
                // Cell (0, 0) of the area is tile (x0 - 1, z0 - 1), hence the shift by one on both
                // axes.
                const std::int32_t tx = x0 - 1 + x, tz = z0 - 1 + static_cast<std::int32_t>(z);
                const TileKind k = shared::map::tile_kind(tx, tz);
                const std::size_t i =
                    z * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
                kinds_[i] = k;
                // Wood has a fixed height of 0.2; the other kinds ask the map, passing the kind
                // already found so that it is not looked up twice.
                heights[i] = k == TileKind::Wood ? 0.2f : shared::map::tile_height_of(k, tx, tz);
            }
        });
        // This pass must start after the first one has ended: a corner row reads tile rows z and z
        // + 1, which different ranges may have filled.
        const std::int32_t ch = z1 - z0 + 1;
        corners_.resize(static_cast<std::size_t>(cw_ * ch));
        rows(pool, static_cast<std::size_t>(ch), [&](std::size_t z) {
            for (std::int32_t x = 0; x < cw_; ++x) {
                // Tiles (x - 1, z - 1), (x, z - 1), (x - 1, z), (x, z) of the corner, in area
                // cells.
                const std::size_t a =
                    z * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
                // The tile one row further on in z lies one full row of `w_` cells later. In an
                // area starting at (0, 0), corner (0, 0) reads cells 0, 1, w_ and w_ + 1, which
                // are tiles (-1, -1), (0, -1), (-1, 0) and (0, 0).
                const std::size_t b = a + static_cast<std::size_t>(w_);
                const TileKind k[4] = {kinds_[a], kinds_[a + 1], kinds_[b], kinds_[b + 1]};
                const float hh[4] = {heights[a], heights[a + 1], heights[b], heights[b + 1]};
                corners_[z * static_cast<std::size_t>(cw_) + static_cast<std::size_t>(x)] =
                    shared::map::vertex_height_of(k, hh);
            }
        });
    }
    // Takes map coordinates from one below the area's start up to its end. There is no bounds
    // check: an x outside that range silently reads a tile of a neighbouring row, or past the
    // list.
    TileKind kind(std::int32_t x, std::int32_t z) const {
        return kinds_[static_cast<std::size_t>((z - z0_ + 1) * w_ + (x - x0_ + 1))];
    }
    // Takes corner coordinates from the area's start to its end, inclusive and unchecked. Unlike
    // `kind` there is no extra cell before the start.
    float corner(std::int32_t vx, std::int32_t vz) const {
        return corners_[static_cast<std::size_t>((vz - z0_) * cw_ + (vx - x0_))];
    }

private:
    // First corner on each axis, then the number of tiles per row and the number of corners per
    // row. The two row lengths differ by one and must not be swapped when indexing.
    std::int32_t x0_, z0_, w_, cw_;
    std::vector<TileKind> kinds_;
    std::vector<float> corners_;
};

// Appends two posts and a rail along the water edge from a to b.
void push_railing(MeshParts& p, const MapArea& map, glm::ivec2 a, glm::ivec2 b) {
    // The edge may slope. The rail stays level at 0.52 above the higher end, while each post
    // starts at the height of the edge where it stands, so posts on the low side come out longer.
    const float ha = map.corner(a.x, a.y);
    const float hb = map.corner(b.x, b.y);
    const float top = std::max(ha, hb) + 0.52f;
    const glm::vec2 fa(a), fb(b);
    for (float t : {0.33333334f, 0.6666667f}) {
        const glm::vec2 at = fa + (fb - fa) * t;
        const float h = ha + (hb - ha) * t;
        // Post bottoms sink 0.04 below the edge line, which leaves no gap under them on a slope.
        push_cuboid(p.positions, p.normals, p.uvs, p.indices,
                    {at.x - 0.04f, h - 0.04f, at.y - 0.04f}, {at.x + 0.04f, top, at.y + 0.04f});
    }
    glm::vec3 lo(std::min(fa.x, fb.x), top - 0.1f, std::min(fa.y, fb.y));
    glm::vec3 hi(std::max(fa.x, fb.x), top, std::max(fa.y, fb.y));
    // An edge runs along one axis, so the box has no width on the other. The exact comparison
    // works because both ends come from the same whole number. An edge from (5, 7) to (6, 7) has z
    // equal to 7 at both ends and becomes 6.965 to 7.035.
    if (lo.x == hi.x) {
        lo.x -= 0.035f;
        hi.x += 0.035f;
    }
    if (lo.z == hi.z) {
        lo.z -= 0.035f;
        hi.z += 0.035f;
    }
    // With the two posts this makes three boxes of 24 vertices, the 72 per side that `build_chunk`
    // counts on.
    push_cuboid(p.positions, p.normals, p.uvs, p.indices, lo, hi);
}

// The sides of wood tile (x, z) with a railing, in the order they are built: (neighbour, edge).
struct Side {
    // The tile across the edge, and the two ends of the edge as corner coordinates (x, z).
    glm::ivec2 neighbour, a, b;
};
// Both the vertex count in `build_chunk` and the railings in `push_tile` go through this list,
// which keeps the two in agreement.
std::array<Side, 4> sides_of(std::int32_t x, std::int32_t z) {
    return {{
        {{x, z - 1}, {x, z}, {x + 1, z}},
        {{x + 1, z}, {x + 1, z}, {x + 1, z + 1}},
        {{x, z + 1}, {x, z + 1}, {x + 1, z + 1}},
        {{x - 1, z}, {x, z}, {x, z + 1}},
    }};
}

// Appends tile (x, z) of kind k, with its railings when it is wood.
void push_tile(MeshParts& p, const MapArea& map, std::int32_t x, std::int32_t z, TileKind k) {
    // Index of the tile's first vertex. Tiles share no vertices, because each has its own normal
    // and its own texture turn.
    const auto b = static_cast<std::uint32_t>(p.positions.size());
    const float h00 = map.corner(x, z);
    const float h10 = map.corner(x + 1, z);
    const float h11 = map.corner(x + 1, z + 1);
    const float h01 = map.corner(x, z + 1);
    const float fx = static_cast<float>(x), fz = static_cast<float>(z);
    // Corners go round the tile: (x, z), (x + 1, z), (x + 1, z + 1), (x, z + 1). The texture turns
    // and the index order below depend on this sequence.
    const glm::vec3 c[4] = {
        {fx, h00, fz}, {fx + 1, h10, fz}, {fx + 1, h11, fz + 1}, {fx, h01, fz + 1}};
    const float dp = h10 - h00, dq = h11 - h00, dr = h01 - h00;
    // Most tiles are flat, and a flat tile's normal is exactly straight up.
    const bool flat = dp == 0.0f && dq == 0.0f && dr == 0.0f;
    // The sloped normal is the cross product of the tile's two diagonals, so one normal serves
    // both triangles. If the ground rises by s along x, then dp = dq = s and dr = 0, which gives
    // (-2s, 2, 0), leaning away from the rise.
    const glm::vec3 n =
        flat ? glm::vec3(0.0f, 1.0f, 0.0f) : unit_or_up({dr - dp - dq, 2.0f, dp - dq - dr});
    for (const glm::vec3& corner : c) {
        p.positions.push_back(corner);
        p.normals.push_back(n);
    }
    if (k != TileKind::Wood) {
        static constexpr glm::vec2 turns[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Picks one of four quarter turns of the texture from the position, so that neighbouring
        // tiles do not repeat visibly and a rebuild gives the same picture. Tile (1, 1) gives 1 ^
        // 3 = 2, so its first corner gets uv (1, 1).
        const std::uint32_t s = static_cast<std::uint32_t>(x ^ (3 * z)) & 3u;
        for (std::uint32_t i = 0; i < 4; ++i)
            p.uvs.push_back(turns[(s + i) % 4]);
    } else {
        // Planks run along the bridge: swap the axes on bridges that run along z.
        const bool along_z =
            map.kind(x, z - 1) == TileKind::Wood || map.kind(x, z + 1) == TileKind::Wood;
        // Wood uvs come from map coordinates, one repeat per three tiles, so the planks continue
        // across tile borders. The railing boxes use the same scale. A wood tile with wood
        // neighbours on both axes counts as running along z.
        for (const glm::vec3& corner : c) {
            const glm::vec2 uv(corner.x / 3.0f, corner.z / 3.0f);
            p.uvs.push_back(along_z ? glm::vec2(uv.y, uv.x) : uv);
        }
    }
    // The corners above run clockwise when seen from above, so the order 0, 2, 1 and 0, 3, 2 turns
    // both triangles to face up.
    for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
        p.indices.push_back(b + i);
    if (k != TileKind::Wood) return;
    // Only edges that border water get a railing; where a bridge meets land or more wood, the way
    // stays open.
    for (const Side& side : sides_of(x, z)) {
        if (map.kind(side.neighbour.x, side.neighbour.y) == TileKind::Water)
            push_railing(p, map, side.a, side.b);
    }
}

// The meshes of one 64 x 64 chunk, by kind in TileKind order; empty kinds are left out. `map`
// covers at least the chunk's tiles and corners and the tiles around them.
std::vector<TerrainChunk> build_chunk(const MapArea& map, std::int32_t cx, std::int32_t cz) {
    const std::int32_t x0 = 64 * cx, z0 = 64 * cz;
    // Room for every vertex up front: four per tile, 72 per railing side.
    std::array<std::size_t, 6> vertices{};
    // Counts with the same conditions as `push_tile`. A change to the geometry there needs the
    // same change here, or the lists grow by reallocation while they are filled.
    for (std::int32_t z = z0; z < z0 + 64; ++z) {
        for (std::int32_t x = x0; x < x0 + 64; ++x) {
            const TileKind k = map.kind(x, z);
            // The kind is used directly as an index, so its values must stay below 6, the size of
            // this array and the limit of the loop over kinds.
            vertices[static_cast<std::size_t>(k)] += 4;
            if (k != TileKind::Wood) continue;
            for (const Side& side : sides_of(x, z))
                if (map.kind(side.neighbour.x, side.neighbour.y) == TileKind::Water)
                    vertices[static_cast<std::size_t>(k)] += 72;
        }
    }
    std::vector<TerrainChunk> out;
    for (std::uint8_t kv = 0; kv < 6; ++kv) {
        // A kind without tiles has a count of zero and yields no entry, so callers must read
        // `kind` and not rely on the position in the list.
        if (vertices[kv] == 0) continue;
        const auto k = static_cast<TileKind>(kv);
        MeshParts parts;
        parts.positions.reserve(vertices[kv]);
        parts.normals.reserve(vertices[kv]);
        parts.uvs.reserve(vertices[kv]);
        // Tiles and boxes are both made of quads, with six indices for four vertices. A wood tile
        // with two railings has 4 + 144 = 148 vertices and 222 indices.
        parts.indices.reserve(vertices[kv] / 2 * 3);
        // The chunk is walked once per kind present, which keeps the tiles of a mesh in row order.
        for (std::int32_t z = z0; z < z0 + 64; ++z) {
            for (std::int32_t x = x0; x < x0 + 64; ++x) {
                if (map.kind(x, z) == k) push_tile(parts, map, x, z, k);
            }
        }
        out.push_back({k, std::move(parts).into_mesh()});
    }
    return out;
}

} // namespace

// Corners are repeated for each face because every face needs its own flat normal and uv axes.
// `min` must not exceed `max` on any axis, or the normals of that axis point into the box.
void push_cuboid(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals,
                 std::vector<glm::vec2>& uvs, std::vector<std::uint32_t>& indices, glm::vec3 min,
                 glm::vec3 max) {
    const float x0 = min.x, y0 = min.y, z0 = min.z, x1 = max.x, y1 = max.y, z1 = max.z;
    // Each face: normal, corners counter-clockwise from outside, and the uv axes (0 x, 1 y, 2 z).
    const struct {
        glm::vec3 normal;
        glm::vec3 corners[4];
        int u, v;
    } faces[6] = {
        {{0, 1, 0}, {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}, 0, 2},
        {{0, -1, 0}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, 0, 2},
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, 0, 1},
        {{0, 0, -1}, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, 0, 1},
        {{1, 0, 0}, {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, 2, 1},
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, 2, 1},
    };
    for (const auto& f : faces) {
        const auto b = static_cast<std::uint32_t>(positions.size());
        for (const glm::vec3& c : f.corners) {
            positions.push_back(c);
            normals.push_back(f.normal);
            // The uvs follow the box's position in the world and not its size, so x = 6 gives u =
            // 2 on a face whose u axis is x.
            uvs.emplace_back(c[f.u] * third, c[f.v] * third);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(b + i);
    }
}

// Must agree with what `write` fills in, since callers size their lists and offsets from it. A
// mesh with neither index type counts one index per vertex, matching the running numbers `write`
// makes up.
std::pair<std::size_t, std::size_t> MeshParts::push_size(const engine::Mesh& mesh) {
    const std::size_t n = mesh.positions.size();
    if (n == 0) return {0, 0};
    if (const auto* i16 = std::get_if<engine::Indices16>(&mesh.indices)) return {n, i16->size()};
    if (const auto* i32 = std::get_if<engine::Indices32>(&mesh.indices)) return {n, i32->size()};
    return {n, n};
}

void MeshParts::push(const engine::Mesh& mesh, const glm::mat4& m) {
    const auto [n, count] = push_size(mesh);
    if (n == 0) return;
    // The old sizes are the offsets for the new part, so they have to be taken before the lists
    // grow.
    const std::size_t vertex = positions.size(), index = indices.size();
    positions.resize(vertex + n);
    normals.resize(vertex + n);
    uvs.resize(vertex + n);
    indices.resize(index + count);
    write(mesh, m, vertex, index);
}

// Writes through raw pointers and does not grow the lists; the caller must have made room for the
// counts from `push_size`. Calls for ranges that do not overlap touch different elements and can
// run at the same time.
void MeshParts::write(const engine::Mesh& mesh, const glm::mat4& m, std::size_t vertex,
                      std::size_t index) {
    const auto b = static_cast<std::uint32_t>(vertex);
    const std::size_t n = mesh.positions.size();
    if (n == 0) return;
    glm::vec3* pos = positions.data() + vertex;
    for (const glm::vec3& p : mesh.positions)
        *pos++ = glm::vec3(m * glm::vec4(p, 1.0f));
    // Normals need the inverse transpose of the upper 3 x 3 part, built here from cross products
    // of its columns divided by the determinant. A scale of 2 along x gives a first column of
    // (0.5, 0, 0), which keeps normals at right angles to the stretched surface. A matrix that
    // flattens the mesh has determinant 0, and the resulting infinities or NaNs end as straight up
    // in `unit_or_up`.
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const float det = glm::dot(c0, glm::cross(c1, c2));
    const glm::mat3 normal_matrix(glm::cross(c1, c2) / det, glm::cross(c2, c0) / det,
                                  glm::cross(c0, c1) / det);
    glm::vec3* nrm_out = normals.data() + vertex;
    // A normal list whose length differs from the vertex count is treated as missing and replaced
    // by straight up; the uvs below likewise become zero.
    if (mesh.normals.size() == n) {
        for (const glm::vec3& nrm : mesh.normals)
            *nrm_out++ = unit_or_up(normal_matrix * nrm);
    } else {
        std::fill(nrm_out, nrm_out + n, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    glm::vec2* uv_out = uvs.data() + vertex;
    if (mesh.uv0.size() == n)
        std::copy(mesh.uv0.begin(), mesh.uv0.end(), uv_out);
    else
        std::fill(uv_out, uv_out + n, glm::vec2(0.0f));
    std::uint32_t* idx = indices.data() + index;
    // Indices in the source start at its own vertex 0, so each is shifted by the part's first
    // vertex. They are widened to 32 bits because a merged list can pass 65535 vertices.
    if (const auto* i16 = std::get_if<engine::Indices16>(&mesh.indices)) {
        for (std::uint16_t i : *i16)
            *idx++ = b + i;
    } else if (const auto* i32 = std::get_if<engine::Indices32>(&mesh.indices)) {
        for (std::uint32_t i : *i32)
            *idx++ = b + i;
    } else {
        for (std::uint32_t i = 0; i < n; ++i)
            *idx++ = b + i;
    }
}

// Moves the lists out instead of copying them, so it can be called only on a temporary or a moved
// list, which should not be read afterwards.
engine::Mesh MeshParts::into_mesh() && {
    engine::Mesh mesh;
    mesh.positions = std::move(positions);
    mesh.normals = std::move(normals);
    mesh.uv0 = std::move(uvs);
    mesh.indices = engine::Indices32(std::move(indices));
    return mesh;
}

namespace {

// The water's square: 2 x 2 quads with their lower corners from lo to hi.
constexpr std::int32_t water_lo = -12, water_hi = 330, water_step = 2;

// The area both builders read: the water's corners up to hi + 2, read by its last quads, hold
// every chunk's tiles and corners.
MapArea island_area(engine::TaskPool* pool) {
    return MapArea(water_lo, water_lo, water_hi + water_step, water_hi + water_step, pool);
}

// Needs an area with tiles -1 to 320 and corners 0 to 320; a larger one, such as the water's,
// works too because lookups use map coordinates.
std::vector<TerrainChunk> terrain_from(const MapArea& map, engine::TaskPool* pool) {
    // Chunks are built side by side and joined in their fixed order.
    std::array<std::vector<TerrainChunk>, 25> built;
    auto build = [&](std::size_t begin, std::size_t end) {
        // Chunk i stands at column i % 5 and row i / 5. Chunk 7 is column 2, row 1, so it covers x
        // 128 to 191 and z 64 to 127. Each run writes only its own entry of `built`.
        for (std::size_t i = begin; i < end; ++i)
            built[i] = build_chunk(map, static_cast<std::int32_t>(i % 5),
                                   static_cast<std::int32_t>(i / 5));
    };
    if (pool)
        pool->for_each_chunk(built.size(), 1, build);
    else
        build(0, built.size());
    std::vector<TerrainChunk> chunks;
    for (auto& list : built)
        for (TerrainChunk& c : list)
            chunks.push_back(std::move(c));
    return chunks;
}

engine::Mesh water_from(const MapArea& map, engine::TaskPool* pool) {
    constexpr std::int32_t lo = water_lo, hi = water_hi, step = water_step;
    // Both ends count, so this is 342 / 2 + 1 = 172 rows; the last starts at z = 330 and ends at
    // 332.
    constexpr std::int32_t rows = (hi - lo) / step + 1;
    // Each row of quads on its own, then joined in row order with their index offsets.
    std::vector<MeshParts> row_parts(rows);
    auto build_rows = [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const std::int32_t z0 = lo + static_cast<std::int32_t>(r) * step;
            MeshParts& p = row_parts[r];
            for (std::int32_t x0 = lo; x0 <= hi; x0 += step) {
                bool wet = false;
                // Looks at all nine corners under the 2 x 2 quad, including the middle ones, so a
                // narrow channel inside it still gets water. The search stops at the first low
                // corner.
                for (std::int32_t j = 0; j <= 2 && !wet; ++j) {
                    for (std::int32_t i = 0; i <= 2 && !wet; ++i)
                        wet = map.corner(x0 + i, z0 + j) < 0.02f;
                }
                if (!wet) continue;
                const auto b = static_cast<std::uint32_t>(p.positions.size());
                const float fx = static_cast<float>(x0), fz = static_cast<float>(z0);
                for (glm::vec2 c : {glm::vec2(fx, fz), glm::vec2(fx + 2, fz),
                                    glm::vec2(fx + 2, fz + 2), glm::vec2(fx, fz + 2)}) {
                    // Vertices lie flat and on whole coordinates. `WaveTable` depends on the whole
                    // coordinates for its lookup, and the waves later replace the height.
                    p.positions.emplace_back(c.x, 0.0f, c.y);
                    p.normals.emplace_back(0.0f, 1.0f, 0.0f);
                    // One texture repeat per 7 units, taken from the position so that it runs on
                    // across quads.
                    p.uvs.push_back(c * 0.14285715f);
                }
                for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
                    p.indices.push_back(b + i);
            }
        }
    };
    if (pool)
        pool->for_each_chunk(row_parts.size(), 8, build_rows);
    else
        build_rows(0, row_parts.size());
    // Summing the sizes first lets the joined lists be reserved once.
    std::size_t vertices = 0, indices = 0;
    for (const MeshParts& r : row_parts) {
        vertices += r.positions.size();
        indices += r.indices.size();
    }
    MeshParts p;
    p.positions.reserve(vertices);
    p.normals.reserve(vertices);
    p.uvs.reserve(vertices);
    p.indices.reserve(indices);
    for (const MeshParts& r : row_parts) {
        // Indices in a row count from that row's first vertex. If the rows before it hold 80
        // vertices, its index 3 becomes 83.
        const auto b = static_cast<std::uint32_t>(p.positions.size());
        p.positions.insert(p.positions.end(), r.positions.begin(), r.positions.end());
        p.normals.insert(p.normals.end(), r.normals.begin(), r.normals.end());
        p.uvs.insert(p.uvs.end(), r.uvs.begin(), r.uvs.end());
        for (std::uint32_t i : r.indices)
            p.indices.push_back(b + i);
    }
    return std::move(p).into_mesh();
}

} // namespace

std::vector<TerrainChunk> build_terrain(engine::TaskPool* pool) {
    // Chunk tiles -1 ..= 320 and corners 0 ..= 320.
    return terrain_from(MapArea(0, 0, 320, 320, pool), pool);
}

engine::Mesh build_water_mesh(engine::TaskPool* pool) {
    return water_from(island_area(pool), pool);
}

// One area serves both builders, so the map is read once; it is the water's area, the larger of
// the two.
IslandMeshes build_island_meshes(engine::TaskPool* pool) {
    const MapArea map = island_area(pool);
    return {terrain_from(map, pool), water_from(map, pool)};
}

// Ends at 332, where the last water quad ends, so the two surfaces cover the same square. The
// index order faces up, as on the tiles.
engine::Mesh build_deep_plane() {
    engine::Mesh mesh;
    mesh.positions = {
        {-12, -0.85f, -12}, {332, -0.85f, -12}, {332, -0.85f, 332}, {-12, -0.85f, 332}};
    mesh.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.uv0.assign(4, glm::vec2(0.0f));
    mesh.indices = engine::Indices32{0, 2, 1, 0, 3, 2};
    return mesh;
}

// Depends only on the coordinates and the tile's kind, so repeated scans find the same props. The
// threshold is out of 1000: about 1.4 percent of grass tiles and 1 percent of desert tiles.
std::optional<Prop> prop_on_tile(std::int32_t x, std::int32_t z) {
    std::uint32_t threshold = 0;
    Prop prop = Prop::Tree;
    switch (shared::map::tile_kind(x, z)) {
    case TileKind::Grass:
        threshold = 14;
        break;
    case TileKind::Desert:
        threshold = 10;
        prop = Prop::Rock;
        break;
    default:
        return std::nullopt;
    }
    // Unsigned arithmetic wraps on overflow by definition, where signed arithmetic would be
    // undefined. Tile (0, 2) gives 2 * 40503 = 81006, whose remainder 6 is below both thresholds,
    // so it gets a prop on grass or desert. Tile (0, 1) gives 503 and stays empty.
    const std::uint32_t h =
        (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(z) * 0x9E37u);
    // Magnitude of h read as signed; the lowest value's magnitude is 2^31.
    const std::uint32_t magnitude = (h & 0x80000000u) ? 0u - h : h;
    if (magnitude % 1000u >= threshold) return std::nullopt;
    return prop;
}

glm::mat4 prop_pose(std::int32_t x, std::int32_t z) {
    const float px = static_cast<float>(x) + 0.5f, pz = static_cast<float>(z) + 0.5f;
    // The same position rule as the texture turn in `push_tile`. Tile (1, 1) gives 2, which is
    // half a turn.
    const std::int32_t r = (x ^ (3 * z)) & 3;
    const float a = static_cast<float>(r) * 1.5707964f;
    // The turn is applied first, about the model's own origin, and the move second; the other
    // order would swing the prop around the world's origin.
    return glm::translate(glm::mat4(1.0f), {px, shared::map::ground_height(px, pz), pz}) *
           glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 1.0f, 0.0f));
}

// One wave along z, one along x and one along the diagonal. The result stays within 0.145 of zero,
// the sum of the three strengths. `WaveTable` repeats these constants, so a change here must be
// made there as well.
float water_wave_height(float x, float z, float t) {
    const float t15 = 1.5f * t, t095 = 0.95f * t, t065 = 0.65f * t;
    return 0.06f * std::sin(0.32f * z + t095) + 0.05f * std::sin(0.45f * x + t15) +
           0.035f * std::sin(0.18f * (x + z) + t065);
}

// Meant to be called again until it succeeds: as long as an asset is missing it returns without
// spawning anything, and once a merged mesh exists it returns at once.
void merge_props(engine::World& world) {
    for (auto [e] : world.query<engine::Entity>(engine::With<MergedProps>{})) {
        (void)e;
        return;
    }
    const auto& world_assets = world.resource<assets::WorldAssets>();
    const auto& gltfs = world.resource<engine::Assets<engine::Gltf>>();
    const auto& nodes = world.resource<engine::Assets<engine::GltfNode>>();
    const auto& gltf_meshes = world.resource<engine::Assets<engine::GltfMesh>>();
    // Index 0 is the tree and index 1 the rock; `roots` and the choice of `f` below use the same
    // order.
    const engine::Gltf* files[2] = {gltfs.get(world_assets.tree), gltfs.get(world_assets.rock)};
    if (!files[0] || !files[1]) return;

    // Roots per file: nodes that are no node's child, in file order.
    bool complete = true;
    std::vector<engine::Handle<engine::GltfNode>> roots[2];
    for (int f = 0; f < 2; ++f) {
        // All child lists must be gathered before roots can be told apart, because a child may
        // come before its parent in the file.
        std::unordered_set<engine::Handle<engine::GltfNode>> children;
        for (auto h : files[f]->nodes) {
            const engine::GltfNode* node = nodes.get(h);
            if (!node) {
                complete = false;
                continue;
            }
            children.insert(node->children.begin(), node->children.end());
        }
        for (auto h : files[f]->nodes) {
            if (!children.count(h)) roots[f].push_back(h);
        }
    }
    // With a node missing, some child could have been taken for a root, so the scan is not
    // started.
    if (!complete) return;
    engine::TaskPool* pool = world.try_resource_mut_unmarked<engine::TaskPool>();

    // The props in scan order: rows looked at side by side, then joined.
    std::vector<std::vector<std::pair<std::int32_t, Prop>>> rows(shared::map::map_size);
    // Each z has its own list, so ranges running at the same time do not share one, and reading
    // the lists by z restores scan order.
    auto scan = [&](std::size_t begin, std::size_t end) {
        for (std::size_t z = begin; z < end; ++z)
            for (std::int32_t x = 0; x < shared::map::map_size; ++x)
                if (const auto prop = prop_on_tile(x, static_cast<std::int32_t>(z)))
                    rows[z].emplace_back(x, *prop);
    };
    if (pool)
        pool->for_each_chunk(rows.size(), 16, scan);
    else
        scan(0, rows.size());

    // Every primitive placed, in the order the merged lists take them: prop by prop, depth
    // first, last pushed first.
    using Material = std::optional<engine::Handle<engine::StandardMaterial>>;
    struct Placed {
        const engine::Mesh* mesh;
        glm::mat4 transform;
        std::size_t vertex = 0, index = 0; // where it goes in its material's lists
    };
    // An ordered map, with primitives that have no material gathered under the empty key.
    std::map<Material, std::vector<Placed>> merged;
    const auto& meshes = world.resource<engine::Assets<engine::Mesh>>();
    std::vector<std::pair<engine::Handle<engine::GltfNode>, glm::mat4>> stack;
    for (std::int32_t z = 0; z < shared::map::map_size && complete; ++z) {
        for (const auto& [x, prop] : rows[static_cast<std::size_t>(z)]) {
            const int f = prop == Prop::Tree ? 0 : 1;
            const glm::mat4 pose = prop_pose(x, z);
            for (auto root : roots[f])
                stack.emplace_back(root, pose);
            while (!stack.empty()) {
                // Copies the entry, because `pop_back` destroys the one on the stack and children
                // are pushed while the copy is still in use.
                const auto [h, parent] = stack.back();
                stack.pop_back();
                const engine::GltfNode* node = nodes.get(h);
                if (!node) {
                    complete = false;
                    continue;
                }
                // Parent first, then the node's own transform, so a child inherits the pose of the
                // prop and of the nodes above it.
                const glm::mat4 w = parent * node->transform.matrix();
                if (node->mesh) {
                    const engine::GltfMesh* gm = gltf_meshes.get(*node->mesh);
                    if (!gm) {
                        complete = false;
                    } else {
                        for (const engine::GltfPrimitive& prim : gm->primitives) {
                            const engine::Mesh* mesh = meshes.get(prim.mesh);
                            if (!mesh) {
                                complete = false;
                                continue;
                            }
                            merged[prim.material].push_back({mesh, w});
                        }
                    }
                }
                for (auto child : node->children)
                    stack.emplace_back(child, w);
            }
            if (!complete) break;
        }
    }
    // Anything still loading: try the whole scan again next frame rather than spawn a part.
    if (!complete) return;

    // Each material's lists sized up front; every placed primitive then writes its own part of
    // them, side by side.
    std::vector<std::pair<MeshParts*, Placed*>> writes;
    // `writes` points into this map and into the vectors of `merged`. Adding further keys to a
    // `std::map` leaves existing entries in place, and the vectors no longer grow, so the pointers
    // stay valid.
    std::map<Material, MeshParts> parts;
    for (auto& [material, placed] : merged) {
        std::size_t vertices = 0, indices = 0;
        for (Placed& p : placed) {
            // Running totals become the offsets. Two primitives of 100 and 60 vertices start at 0
            // and 100, and the list is sized to 160.
            const auto [n, count] = MeshParts::push_size(*p.mesh);
            p.vertex = vertices;
            p.index = indices;
            vertices += n;
            indices += count;
        }
        MeshParts& list = parts[material];
        list.positions.resize(vertices);
        list.normals.resize(vertices);
        list.uvs.resize(vertices);
        list.indices.resize(indices);
        for (Placed& p : placed)
            writes.emplace_back(&list, &p);
    }
    auto write = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            writes[i].first->write(*writes[i].second->mesh, writes[i].second->transform,
                                   writes[i].second->vertex, writes[i].second->index);
    };
    // All reading through the stored mesh pointers has to be over here, before new meshes are
    // added to the same store below.
    if (pool)
        pool->for_each_chunk(writes.size(), 32, write);
    else
        write(0, writes.size());

    auto& materials = world.resource_mut<engine::Assets<engine::StandardMaterial>>();
    auto& mesh_store = world.resource_mut<engine::Assets<engine::Mesh>>();
    auto& cmd = world.commands();
    for (auto& [material, list] : parts) {
        if (list.indices.empty()) continue;
        // The merged mesh gets its own copy of the material. Without a material, or with one that
        // is not in the store, it gets a default one.
        const engine::StandardMaterial* source = material ? materials.get(*material) : nullptr;
        const auto mat = materials.add(source ? *source : engine::StandardMaterial{});
        const auto mesh = mesh_store.add(std::move(list).into_mesh());
        // The vertices are already in world space, so the transform stays at identity.
        // `GameEntity` lets the mesh go when the game state is left, and with it the `MergedProps`
        // mark that holds back the next merge.
        cmd.spawn(GameEntity{}, MergedProps{}, engine::Mesh3d{mesh}, engine::MeshMaterial3d{mat},
                  engine::Transform{});
    }
}

void animate_water(engine::World& world) {
    const float t = world.resource<engine::Time>().elapsed_secs;
    const auto water = world.resource<assets::WorldAssets>().water_material;
    auto& materials = world.resource_mut<engine::Assets<engine::StandardMaterial>>();
    if (!materials.contains(water)) return;
    glm::mat3 uv(1.0f);
    // The third column of a 2D transform is its offset. It is set from the elapsed time and not
    // added up, so the drift does not depend on the frame rate: at t = 10 it is (0.35, 0.245).
    uv[2] = glm::vec3(0.035f * t, 0.7f * (0.035f * t), 1.0f);
    materials.get_mut(water)->uv_transform = uv;
}

namespace {

// The three wave terms of one update for whole-numbered coordinates from `lo` on: the water mesh
// lies on the unit grid, so each sine is taken once per row, column or diagonal instead of once
// per vertex (the same arithmetic, so the same heights).
struct WaveTable {
    // The table covers -256 to 767. Water vertices lie between -12 and 332 and their sums x + z
    // between -24 and 664, so they all find a slot.
    static constexpr std::int32_t lo = -256;
    static constexpr std::int32_t span = 1024;
    std::vector<float> by_z, by_x, by_sum;

    // Must run before `height` is used and with the same t, because the table holds the sines of
    // one moment.
    void fill(float t) {
        const float t15 = 1.5f * t, t095 = 0.95f * t, t065 = 0.65f * t;
        by_z.resize(span);
        by_x.resize(span);
        by_sum.resize(span);
        for (std::int32_t i = 0; i < span; ++i) {
            const auto v = static_cast<float>(lo + i);
            by_z[i] = std::sin(0.32f * v + t095);
            by_x[i] = std::sin(0.45f * v + t15);
            by_sum[i] = std::sin(0.18f * v + t065);
        }
    }
    // Index of a whole-numbered coordinate inside the table, or -1.
    static std::int32_t slot(float v) {
        // The range is tested before the cast, since casting a float that does not fit an integer
        // is undefined; written this way, the test also rejects NaN. For example, -12 gives slot
        // 244, while 2.5 lies in range but is not whole and gives -1.
        if (!(v >= static_cast<float>(lo) && v < static_cast<float>(lo + span))) return -1;
        const auto i = static_cast<std::int32_t>(v);
        return static_cast<float>(i) == v ? i - lo : -1;
    }
    float height(float x, float z, float t) const {
        const std::int32_t ix = slot(x), iz = slot(z), is = slot(x + z);
        // A coordinate off the grid or outside the table falls back to the direct formula, so the
        // table affects speed and not which points are allowed.
        if (ix < 0 || iz < 0 || is < 0) return water_wave_height(x, z, t);
        return 0.06f * by_z[static_cast<std::size_t>(iz)] +
               0.05f * by_x[static_cast<std::size_t>(ix)] +
               0.035f * by_sum[static_cast<std::size_t>(is)];
    }
};

} // namespace

void animate_water_waves(engine::World& world) {
    const auto& time = world.resource<engine::Time>();
    // Kept from one call to the next, so it adds up frame times. With frames of 0.03 seconds the
    // first call returns early, the second reaches 0.06 and updates, and the count starts again
    // from zero.
    float& timer = world.local<float>();
    timer += time.delta_secs;
    if (timer < 0.05f) return;
    // The excess is dropped: at most 20 updates a second.
    timer = 0.0f;
    const float t = time.elapsed_secs;
    // Handles are collected first, so the query is finished before the meshes are opened for
    // writing.
    std::vector<engine::Handle<engine::Mesh>> surfaces;
    for (auto [mesh] : world.query<const engine::Mesh3d>(engine::With<WaterSurface>{}))
        surfaces.push_back(mesh.handle);
    if (surfaces.empty()) return;
    WaveTable& table = world.local<WaveTable>();
    // Filled once before the parallel loop, which then only reads it.
    table.fill(t);
    auto& meshes = world.resource_mut<engine::Assets<engine::Mesh>>();
    for (auto h : surfaces) {
        if (!meshes.contains(h)) continue;
        // Only y is changed. The next update looks up x and z again, so they must stay whole, and
        // the normals remain straight up.
        std::vector<glm::vec3>& positions = meshes.get_mut(h)->positions;
        engine::parallel_for(world, positions.size(), 4096, [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                positions[i].y = table.height(positions[i].x, positions[i].z, t);
        });
    }
}

} // namespace client::world::terrain
