/*
 * Checks the glTF loader by serialising the two-bone fixture to GLB bytes, parsing them and
 * comparing the result with the numbers the fixture was built from. Tests of valid input go
 * through parse_ok, while those of broken input call parse_gltf directly and look for a failed
 * result. Variants are made by editing the tinygltf model before it is serialised, or the bytes
 * afterwards. The expected indices and counts are literals, so a change to the fixture has to be
 * carried over here.
 */
#include "assets/gltf_fixture.hpp"
#include "engine/assets/gltf_loader.hpp"
#include <gtest/gtest.h>

namespace engine {
namespace {

// Serialises and parses in one go. A failure is reported with the loader's message and yields an
// empty ParsedGltf; the fatal ASSERT macros can't be used in a function that returns a value.
// Callers therefore check sizes before indexing where a failed parse would leave lists empty.
ParsedGltf parse_ok(const tinygltf::Model& model) {
    auto bytes = fixture::glb_bytes(model);
    auto r = parse_gltf(bytes, ".");
    EXPECT_TRUE(r) << r.error;
    return r ? std::move(*r.value) : ParsedGltf{};
}

TEST(GltfLoader, NodesKeepFileOrderTransformsMeshesAndChildren) {
    ParsedGltf f = parse_ok(fixture::two_bone_model());
    ASSERT_EQ(f.nodes.size(), 4u);
    EXPECT_EQ(f.nodes[0].name, "Armature");
    EXPECT_EQ(f.nodes[0].children, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(f.nodes[2].name, "Elbow");
    EXPECT_EQ(f.nodes[2].transform.translation, glm::vec3(0, 1, 0));
    // Mesh and skin are optional, so comparing with 0u also demands that a value is present; index
    // 0 is not the same as none.
    EXPECT_EQ(f.nodes[3].mesh, 0u);
    EXPECT_EQ(f.nodes[3].skin, 0u);
    EXPECT_FALSE(f.nodes[1].mesh.has_value());
    // The armature is the topmost ancestor of every animated node.
    EXPECT_TRUE(f.nodes[0].animation_root);
    // The shoulder is itself the target of a Bend channel, yet it has a parent, so the flag
    // belongs to the armature above it.
    EXPECT_FALSE(f.nodes[1].animation_root);
    ASSERT_EQ(f.scenes.size(), 2u);
    // Scene 1 starts at node 3 although that node is also a child of node 0; scene roots are taken
    // as listed.
    EXPECT_EQ(f.scenes[1].roots, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(f.default_scene, 0u);
}

TEST(GltfLoader, PrimitivesCarryEveryAttributeAndIndexWidth) {
    ParsedGltf f = parse_ok(fixture::two_bone_model());
    ASSERT_EQ(f.meshes.size(), 1u);
    ASSERT_EQ(f.meshes[0].primitives.size(), 2u);
    const Mesh& arm = f.meshes[0].primitives[0].mesh;
    EXPECT_EQ(arm.positions.size(), 6u);
    EXPECT_EQ(arm.positions[5], glm::vec3(0.1f, 2, 0));
    EXPECT_EQ(arm.normals.size(), 6u);
    EXPECT_EQ(arm.uv0[3], glm::vec2(1, 0.5f));
    ASSERT_TRUE(arm.is_skinned());
    // Vertex 2 is the first of the middle row, the one shared by both joints, so a wrong stride or
    // component width would show here.
    EXPECT_EQ(arm.joints[2], glm::u16vec4(0, 1, 0, 0));
    EXPECT_EQ(arm.weights[2], glm::vec4(0.5f, 0.5f, 0, 0));
    // The index width of the file is kept: 16-bit indices for the arm and 32-bit ones for the
    // plain triangle.
    ASSERT_TRUE(std::holds_alternative<Indices16>(arm.indices));
    EXPECT_EQ(std::get<Indices16>(arm.indices).size(), 12u);
    EXPECT_EQ(f.meshes[0].primitives[0].material, 0u);

    const Mesh& plain = f.meshes[0].primitives[1].mesh;
    // Missing normals stay missing; the loader is expected not to make any up.
    EXPECT_TRUE(plain.normals.empty());
    EXPECT_FALSE(f.meshes[0].primitives[1].material.has_value());
    ASSERT_TRUE(std::holds_alternative<Indices32>(plain.indices));
    EXPECT_EQ(std::get<Indices32>(plain.indices), (Indices32{0, 1, 2}));
}

TEST(GltfLoader, MaterialConvertsToStandardMaterial) {
    ParsedGltf f = parse_ok(fixture::two_bone_model());
    ASSERT_EQ(f.materials.size(), 1u);
    const StandardMaterial& m = f.materials[0].material;
    // Linear 1 and 0 are the same in sRGB.
    EXPECT_NEAR(m.base_color.r, 1.0f, 1e-6f);
    EXPECT_EQ(m.base_color.g, 0.0f);
    // Alpha is not a colour channel and passes through without the sRGB conversion.
    EXPECT_EQ(m.base_color.a, 0.5f);
    EXPECT_FLOAT_EQ(m.metallic, 0.25f);
    EXPECT_FLOAT_EQ(m.perceptual_roughness, 0.75f);
    EXPECT_EQ(m.alpha_mode, AlphaMode::Blend);
    EXPECT_TRUE(m.double_sided);
    EXPECT_TRUE(m.unlit);
    EXPECT_EQ(f.materials[0].base_color_texture, 0u);

    ASSERT_EQ(f.textures.size(), 1u);
    const Image& img = f.textures[0];
    EXPECT_EQ(img.width, 2u);
    EXPECT_EQ(img.format, ImageFormat::Rgba8Srgb);
    // Four bytes per pixel, so pixel 1 starts at byte 4 and its green channel is byte 5.
    EXPECT_EQ(img.data[4 * 1 + 1], 255); // second pixel green
    EXPECT_EQ(img.sampler.address_u, AddressMode::Repeat);
    EXPECT_EQ(img.sampler.mag_filter, FilterMode::Nearest);
}

TEST(GltfLoader, LinearBaseColourIsStoredAsSrgbAndDefaultsApply) {
    auto model = fixture::two_bone_model();
    auto& mat = model.materials[0];
    // A fresh material drops the texture, blending and unlit extension in one step, leaving the
    // loader to supply the defaults.
    mat = tinygltf::Material{};
    mat.pbrMetallicRoughness.baseColorFactor = {0.214041, 0.214041, 0.214041, 1.0};
    ParsedGltf f = parse_ok(model);
    const StandardMaterial& m = f.materials[0].material;
    // By the sRGB curve ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.21404, so that linear value must
    // come back as 0.5. The tolerance covers rounding.
    EXPECT_NEAR(m.base_color.r, 0.5f, 1e-3f);
    EXPECT_EQ(m.alpha_mode, AlphaMode::Opaque);
    EXPECT_FALSE(m.double_sided);
    EXPECT_FALSE(m.unlit);
    EXPECT_FALSE(f.materials[0].base_color_texture.has_value());
}

TEST(GltfLoader, ClipsTargetNodesByIndexAndNamePath) {
    ParsedGltf f = parse_ok(fixture::two_bone_model());
    ASSERT_EQ(f.animations.size(), 2u);
    const AnimationClip& bend = f.animations[0];
    EXPECT_EQ(bend.name, "Bend");
    EXPECT_FLOAT_EQ(bend.duration, 1.0f);
    ASSERT_EQ(bend.channels.size(), 2u);
    EXPECT_EQ(bend.channels[0].target_node, 2u);
    // The path runs from the topmost ancestor down to the target, both included. For the armature,
    // which has no parent, it is one name long.
    EXPECT_EQ(bend.channels[0].target_path,
              (std::vector<std::string>{"Armature", "Shoulder", "Elbow"}));
    EXPECT_EQ(bend.channels[0].property, ChannelProperty::Rotation);
    EXPECT_EQ(bend.channels[1].interpolation, Interpolation::Step);
    // Cubic-spline keys keep their values only.
    const AnimationClip& lift = f.animations[1];
    EXPECT_FLOAT_EQ(lift.duration, 2.0f);
    // The file holds six values for two keys; only those at positions 1 and 4 are key values,
    // which leaves two. Translations are stored in a vec4 with w = 0.
    ASSERT_EQ(lift.channels[0].values.size(), 2u);
    EXPECT_EQ(lift.channels[0].values[1], glm::vec4(0, 4, 0, 0));
    EXPECT_EQ(lift.channels[0].target_path, (std::vector<std::string>{"Armature"}));
}

TEST(GltfLoader, SkinJointsAndInverseBindMatrices) {
    ParsedGltf f = parse_ok(fixture::two_bone_model());
    ASSERT_EQ(f.skins.size(), 1u);
    EXPECT_EQ(f.skins[0].joints, (std::vector<std::uint32_t>{1, 2}));
    // glm matrices are indexed by column, so [1][3] is the translation column of the second
    // joint's matrix.
    EXPECT_EQ(f.skins[0].inverse_bind_matrices[1][3], glm::vec4(0, -1, 0, 1));
}

TEST(GltfLoader, UnnamedNodesGetIndexNames) {
    auto model = fixture::two_bone_model();
    // The node keeps its index and its place in the tree; only the name is gone. The made-up name
    // must also turn up in the animation paths, or targets could not be found by path.
    model.nodes[1].name.clear();
    ParsedGltf f = parse_ok(model);
    EXPECT_EQ(f.nodes[1].name, "node1");
    EXPECT_EQ(f.animations[0].channels[0].target_path,
              (std::vector<std::string>{"Armature", "node1", "Elbow"}));
}

// Each case breaks one thing a renderer or spawner would trust.
TEST(GltfLoader, BrokenFilesFailWhole) {
    struct Case {
        const char* what;
        // Edits a fresh fixture model in place. A plain function pointer is enough because the
        // lambdas capture nothing.
        void (*breakit)(tinygltf::Model&);
    };
    const Case cases[] = {
        {"vertex index past the vertex count",
         [](tinygltf::Model& m) {
             auto& acc = m.accessors[std::size_t(m.meshes[0].primitives[1].indices)];
             auto& view = m.bufferViews[std::size_t(acc.bufferView)];
             // The plain triangle has three vertices, so valid indices are 0 to 2. The value is
             // written straight into the shared buffer at the view's offset, over the first 32-bit
             // index.
             std::uint32_t bad = 7;
             std::memcpy(&m.buffers[0].data[view.byteOffset], &bad, 4);
         }},
        {"accessor longer than its view",
         [](tinygltf::Model& m) {
             // 600 normals of 12 bytes need 7200 bytes, but the view holds 6 of them, 72 bytes.
             m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["NORMAL"])].count = 600;
         }},
        {"node with two parents", [](tinygltf::Model& m) { m.nodes[1].children.push_back(3); }},
        {"node tree cycle", [](tinygltf::Model& m) { m.nodes[2].children.push_back(0); }},
        {"skin joint out of range", [](tinygltf::Model& m) { m.skins[0].joints[1] = 9; }},
        {"attribute count differs",
         [](tinygltf::Model& m) {
             // Five texture coordinates against six positions; the accessor itself still fits its
             // view.
             m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["TEXCOORD_0"])].count = 5;
         }},
        {"animation values short",
         [](tinygltf::Model& m) {
             // The rotation sampler has two key times and now a single value.
             m.accessors[std::size_t(m.animations[0].samplers[0].output)].count = 1;
         }},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one breakage can't hide behind another.
        auto model = fixture::two_bone_model();
        c.breakit(model);
        auto bytes = fixture::glb_bytes(model);
        auto r = parse_gltf(bytes, ".");
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(GltfLoader, GarbageAndTruncatedBytesFail) {
    std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'g', 'l', 't', 'f'};
    EXPECT_FALSE(parse_gltf(junk, "."));
    auto bytes = fixture::glb_bytes(fixture::two_bone_model());
    // Half the bytes are gone while the GLB header still states the full length.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(parse_gltf(bytes, "."));
}

// Corrupting any single byte may fail the parse, but must never read out of bounds or crash
// (run under the sanitizer build to see it).
TEST(GltfLoader, SingleByteCorruptionsNeverCrash) {
    const auto good = fixture::glb_bytes(fixture::two_bone_model());
    std::size_t parsed = 0;
    // Visits every third offset with three values each, so the number of parses is about the size
    // of the file in bytes. Each round starts from a clean copy, so corruptions don't add up.
    for (std::size_t i = 0; i < good.size(); i += 3) {
        for (std::uint8_t v : {std::uint8_t(0xFF), std::uint8_t(0x00), std::uint8_t(0x7F)}) {
            auto bytes = good;
            bytes[i] = v;
            if (parse_gltf(bytes, ".")) ++parsed;
        }
    }
    // Shows that the loop reaches successful parses too, not just early rejections.
    EXPECT_GT(parsed, 0u); // most bytes are vertex data
}

} // namespace
} // namespace engine
