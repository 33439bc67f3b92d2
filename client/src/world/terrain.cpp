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
    const float inv = 1.0f / std::sqrt(glm::dot(v, v));
    if (!std::isfinite(inv) || !(inv > 0.0f)) return {0.0f, 1.0f, 0.0f};
    return v * inv;
}

bool is_kind(std::int32_t x, std::int32_t z, TileKind k) {
    return shared::map::tile_kind(x, z) == k;
}

// Appends two posts and a rail along the water edge from a to b.
void push_railing(MeshParts& p, glm::ivec2 a, glm::ivec2 b) {
    const float ha = shared::map::vertex_height(a.x, a.y);
    const float hb = shared::map::vertex_height(b.x, b.y);
    const float top = std::max(ha, hb) + 0.52f;
    const glm::vec2 fa(a), fb(b);
    for (float t : {0.33333334f, 0.6666667f}) {
        const glm::vec2 at = fa + (fb - fa) * t;
        const float h = ha + (hb - ha) * t;
        push_cuboid(p.positions, p.normals, p.uvs, p.indices,
                    {at.x - 0.04f, h - 0.04f, at.y - 0.04f}, {at.x + 0.04f, top, at.y + 0.04f});
    }
    glm::vec3 lo(std::min(fa.x, fb.x), top - 0.1f, std::min(fa.y, fb.y));
    glm::vec3 hi(std::max(fa.x, fb.x), top, std::max(fa.y, fb.y));
    if (lo.x == hi.x) {
        lo.x -= 0.035f;
        hi.x += 0.035f;
    }
    if (lo.z == hi.z) {
        lo.z -= 0.035f;
        hi.z += 0.035f;
    }
    push_cuboid(p.positions, p.normals, p.uvs, p.indices, lo, hi);
}

// Appends tile (x, z) of kind k, with its railings when it is wood.
void push_tile(MeshParts& p, std::int32_t x, std::int32_t z, TileKind k) {
    const auto b = static_cast<std::uint32_t>(p.positions.size());
    const float h00 = shared::map::vertex_height(x, z);
    const float h10 = shared::map::vertex_height(x + 1, z);
    const float h11 = shared::map::vertex_height(x + 1, z + 1);
    const float h01 = shared::map::vertex_height(x, z + 1);
    const float fx = static_cast<float>(x), fz = static_cast<float>(z);
    const glm::vec3 c[4] = {
        {fx, h00, fz}, {fx + 1, h10, fz}, {fx + 1, h11, fz + 1}, {fx, h01, fz + 1}};
    const float dp = h10 - h00, dq = h11 - h00, dr = h01 - h00;
    const glm::vec3 n = unit_or_up({dr - dp - dq, 2.0f, dp - dq - dr});
    for (const glm::vec3& corner : c) {
        p.positions.push_back(corner);
        p.normals.push_back(n);
    }
    if (k != TileKind::Wood) {
        static constexpr glm::vec2 turns[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const std::uint32_t s = static_cast<std::uint32_t>(x ^ (3 * z)) & 3u;
        for (std::uint32_t i = 0; i < 4; ++i)
            p.uvs.push_back(turns[(s + i) % 4]);
    } else {
        // Planks run along the bridge: swap the axes on bridges that run along z.
        const bool along_z = is_kind(x, z - 1, TileKind::Wood) || is_kind(x, z + 1, TileKind::Wood);
        for (const glm::vec3& corner : c) {
            const glm::vec2 uv(corner.x / 3.0f, corner.z / 3.0f);
            p.uvs.push_back(along_z ? glm::vec2(uv.y, uv.x) : uv);
        }
    }
    for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
        p.indices.push_back(b + i);
    if (k != TileKind::Wood) return;
    const struct {
        glm::ivec2 neighbour, a, b;
    } sides[4] = {
        {{x, z - 1}, {x, z}, {x + 1, z}},
        {{x + 1, z}, {x + 1, z}, {x + 1, z + 1}},
        {{x, z + 1}, {x, z + 1}, {x + 1, z + 1}},
        {{x - 1, z}, {x, z}, {x, z + 1}},
    };
    for (const auto& side : sides) {
        if (is_kind(side.neighbour.x, side.neighbour.y, TileKind::Water))
            push_railing(p, side.a, side.b);
    }
}

} // namespace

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
            uvs.emplace_back(c[f.u] * third, c[f.v] * third);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(b + i);
    }
}

void MeshParts::push(const engine::Mesh& mesh, const glm::mat4& m) {
    const auto b = static_cast<std::uint32_t>(positions.size());
    const std::size_t n = mesh.positions.size();
    if (n == 0) return;
    for (const glm::vec3& p : mesh.positions)
        positions.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const float det = glm::dot(c0, glm::cross(c1, c2));
    const glm::mat3 normal_matrix(glm::cross(c1, c2) / det, glm::cross(c2, c0) / det,
                                  glm::cross(c0, c1) / det);
    if (mesh.normals.size() == n) {
        for (const glm::vec3& nrm : mesh.normals)
            normals.push_back(unit_or_up(normal_matrix * nrm));
    } else {
        normals.insert(normals.end(), n, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    if (mesh.uv0.size() == n)
        uvs.insert(uvs.end(), mesh.uv0.begin(), mesh.uv0.end());
    else
        uvs.insert(uvs.end(), n, glm::vec2(0.0f));
    if (const auto* i16 = std::get_if<engine::Indices16>(&mesh.indices)) {
        for (std::uint16_t i : *i16)
            indices.push_back(b + i);
    } else if (const auto* i32 = std::get_if<engine::Indices32>(&mesh.indices)) {
        for (std::uint32_t i : *i32)
            indices.push_back(b + i);
    } else {
        for (std::uint32_t i = 0; i < n; ++i)
            indices.push_back(b + i);
    }
}

engine::Mesh MeshParts::into_mesh() && {
    engine::Mesh mesh;
    mesh.positions = std::move(positions);
    mesh.normals = std::move(normals);
    mesh.uv0 = std::move(uvs);
    mesh.indices = engine::Indices32(std::move(indices));
    return mesh;
}

std::vector<TerrainChunk> build_terrain() {
    std::vector<TerrainChunk> chunks;
    for (std::int32_t cz = 0; cz < 5; ++cz) {
        for (std::int32_t cx = 0; cx < 5; ++cx) {
            for (std::uint8_t kv = 0; kv < 6; ++kv) {
                const auto k = static_cast<TileKind>(kv);
                MeshParts parts;
                for (std::int32_t z = 64 * cz; z < 64 * cz + 64; ++z) {
                    for (std::int32_t x = 64 * cx; x < 64 * cx + 64; ++x) {
                        if (shared::map::tile_kind(x, z) == k) push_tile(parts, x, z, k);
                    }
                }
                if (parts.indices.empty()) continue;
                chunks.push_back({k, std::move(parts).into_mesh()});
            }
        }
    }
    return chunks;
}

engine::Mesh build_water_mesh() {
    MeshParts p;
    for (std::int32_t z0 = -12; z0 <= 330; z0 += 2) {
        for (std::int32_t x0 = -12; x0 <= 330; x0 += 2) {
            bool wet = false;
            for (std::int32_t j = 0; j <= 2 && !wet; ++j) {
                for (std::int32_t i = 0; i <= 2 && !wet; ++i)
                    wet = shared::map::vertex_height(x0 + i, z0 + j) < 0.02f;
            }
            if (!wet) continue;
            const auto b = static_cast<std::uint32_t>(p.positions.size());
            const float fx = static_cast<float>(x0), fz = static_cast<float>(z0);
            for (glm::vec2 c : {glm::vec2(fx, fz), glm::vec2(fx + 2, fz), glm::vec2(fx + 2, fz + 2),
                                glm::vec2(fx, fz + 2)}) {
                p.positions.emplace_back(c.x, 0.0f, c.y);
                p.normals.emplace_back(0.0f, 1.0f, 0.0f);
                p.uvs.push_back(c * 0.14285715f);
            }
            for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
                p.indices.push_back(b + i);
        }
    }
    return std::move(p).into_mesh();
}

engine::Mesh build_deep_plane() {
    engine::Mesh mesh;
    mesh.positions = {
        {-12, -0.85f, -12}, {332, -0.85f, -12}, {332, -0.85f, 332}, {-12, -0.85f, 332}};
    mesh.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.uv0.assign(4, glm::vec2(0.0f));
    mesh.indices = engine::Indices32{0, 2, 1, 0, 3, 2};
    return mesh;
}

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
    const std::uint32_t h =
        (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(z) * 0x9E37u);
    // Magnitude of h read as signed; the lowest value's magnitude is 2^31.
    const std::uint32_t magnitude = (h & 0x80000000u) ? 0u - h : h;
    if (magnitude % 1000u >= threshold) return std::nullopt;
    return prop;
}

glm::mat4 prop_pose(std::int32_t x, std::int32_t z) {
    const float px = static_cast<float>(x) + 0.5f, pz = static_cast<float>(z) + 0.5f;
    const std::int32_t r = (x ^ (3 * z)) & 3;
    const float a = static_cast<float>(r) * 1.5707964f;
    return glm::translate(glm::mat4(1.0f), {px, shared::map::ground_height(px, pz), pz}) *
           glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 1.0f, 0.0f));
}

float water_wave_height(float x, float z, float t) {
    const float t15 = 1.5f * t, t095 = 0.95f * t, t065 = 0.65f * t;
    return 0.06f * std::sin(0.32f * z + t095) + 0.05f * std::sin(0.45f * x + t15) +
           0.035f * std::sin(0.18f * (x + z) + t065);
}

void merge_props(engine::World& world) {
    for (auto [e] : world.query<engine::Entity>(engine::With<MergedProps>{})) {
        (void)e;
        return;
    }
    const auto& world_assets = world.resource<assets::WorldAssets>();
    const auto& gltfs = world.resource<engine::Assets<engine::Gltf>>();
    const auto& nodes = world.resource<engine::Assets<engine::GltfNode>>();
    const auto& gltf_meshes = world.resource<engine::Assets<engine::GltfMesh>>();
    const engine::Gltf* files[2] = {gltfs.get(world_assets.tree), gltfs.get(world_assets.rock)};
    if (!files[0] || !files[1]) return;

    // Roots per file: nodes that are no node's child, in file order.
    bool complete = true;
    std::vector<engine::Handle<engine::GltfNode>> roots[2];
    for (int f = 0; f < 2; ++f) {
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

    const auto& meshes = world.resource<engine::Assets<engine::Mesh>>();
    std::map<std::optional<engine::Handle<engine::StandardMaterial>>, MeshParts> merged;
    std::vector<std::pair<engine::Handle<engine::GltfNode>, glm::mat4>> stack;
    for (std::int32_t z = 0; z < shared::map::map_size && complete; ++z) {
        for (std::int32_t x = 0; x < shared::map::map_size && complete; ++x) {
            const std::optional<Prop> prop = prop_on_tile(x, z);
            if (!prop) continue;
            const int f = *prop == Prop::Tree ? 0 : 1;
            const glm::mat4 pose = prop_pose(x, z);
            for (auto root : roots[f])
                stack.emplace_back(root, pose);
            // Depth first, last pushed first; the merged vertex order follows this walk.
            while (!stack.empty()) {
                const auto [h, parent] = stack.back();
                stack.pop_back();
                const engine::GltfNode* node = nodes.get(h);
                if (!node) {
                    complete = false;
                    continue;
                }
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
                            merged[prim.material].push(*mesh, w);
                        }
                    }
                }
                for (auto child : node->children)
                    stack.emplace_back(child, w);
            }
        }
    }
    // Anything still loading: try the whole scan again next frame rather than spawn a part.
    if (!complete) return;

    auto& materials = world.resource_mut<engine::Assets<engine::StandardMaterial>>();
    auto& mesh_store = world.resource_mut<engine::Assets<engine::Mesh>>();
    auto& cmd = world.commands();
    for (auto& [material, parts] : merged) {
        if (parts.indices.empty()) continue;
        const engine::StandardMaterial* source = material ? materials.get(*material) : nullptr;
        const auto mat = materials.add(source ? *source : engine::StandardMaterial{});
        const auto mesh = mesh_store.add(std::move(parts).into_mesh());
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
    uv[2] = glm::vec3(0.035f * t, 0.7f * (0.035f * t), 1.0f);
    materials.get_mut(water)->uv_transform = uv;
}

namespace {

// The three wave terms of one update for whole-numbered coordinates from `lo` on: the water mesh
// lies on the unit grid, so each sine is taken once per row, column or diagonal instead of once
// per vertex (the same arithmetic, so the same heights).
struct WaveTable {
    static constexpr std::int32_t lo = -256;
    static constexpr std::int32_t span = 1024;
    std::vector<float> by_z, by_x, by_sum;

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
        if (!(v >= static_cast<float>(lo) && v < static_cast<float>(lo + span))) return -1;
        const auto i = static_cast<std::int32_t>(v);
        return static_cast<float>(i) == v ? i - lo : -1;
    }
    float height(float x, float z, float t) const {
        const std::int32_t ix = slot(x), iz = slot(z), is = slot(x + z);
        if (ix < 0 || iz < 0 || is < 0) return water_wave_height(x, z, t);
        return 0.06f * by_z[static_cast<std::size_t>(iz)] +
               0.05f * by_x[static_cast<std::size_t>(ix)] +
               0.035f * by_sum[static_cast<std::size_t>(is)];
    }
};

} // namespace

void animate_water_waves(engine::World& world) {
    const auto& time = world.resource<engine::Time>();
    float& timer = world.local<float>();
    timer += time.delta_secs;
    if (timer < 0.05f) return;
    // The excess is dropped: at most 20 updates a second.
    timer = 0.0f;
    const float t = time.elapsed_secs;
    std::vector<engine::Handle<engine::Mesh>> surfaces;
    for (auto [mesh] : world.query<const engine::Mesh3d>(engine::With<WaterSurface>{}))
        surfaces.push_back(mesh.handle);
    if (surfaces.empty()) return;
    WaveTable& table = world.local<WaveTable>();
    table.fill(t);
    auto& meshes = world.resource_mut<engine::Assets<engine::Mesh>>();
    for (auto h : surfaces) {
        if (!meshes.contains(h)) continue;
        std::vector<glm::vec3>& positions = meshes.get_mut(h)->positions;
        engine::parallel_for(world, positions.size(), 4096, [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                positions[i].y = table.height(positions[i].x, positions[i].z, t);
        });
    }
}

} // namespace client::world::terrain
