// Mesh lists, the island's terrain, water and props, and the water systems.

#include "world/terrain.hpp"

#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "map/island.hpp"
#include "world/assets.hpp"
#include "world/mod.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace client::world::terrain {
namespace {

using shared::map::TileKind;

// Compares each component with an absolute tolerance. Failures are reported at these lines and do
// not stop the caller, so the printed values are the main clue to which call went wrong.
void expect_vec(glm::vec3 got, glm::vec3 want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Six faces with four vertices each give 24, because corners are not shared between faces that
// differ in normal and texture coordinates. Two triangles a face give 6 * 6 = 36 indices.
TEST(PushCuboid, FacesIndicesAndPlanarUvs) {
    MeshParts p;
    push_cuboid(p.positions, p.normals, p.uvs, p.indices, {0, 0, 0}, {3, 1, 3});
    ASSERT_EQ(p.positions.size(), 24u);
    ASSERT_EQ(p.normals.size(), 24u);
    ASSERT_EQ(p.uvs.size(), 24u);
    ASSERT_EQ(p.indices.size(), 36u);
    // Faces come in a fixed order. The top is first with vertices 0 to 3, and the left is last,
    // starting at 5 * 4 = 20.
    const std::vector<std::uint32_t> top(p.indices.begin(), p.indices.begin() + 6);
    const std::vector<std::uint32_t> left(p.indices.end() - 6, p.indices.end());
    EXPECT_EQ(top, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(left, (std::vector<std::uint32_t>{20, 21, 22, 20, 22, 23}));
    const glm::vec2 top_uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Texture coordinates keep the proportions of the box: the side of length 3 spans 0 to 1,
    // while the height of 1 spans a third. Vertices 16 to 19 belong to the fifth face, the right
    // one.
    const glm::vec2 right_uv[4] = {{1, 0}, {0, 0}, {0, 0.33333334f}, {1, 0.33333334f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.uvs[i], top_uv[i]) << i;
        EXPECT_EQ(p.uvs[16 + i], right_uv[i]) << i;
    }
    // Every triangle faces out: its winding normal agrees with the face normal.
    for (std::size_t t = 0; t < 36; t += 3) {
        const glm::vec3 a = p.positions[p.indices[t]], b = p.positions[p.indices[t + 1]],
                        c = p.positions[p.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), p.normals[p.indices[t]]), 0.0f) << t;
    }
}

// A box of no size is not skipped, so a caller can rely on 24 vertices and 36 indices per call.
// With seven vertices already there, the new indices run from 7 to 7 + 23 = 30.
TEST(PushCuboid, DegenerateBoxStillAppendsEverything) {
    MeshParts p;
    p.positions.resize(7, glm::vec3(0));
    p.normals.resize(7, glm::vec3(0));
    p.uvs.resize(7, glm::vec2(0));
    push_cuboid(p.positions, p.normals, p.uvs, p.indices, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(p.positions.size(), 31u);
    ASSERT_EQ(p.indices.size(), 36u);
    EXPECT_EQ(p.indices.front(), 7u);
    EXPECT_EQ(p.indices.back(), 30u);
}

// Each vertex has its own normal and texture coordinate, so a mix-up in order would show. Indices
// are left out for the tests to add.
engine::Mesh triangle() {
    engine::Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    m.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.uv0 = {{0, 0}, {1, 0}, {0, 1}};
    return m;
}

TEST(MeshPartsPush, OffsetsIndicesAndAgreesAcrossIndexWidths) {
    // Three equal triangles that differ just in their indices: 16 bit, 32 bit and none.
    engine::Mesh m16 = triangle(), m32 = triangle(), none = triangle();
    m16.indices = engine::Indices16{2, 1, 0};
    m32.indices = engine::Indices32{2, 1, 0};
    MeshParts a, b, c;
    for (MeshParts* p : {&a, &b, &c}) {
        // The 100 vertices already present are the offset that every pushed index must gain.
        p->positions.resize(100, glm::vec3(0));
        p->normals.resize(100, glm::vec3(0, 1, 0));
        p->uvs.resize(100, glm::vec2(0));
    }
    const glm::mat4 move = glm::translate(glm::mat4(1.0f), {5, 6, 7});
    a.push(m16, move);
    b.push(m32, move);
    c.push(none, move);
    // The mesh's own order 2, 1, 0 is kept and shifted by 100.
    EXPECT_EQ(a.indices, (std::vector<std::uint32_t>{102, 101, 100}));
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.positions, b.positions);
    // Without indices the vertices are taken in sequence, 0, 1, 2, and get the same shift.
    EXPECT_EQ(c.indices, (std::vector<std::uint32_t>{100, 101, 102}));
    // Vertex 1 at (1, 0, 0) moved by (5, 6, 7).
    expect_vec(a.positions[101], {6, 6, 7});
    EXPECT_EQ(a.uvs[102], glm::vec2(0, 1));
}

// Under uneven scaling a normal must be multiplied by the inverse transpose, or it stops being
// perpendicular to its surface. Scaling x by 2 turns (1, 1, 0) into (0.5, 1, 0), then about
// (0.447, 0.894, 0) at unit length; the plain matrix would give (2, 1, 0). A scale of 0 on an axis
// has no inverse, and then the normal falls back to straight up.
TEST(MeshPartsPush, NormalsFollowTheInverseTranspose) {
    struct Case {
        const char* name;
        glm::vec3 scale;
        glm::vec3 normal_in, normal_out;
    };
    const Case cases[] = {
        {"stretched x keeps unit length",
         {2, 1, 1},
         {1, 1, 0},
         glm::normalize(glm::vec3(0.5f, 1, 0))},
        {"flat axis gives up", {1, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        engine::Mesh m;
        m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        m.normals.assign(3, c.normal_in);
        MeshParts p;
        p.push(m, glm::scale(glm::mat4(1.0f), c.scale));
        ASSERT_EQ(p.normals.size(), 3u) << c.name;
        expect_vec(p.normals[0], c.normal_out);
        EXPECT_NEAR(glm::length(p.normals[0]), 1.0f, 1e-5f) << c.name;
    }
}

// The arrays in MeshParts must stay equally long, because one index addresses all of them. Absent
// normals are filled with up and absent texture coordinates with zero.
TEST(MeshPartsPush, FillsMissingAttributesAndSkipsMeshesWithoutPositions) {
    engine::Mesh bare;
    bare.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    MeshParts p;
    p.push(bare, glm::mat4(1.0f));
    EXPECT_EQ(p.normals, std::vector<glm::vec3>(3, glm::vec3(0, 1, 0)));
    EXPECT_EQ(p.uvs, std::vector<glm::vec2>(3, glm::vec2(0)));
    // A mesh without positions adds neither vertices nor indices, so the counts stay at three.
    p.push(engine::Mesh{}, glm::mat4(1.0f));
    EXPECT_EQ(p.positions.size(), 3u);
    EXPECT_EQ(p.indices.size(), 3u);
}

// The terrain is costly; build it once for the whole suite.
class Island : public ::testing::Test {
protected:
    // The suite owns this one vector through a raw pointer, from before its first test until after
    // its last. All its tests share it, so none of them may change the chunks.
    static void SetUpTestSuite() { chunks_ = new std::vector<TerrainChunk>(build_terrain()); }
    static void TearDownTestSuite() {
        delete chunks_;
        chunks_ = nullptr;
    }
    static std::vector<TerrainChunk>* chunks_;
};
// The static member is only declared inside the class and needs this definition to link.
std::vector<TerrainChunk>* Island::chunks_ = nullptr;

// Compares the mesh with the map itself: every tile brings four vertices of its own, unshared with
// its neighbours, and wood tiles add their railings.
TEST_F(Island, TerrainChunksTilesAndRailings) {
    EXPECT_EQ(chunks_->size(), 66u);
    std::size_t tiles[6] = {}, vertices[6] = {};
    for (std::int32_t z = 0; z < 320; ++z) {
        for (std::int32_t x = 0; x < 320; ++x)
            ++tiles[static_cast<int>(shared::map::tile_kind(x, z))];
    }
    for (const TerrainChunk& c : *chunks_) {
        // Terrain indices have to be the 32-bit kind, since std::get throws when the variant holds
        // another one.
        const auto& idx = std::get<engine::Indices32>(c.mesh.indices);
        EXPECT_EQ(c.mesh.normals.size(), c.mesh.positions.size());
        EXPECT_EQ(c.mesh.uv0.size(), c.mesh.positions.size());
        for (std::uint32_t i : idx)
            ASSERT_LT(i, c.mesh.positions.size());
        // Adds up by kind, because the 66 chunks are more than the six kinds and one kind can be
        // spread over several.
        vertices[static_cast<int>(c.kind)] += c.mesh.positions.size();
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(vertices[k], 4 * tiles[k]) << k;
    // 168 railing sides of three boxes each, 24 vertices a box.
    EXPECT_EQ(vertices[5], 4 * tiles[5] + 168 * 3 * 24);
}

TEST_F(Island, CornerTileReadsWaterHeightsAndFacesUp) {
    const TerrainChunk& first = chunks_->front();
    ASSERT_EQ(first.kind, TileKind::Water);
    const float deep = shared::map::vertex_height(0, 0);
    EXPECT_FLOAT_EQ(deep, -0.8f);
    // Vertex 0 is the tile's low corner and vertex 2 the opposite one at (1, 1); each takes its
    // height from the map vertex below it.
    expect_vec(first.mesh.positions[0], {0, deep, 0});
    expect_vec(first.mesh.positions[2], {1, shared::map::vertex_height(1, 1), 1});
    expect_vec(first.mesh.normals[0], {0, 1, 0});
    const auto& idx = std::get<engine::Indices32>(first.mesh.indices);
    // The two triangles share the diagonal from corner 0 to corner 2, and this winding makes them
    // face up.
    EXPECT_EQ(std::vector<std::uint32_t>(idx.begin(), idx.begin() + 6),
              (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    // s = (0 xor 0) and 3 = 0: corners in order; the next tile x = 1 turns by one.
    EXPECT_EQ(first.mesh.uv0[0], glm::vec2(0, 0));
    EXPECT_EQ(first.mesh.uv0[4], glm::vec2(1, 0));
}

// Walks each wood chunk tile by tile and predicts from the map how far the next tile is. The walk
// relies on a layout where a tile's four vertices are followed directly by its own railing boxes.
TEST_F(Island, WoodTilesGetRailingsOnlyOnWaterSides) {
    // Find a wood tile with exactly two water sides and one with none, and count their boxes.
    std::size_t checked = 0;
    for (const TerrainChunk& c : *chunks_) {
        if (c.kind != TileKind::Wood) continue;
        std::size_t v = 0;
        while (v < c.mesh.positions.size()) {
            // A tile's first vertex is its low corner, a whole number, so cutting it to an integer
            // gives back the tile.
            const glm::vec3 c0 = c.mesh.positions[v];
            const auto x = static_cast<std::int32_t>(c0.x), z = static_cast<std::int32_t>(c0.z);
            // Also catches a wrong stride: landing inside railing vertices would soon give a
            // position that is no wood tile.
            ASSERT_EQ(shared::map::tile_kind(x, z), TileKind::Wood) << x << "," << z;
            int water = 0;
            for (glm::ivec2 n : {glm::ivec2(x, z - 1), glm::ivec2(x + 1, z), glm::ivec2(x, z + 1),
                                 glm::ivec2(x - 1, z)})
                water += shared::map::tile_kind(n.x, n.y) == TileKind::Water;
            // A tile with two water sides takes 4 + 2 * 72 = 148 vertices, one without any takes
            // 4.
            v += 4 + static_cast<std::size_t>(water) * 3 * 24;
            ++checked;
        }
        // Ending exactly on the last vertex shows that no box is left over or absent.
        EXPECT_EQ(v, c.mesh.positions.size());
    }
    // Without a single wood tile the loop would pass while checking nothing.
    EXPECT_GT(checked, 0u);
}

// The sides of tile (x, z) in railing order: neighbour, then the edge's two ends.
std::array<std::array<glm::ivec2, 3>, 4> tile_sides(std::int32_t x, std::int32_t z) {
    // The order is low z, high x, high z, low x. Both ends of an edge are listed from the smaller
    // coordinate to the larger, and the rail check depends on that when it takes the first end as
    // the minimum.
    return {{{{{x, z - 1}, {x, z}, {x + 1, z}}},
             {{{x + 1, z}, {x + 1, z}, {x + 1, z + 1}}},
             {{{x, z + 1}, {x, z + 1}, {x + 1, z + 1}}},
             {{{x - 1, z}, {x, z}, {x, z + 1}}}}};
}

TEST_F(Island, RailingBoxesStandOnTheWaterEdge) {
    // The first wood tile with water beside it, and its first water side.
    const TerrainChunk* wood = nullptr;
    // Will hold the index of the first railing vertex, just past the four vertices of the chosen
    // tile.
    std::size_t base = 0;
    std::array<glm::ivec2, 3> side{};
    for (const TerrainChunk& c : *chunks_) {
        // Once a tile is found, the remaining chunks are skipped.
        if (c.kind != TileKind::Wood || wood) continue;
        for (std::size_t v = 0; v < c.mesh.positions.size() && !wood;) {
            const auto x = static_cast<std::int32_t>(c.mesh.positions[v].x);
            const auto z = static_cast<std::int32_t>(c.mesh.positions[v].z);
            int water = 0;
            for (const auto& s : tile_sides(x, z)) {
                if (shared::map::tile_kind(s[0].x, s[0].y) != TileKind::Water) continue;
                // Keeps the first water side but goes on counting, because the step to the next
                // tile needs the total.
                if (water++ == 0) side = s;
            }
            if (water > 0) {
                wood = &c;
                base = v + 4;
            }
            v += 4 + static_cast<std::size_t>(water) * 3 * 24;
        }
    }
    ASSERT_NE(wood, nullptr);
    // These are ground points, so the second component is the world's z.
    const glm::vec2 a(side[1]), b(side[2]);
    const float ha = shared::map::vertex_height(side[1].x, side[1].y);
    const float hb = shared::map::vertex_height(side[2].x, side[2].y);
    // The top is level and measured from the higher end of the edge. With ends at 0.1 and 0.3,
    // both posts and the rail would reach 0.82.
    const float top = std::max(ha, hb) + 0.52f;
    // Gives the smallest and largest corner of one box by scanning its 24 vertices. Boxes 0 and 1
    // are the posts, box 2 is the rail.
    auto bounds = [&](int box) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 24; ++i) {
            lo = glm::min(lo, wood->mesh.positions[base + 24 * box + i]);
            hi = glm::max(hi, wood->mesh.positions[base + 24 * box + i]);
        }
        return std::pair(lo, hi);
    };
    for (int post = 0; post < 2; ++post) {
        // The posts stand at one third and two thirds of the edge.
        const float t = post == 0 ? 0.33333334f : 0.6666667f;
        const glm::vec2 p = a + (b - a) * t;
        const auto [lo, hi] = bounds(post);
        // A post is 0.08 wide and starts 0.04 below the ground height interpolated along the edge,
        // so it leaves no gap on a slope.
        expect_vec(lo, {p.x - 0.04f, ha + (hb - ha) * t - 0.04f, p.y - 0.04f});
        expect_vec(hi, {p.x + 0.04f, top, p.y + 0.04f});
    }
    // The rail is widened across the edge only.
    const bool along_x = side[1].y == side[2].y;
    const auto [lo, hi] = bounds(2);
    // Along the edge the rail ends flush with the tile corners, so rails of neighbouring tiles
    // meet. Across it reaches 0.035 to either side, and it is 0.1 high.
    expect_vec(lo, {a.x - (along_x ? 0.0f : 0.035f), top - 0.1f, a.y - (along_x ? 0.035f : 0.0f)});
    expect_vec(hi, {b.x + (along_x ? 0.0f : 0.035f), top, b.y + (along_x ? 0.035f : 0.0f)});
}

// Each quad covers 2 by 2 units with four vertices of its own: 20430 * 4 = 81720. The sea starts
// at -12, outside the map, at height 0.
TEST(Water, QuadsCoverTheSeaOnly) {
    const engine::Mesh water = build_water_mesh();
    EXPECT_EQ(water.positions.size(), 81720u);
    EXPECT_EQ(std::get<engine::Indices32>(water.indices).size(), 20430u * 6);
    expect_vec(water.positions[0], {-12, 0, -12});
    expect_vec(water.positions[2], {-10, 0, -10});
    // Texture coordinates are the world position divided by 7, so the pattern runs on across
    // quads, also at negative positions.
    EXPECT_NEAR(water.uv0[2].x, -10.0f / 7.0f, 1e-5f);
    // No quad over a 2 x 2 block of land whose nine corners are all dry.
    for (std::size_t v = 0; v < water.positions.size(); v += 4) {
        const auto x0 = static_cast<std::int32_t>(water.positions[v].x);
        const auto z0 = static_cast<std::int32_t>(water.positions[v].z);
        bool wet = false;
        for (int j = 0; j <= 2; ++j) {
            // A quad two units wide touches three map vertices per axis, nine in all. One below
            // 0.02 is enough to keep it.
            for (int i = 0; i <= 2; ++i)
                wet = wet || shared::map::vertex_height(x0 + i, z0 + j) < 0.02f;
        }
        ASSERT_TRUE(wet) << x0 << "," << z0;
    }
    const engine::Mesh deep = build_deep_plane();
    // The deep plane lies at -0.85, just below the sea floor's -0.8, so the two surfaces do not
    // coincide.
    expect_vec(deep.positions[2], {332, -0.85f, 332});
}

// Placement depends on nothing but the tile coordinates, so the exact totals can be fixed here.
// The merging test counts on the same 504 trees and 4 rocks.
TEST(Props, FixedHashPlacement) {
    int trees = 0;
    std::vector<glm::ivec2> rocks;
    std::optional<glm::ivec2> first_tree;
    bool saw_exact_threshold = false;
    for (std::int32_t z = 0; z < 320; ++z) {
        for (std::int32_t x = 0; x < 320; ++x) {
            const TileKind k = shared::map::tile_kind(x, z);
            const auto prop = prop_on_tile(x, z);
            if (k != TileKind::Grass && k != TileKind::Desert) {
                ASSERT_FALSE(prop) << x << "," << z;
            }
            if (k == TileKind::Grass) {
                // Repeats the hash for this tile. Unsigned multiplication wraps at 32 bits, which
                // the result depends on.
                const std::uint32_t h =
                    (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(z) * 40503u);
                // The hash is read as a signed number and widened to 64 bits before abs, because
                // the smallest 32-bit value has no positive counterpart in 32 bits.
                const auto mag = static_cast<std::uint32_t>(
                    std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(h))));
                // A grass tile with a remainder of exactly 14 must stay empty, which pins down the
                // edge of the range. The flag makes sure the map has at least one such tile.
                if (mag % 1000 == 14) {
                    saw_exact_threshold = true;
                    EXPECT_FALSE(prop) << x << "," << z;
                }
            }
            if (prop == Prop::Tree) {
                ++trees;
                // The scan goes through x within each z, so the first tree and the list of rocks
                // are in that row order.
                if (!first_tree) first_tree = glm::ivec2(x, z);
            }
            if (prop == Prop::Rock) rocks.emplace_back(x, z);
        }
    }
    EXPECT_EQ(trees, 504);
    EXPECT_EQ(first_tree, glm::ivec2(99, 72));
    EXPECT_EQ(rocks, (std::vector<glm::ivec2>{{39, 122}, {40, 125}, {44, 164}, {281, 237}}));
    EXPECT_TRUE(saw_exact_threshold);

    // (99, 72): r = 3, three quarter turns; (1, 0, 0) goes to (cos a, 0, -sin a) = (0, 0, 1).
    const glm::mat4 pose = prop_pose(99, 72);
    // A last component of 0 leaves out the translation, so this checks the rotation alone. The
    // next check reads the translation column, the tile's centre on the ground.
    expect_vec(glm::vec3(pose * glm::vec4(1, 0, 0, 0)), {0, 0, 1});
    expect_vec(glm::vec3(pose[3]), {99.5f, shared::map::ground_height(99.5f, 72.5f), 72.5f});
}

// A small world with the stores and one water surface, stepping the water systems.
struct WaterApp {
    // The material and the mesh must exist before the first update, because the two systems change
    // them in place. A fixed time step makes the elapsed time, and so each wave height,
    // repeatable.
    WaterApp(double step) {
        app.init_resource<engine::Assets<engine::Mesh>>();
        app.init_resource<engine::Assets<engine::StandardMaterial>>();
        auto& materials = app.world().resource_mut<engine::Assets<engine::StandardMaterial>>();
        assets::WorldAssets a;
        a.water_material = materials.add({});
        app.insert_resource(std::move(a));
        engine::Mesh flat;
        // One vertex at the origin shows the effect of time alone, the other at (3, 5) that of
        // position as well.
        flat.positions = {{0, 0, 0}, {3, 0, 5}};
        mesh = app.world().resource_mut<engine::Assets<engine::Mesh>>().add(std::move(flat));
        app.world().spawn(WaterSurface{}, engine::Mesh3d{mesh});
        app.add_systems(engine::Update, animate_water_waves, animate_water);
        app.set_time_step(step);
    }
    glm::vec3 vertex(std::size_t i) {
        return app.world().resource<engine::Assets<engine::Mesh>>().get(mesh)->positions[i];
    }
    engine::App app;
    engine::Handle<engine::Mesh> mesh;
};

// Taken together, the checks place the update interval above 0.045 s and at most 0.06 s: a single
// frame of 0.045 s changes nothing, while two of 0.03 s do.
TEST(WaterWaves, UpdateAtMostEveryFiftiethOfASecondDroppingTheExcess) {
    WaterApp w(0.03);
    w.app.update(); // timer 0.03
    EXPECT_EQ(w.vertex(0).y, 0.0f);
    w.app.update(); // 0.06: update, timer back to 0
    const float t = w.app.world().resource<engine::Time>().elapsed_secs;
    // At x = z = 0 the position drops out of the three waves, leaving sines of time alone.
    EXPECT_FLOAT_EQ(w.vertex(0).y, 0.06f * std::sin(0.95f * t) + 0.05f * std::sin(1.5f * t) +
                                       0.035f * std::sin(0.65f * t));
    EXPECT_FLOAT_EQ(w.vertex(1).y, water_wave_height(3, 5, t));
    // Waves move vertices up and down; x stays as it was.
    EXPECT_EQ(w.vertex(1).x, 3.0f);

    // With 0.045 s frames only every second frame updates; a carried excess would update more.
    WaterApp v(0.045);
    int updates = 0;
    float last = v.vertex(0).y;
    for (int i = 0; i < 8; ++i) {
        v.app.update();
        // Adds 1 when the height differs from the frame before. The timer reads 0.045, then 0.09
        // and is reset, so frames 2, 4, 6 and 8 update. Over the total of 0.36 s, a timer that
        // kept its excess would fit in about six or more.
        updates += v.vertex(0).y != last;
        last = v.vertex(0).y;
    }
    EXPECT_EQ(updates, 4);
}

TEST(WaterWaves, TextureDriftsWithElapsedTime) {
    // Four steps of 0.5 s make 2 s of elapsed time, so the expected drift is 0.07 in x and 0.049
    // in y.
    WaterApp w(0.5);
    for (int i = 0; i < 4; ++i)
        w.app.update();
    const auto& a = w.app.world().resource<assets::WorldAssets>();
    const glm::mat3 uv = w.app.world()
                             .resource<engine::Assets<engine::StandardMaterial>>()
                             .get(a.water_material)
                             ->uv_transform;
    EXPECT_FLOAT_EQ(uv[2].x, 0.035f * 2.0f);
    EXPECT_FLOAT_EQ(uv[2].y, 0.7f * 0.035f * 2.0f);
    // The third column holds the shift; the first two stay those of the identity, so the texture
    // is neither turned nor scaled.
    EXPECT_EQ(uv[0], glm::vec3(1, 0, 0));
    EXPECT_EQ(uv[1], glm::vec3(0, 1, 0));
}

} // namespace
} // namespace client::world::terrain
