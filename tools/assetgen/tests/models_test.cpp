// The models as the game reads them back: scene 0, clip order, skins, props, poses, pictures.
#include "asset_files.hpp"
#include "model_preview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace assetgen::test {
namespace {

// The height limits are inclusive and apply to the first frame of the idle clip, in model units.
struct CharacterCase {
    std::string name;
    std::vector<std::string> clips; // names in file order
    float min_height;
    float max_height;
};

// Clip order by index is what the game relies on: player 0 attack, 1 idle, 2 sit, 3 walk;
// mobs 0 attack, 1 idle, 2 walk; the vendor only idles.
const std::vector<CharacterCase> kCharacters = {
    {"player", {"attack", "idle", "sit", "walk"}, 1.7f, 1.9f},
    {"skeleton", {"attack", "idle", "walk"}, 1.5f, 1.75f},
    {"goblin", {"attack", "idle", "walk"}, 1.0f, 1.35f},
    {"orc", {"attack", "idle", "walk"}, 1.6f, 1.9f},
    {"ghoul", {"attack", "idle", "walk"}, 1.2f, 1.6f},
    {"vendor", {"idle"}, 1.7f, 2.1f},
};

// Uses EXPECT because gtest's ASSERT macros can only be used in functions returning void. A failed
// load is recorded and an empty model is returned.
tinygltf::Model load(const std::string& name) {
    auto m = load_glb(asset_path("models/" + name + ".glb"));
    EXPECT_TRUE(m.has_value()) << name;
    return m ? std::move(*m) : tinygltf::Model{};
}

// Samplers may end at different times, so the clip lasts as long as the latest final key. Each
// sampler needs at least one key for back() to be valid.
float clip_duration(const tinygltf::Model& m, int anim) {
    float end = 0.0f;
    for (const auto& s : m.animations[static_cast<std::size_t>(anim)].samplers)
        end = std::max(end, read_floats(m, s.input, 1).back());
    return end;
}

// Measures from the lowest to the highest vertex, so raised weapons count and the distance from
// the ground does not.
float height_of(const std::vector<Triangle>& tris) {
    glm::vec3 lo, hi;
    bounds(tris, lo, hi);
    return hi.y - lo.y;
}

TEST(CharacterModels, SceneZeroAndClipsInTheOrderTheGameLoadsThem) {
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.name);
        const tinygltf::Model m = load(c.name);
        ASSERT_FALSE(m.scenes.empty());
        EXPECT_FALSE(m.scenes[0].nodes.empty());
        // Stops the test on a mismatch, because the loop below indexes m.animations by the
        // expected list.
        ASSERT_EQ(m.animations.size(), c.clips.size());
        for (std::size_t i = 0; i < c.clips.size(); ++i) {
            EXPECT_EQ(m.animations[i].name, c.clips[i]);
            // Checks the length as well as the name: an attack must last 0.45 s within 0.01, and
            // other clips at least half a second.
            const float d = clip_duration(m, static_cast<int>(i));
            if (c.clips[i] == "attack")
                EXPECT_NEAR(d, 0.45f, 0.01f);
            else
                EXPECT_GE(d, 0.5f);
        }
    }
}

TEST(CharacterModels, LoopsEndWhereTheyStart) {
    // A loop whose last key differs from its first would jerk on every repeat.
    for (const CharacterCase& c : kCharacters) {
        const tinygltf::Model m = load(c.name);
        for (std::size_t i = 0; i < c.clips.size(); ++i) {
            // The attack is exempt from having matching ends.
            if (c.clips[i] == "attack") continue;
            SCOPED_TRACE(c.name + " " + c.clips[i]);
            for (const auto& ch : m.animations[i].channels) {
                const auto& s = m.animations[i].samplers[static_cast<std::size_t>(ch.sampler)];
                const int comps = ch.target_path == "rotation" ? 4 : 3;
                const std::vector<float> v = read_floats(m, s.output, comps);
                // Offset of the last key's first component: five rotation keys make 20 floats, so
                // last is 16.
                const std::size_t last = v.size() - static_cast<std::size_t>(comps);
                float dot = 0.0f, diff = 0.0f;
                for (int k = 0; k < comps; ++k) {
                    dot += v[static_cast<std::size_t>(k)] * v[last + static_cast<std::size_t>(k)];
                    diff += std::abs(v[static_cast<std::size_t>(k)] -
                                     v[last + static_cast<std::size_t>(k)]);
                }
                // q and -q are the same rotation, so quaternions are compared by the size of their
                // dot product; above 0.9999 means less than about 1.6 degrees apart. Translations
                // use the summed absolute difference instead.
                if (comps == 4)
                    EXPECT_GT(std::abs(dot), 0.9999f) << "node " << ch.target_node;
                else
                    EXPECT_LT(diff, 1e-4f) << "node " << ch.target_node;
            }
        }
    }
}

TEST(CharacterModels, SkinnedMeshesCarryJointsAndNormalisedWeights) {
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.name);
        const tinygltf::Model m = load(c.name);
        int skinned_nodes = 0;
        for (const tinygltf::Node& n : m.nodes) {
            if (n.mesh < 0) continue;
            // Fatal, because n.skin indexes m.skins just below.
            ASSERT_GE(n.skin, 0) << "every character mesh is skinned";
            ++skinned_nodes;
            const std::size_t joints = m.skins[static_cast<std::size_t>(n.skin)].joints.size();
            EXPECT_GE(joints, 10u);
            for (const auto& p : m.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
                ASSERT_TRUE(p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0"));
                const auto j = read_uints(m, p.attributes.at("JOINTS_0"));
                const auto w = read_floats(m, p.attributes.at("WEIGHTS_0"), 4);
                // Both readers return four values per vertex, so equal sizes mean that each vertex
                // has a full set of joints and weights.
                ASSERT_EQ(j.size(), w.size());
                for (std::size_t v = 0; v < w.size(); v += 4) {
                    // pose_scene sums joint matrices by these weights without normalising them, so
                    // a sum other than 1 would distort the posed mesh.
                    EXPECT_NEAR(w[v] + w[v + 1] + w[v + 2] + w[v + 3], 1.0f, 1e-5f);
                    // Holds for zero-weight slots too, since pose_scene looks up the matrix of all
                    // four joints before multiplying.
                    for (std::size_t k = 0; k < 4; ++k)
                        ASSERT_LT(j[v + k], joints);
                }
            }
        }
        // The whole character must hang on a single mesh node.
        EXPECT_EQ(skinned_nodes, 1);
    }
}

TEST(CharacterModels, StandOnTheGroundFacingPlusZAtTheirSize) {
    std::map<std::string, float> heights;
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.name);
        const tinygltf::Model m = load(c.name);
        // The vendor's only clip is its idle; the others have the attack at index 0.
        const int idle = c.name == "vendor" ? 0 : 1;
        // Every clip keeps the feet on the ground (a skin/rig mismatch would float or sink them).
        for (int a = 0; a < static_cast<int>(m.animations.size()); ++a) {
            const float d = clip_duration(m, a);
            // Samples the start and the three quarter points. The end is left out: for loops it
            // repeats the start.
            for (float t : {0.0f, d * 0.25f, d * 0.5f, d * 0.75f}) {
                glm::vec3 lo, hi;
                bounds(pose_scene(m, a, t), lo, hi);
                // The lowest vertex must be near y = 0 in both directions, so floating and sinking
                // both fail. The sitting clip gets a slightly wider tolerance.
                EXPECT_NEAR(lo.y, 0.0f,
                            m.animations[static_cast<std::size_t>(a)].name == "sit" ? 0.06f : 0.05f)
                    << m.animations[static_cast<std::size_t>(a)].name << " t=" << t;
            }
        }
        const auto tris = pose_scene(m, idle, 0.0f);
        const float h = height_of(tris);
        heights[c.name] = h;
        EXPECT_GE(h, c.min_height);
        EXPECT_LE(h, c.max_height);
        // The feet point forward: near the ground the toes reach further in +z than the heels.
        float front = -1.0f, back = -1.0f;
        // Looks only at vertices below 0.06, so arms, weapons and heads cannot decide the
        // direction. back is the reach towards -z as a positive number: toes at z = 0.2 and heels
        // at z = -0.1 compare 0.2 with 0.1 + 0.05 and pass.
        for (const Triangle& t : tris)
            for (const glm::vec3& p : t.p)
                if (p.y < 0.06f) {
                    front = std::max(front, p.z);
                    back = std::max(back, -p.z);
                }
        EXPECT_GT(front, back + 0.05f);
    }
    // Compared after the loop, once both heights have been stored.
    EXPECT_GT(heights["orc"], heights["goblin"] + 0.3f);
}

// Clip numbers follow the player's order: 0 attack, 1 idle, 2 sit.
TEST(CharacterModels, PlayerSitsLowerAndSwingsTheSwordUp) {
    const tinygltf::Model m = load("player");
    const float standing = height_of(pose_scene(m, 1, 0.0f));
    EXPECT_LT(height_of(pose_scene(m, 2, 0.0f)), 1.3f); // sit
    glm::vec3 lo, hi;
    // 0.135 s is 30% of the 0.45 s attack. The idle height serves as the head's level because the
    // feet stand near y = 0.
    bounds(pose_scene(m, 0, 0.135f), lo, hi); // attack wind-up: the blade rises above the head
    EXPECT_GT(hi.y, standing + 0.1f);
}

TEST(PropModels, HaveNodeHierarchyPrimitivesAndMaterials) {
    for (const std::string name : {"tree", "rock"}) {
        SCOPED_TRACE(name);
        const tinygltf::Model m = load(name);
        ASSERT_FALSE(m.scenes.empty());
        EXPECT_GE(m.materials.size(), 2u);
        EXPECT_TRUE(m.animations.empty());
        EXPECT_TRUE(m.skins.empty());
        int primitives = 0, with_children = 0, transformed = 0;
        // Counts nodes with children and nodes with any transform of their own; tinygltf leaves
        // the vectors empty when the file omits them.
        for (const tinygltf::Node& n : m.nodes) {
            with_children += n.children.empty() ? 0 : 1;
            transformed += (n.translation.empty() && n.rotation.empty() && n.scale.empty()) ? 0 : 1;
        }
        for (const auto& mesh : m.meshes)
            for (const auto& p : mesh.primitives) {
                ++primitives;
                // A primitive without a material has index -1.
                EXPECT_GE(p.material, 0);
                EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
                for (const char* attr : {"POSITION", "NORMAL", "TEXCOORD_0"}) {
                    ASSERT_TRUE(p.attributes.count(attr)) << attr;
                    EXPECT_EQ(
                        m.accessors[static_cast<std::size_t>(p.attributes.at(attr))].componentType,
                        TINYGLTF_COMPONENT_TYPE_FLOAT);
                }
            }
        EXPECT_GE(primitives, 3);
        EXPECT_GE(with_children, 1);
        EXPECT_GE(transformed, 2);
        // Node transforms place the parts: the posed prop stands on the ground, upright.
        glm::vec3 lo, hi;
        // Props have no clips, so -1 poses them from their node transforms alone.
        bounds(pose_scene(m, -1, 0.0f), lo, hi);
        // Only an upper limit: a prop may reach below the ground but must not hover above it.
        EXPECT_LT(lo.y, 0.05f);
        EXPECT_GT(hi.y, name == "tree" ? 3.0f : 0.6f);
    }
}

TEST(AllModels, TrianglesFaceTheWayTheirNormalsPoint) {
    // The renderer culls back faces: a triangle wound against its normals would vanish.
    for (const std::string name :
         {"player", "skeleton", "goblin", "orc", "ghoul", "vendor", "tree", "rock"}) {
        SCOPED_TRACE(name);
        const tinygltf::Model m = load(name);
        int checked = 0, wrong = 0;
        for (const Triangle& t : pose_scene(m, -1, 0.0f)) {
            // The cross product points out of the side from which the corners run
            // counter-clockwise, the same side that render treats as the front.
            const glm::vec3 face = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
            // A triangle with almost no area has no reliable direction, so it is not counted.
            if (glm::length(face) < 1e-9f) continue;
            ++checked;
            // The sum of the corner normals stands for their average, as only the sign matters. A
            // right angle counts as wrong too.
            if (glm::dot(face, t.n[0] + t.n[1] + t.n[2]) <= 0.0f) ++wrong;
        }
        // Keeps the test from passing on an empty or nearly empty model, where wrong would be 0 as
        // well.
        EXPECT_GT(checked, 100);
        EXPECT_EQ(wrong, 0);
    }
}

// ---- pictures -----------------------------------------------------------------------------

Image framed(const tinygltf::Model& m, int anim, float t, float yaw, int size) {
    const auto tris = pose_scene(m, anim, t);
    glm::vec3 lo, hi;
    bounds(tris, lo, hi);
    // The floor of 1 stops the camera from closing in on low models, so a small rock still looks
    // small.
    const float h = std::max(hi.y, 1.0f);
    // The camera backs off in proportion to the height. For h = 1.8 it stands 2.48 away and 0.45
    // above a target at y = 0.864; a 45 degree view then spans about 2.1 units there, leaving a
    // margin.
    const float dist = h * 1.1f + 0.5f;
    const glm::vec3 target(0, h * 0.48f, 0);
    // Yaw 0 looks from +z at the model's front, and 1.57 looks from +x at its side.
    const glm::vec3 eye = target + glm::vec3(std::sin(yaw) * dist, h * 0.25f, std::cos(yaw) * dist);
    return render(tris, eye, target, 0.7854f, size, size, glm::vec4(0.15f, 0.15f, 0.18f, 1));
}

TEST(ContactSheet, ModelsIdleWalkAttackAndThumbnails) {
    // Per model: idle front, idle three-quarter, mid-walk, attack strike (or sit), the mob
    // catalogue thumbnail view (camera 1.5 in front at 1.45 looking at 1.15, 128 px) and the
    // game camera's view from about 25 units away.
    const std::vector<std::string> names = {"player", "skeleton", "goblin", "orc",
                                            "ghoul",  "vendor",   "tree",   "rock"};
    const int cell = 200;
    // One row per model and seven columns; cells without a matching clip keep the background.
    Image sheet(7 * cell, static_cast<int>(names.size()) * cell, glm::vec4(0.1f, 0.1f, 0.12f, 1));
    for (std::size_t r = 0; r < names.size(); ++r) {
        const tinygltf::Model m = load(names[r]);
        const int n = static_cast<int>(m.animations.size());
        // The clip count tells the kinds apart: 4 is the player, 3 a mob, 1 the vendor and 0 a
        // prop. An index of -1 makes pose_scene use the rest pose.
        const int idle = n >= 3 ? 1 : (n == 1 ? 0 : -1);
        const int walk = n == 4 ? 3 : (n == 3 ? 2 : -1);
        const int y = static_cast<int>(r) * cell;
        // A 196 pixel picture placed 2 pixels in leaves an even border inside the 200 pixel cell.
        paste(sheet, framed(m, idle, 0.0f, 0.0f, 196), 2, y + 2);
        paste(sheet, framed(m, idle, 0.0f, 0.8f, 196), cell + 2, y + 2);
        if (walk >= 0) {
            const float d = clip_duration(m, walk);
            // A quarter into the walk is seen from the side, and the half-way frame from nearer
            // the front.
            paste(sheet, framed(m, walk, d * 0.25f, 1.57f, 196), 2 * cell + 2, y + 2);
            paste(sheet, framed(m, walk, d * 0.5f, 0.5f, 196), 3 * cell + 2, y + 2);
        }
        if (n >= 3) paste(sheet, framed(m, 0, 0.135f, 0.9f, 196), 4 * cell + 2, y + 2);
        // For the player, this later moment of the attack covers the picture just pasted, as the
        // background is opaque. The half-size sitting pose must come last to stay visible in the
        // corner.
        if (n == 4) paste(sheet, framed(m, 0, 0.25f, 0.9f, 196), 4 * cell + 2, y + 2);
        if (n == 4) paste(sheet, framed(m, 2, 0.0f, 0.9f, 98), 4 * cell + 100, y + 2);
        const auto pose = pose_scene(m, idle, 0.0f);
        // 36 + 128 + 36 fills the 200 pixel cell, so the thumbnail sits centred at its real size.
        paste(sheet,
              render(pose, {0, 1.45f, 1.5f}, {0, 1.15f, 0}, 0.7854f, 128, 128,
                     glm::vec4(0.15f, 0.15f, 0.18f, 1)),
              5 * cell + 36, y + 36);
        // Game camera: 25 units off, high angle; a narrow view gives the size seen on screen.
        const glm::vec3 eye = glm::vec3(0, 1, 0) + glm::normalize(glm::vec3(0, 0.7f, 0.7f)) * 25.0f;
        // At 25 units, a view of 0.09 radians spans about 2.25 units, or roughly 43 pixels per
        // unit in a 96 pixel picture.
        paste(sheet, render(pose, eye, {0, 1, 0}, 0.09f, 96, 96, glm::vec4(0.3f, 0.5f, 0.25f, 1)),
              6 * cell + 52, y + 52);
    }
    // The pictures are meant to be looked at; the test itself only requires that the sheet can be
    // saved.
    ASSERT_TRUE(save_png(sheet, artifact_path("models_contact_sheet.png")));
}

} // namespace
} // namespace assetgen::test
