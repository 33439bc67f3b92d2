/*
 * Loads real files from a temporary folder through an AssetServer and checks the handles, load
 * states and stores that result. A load call returns its handle at once; the content reaches the
 * stores when apply_loaded runs on the test's thread, which pump repeats until nothing is pending.
 * Tests therefore look at a handle before pump for its identity and after it for its content.
 * Failures are checked by state, by the empty store entry and by the number of lines on stderr.
 */
#include "assets/gltf_fixture.hpp"
#include "engine/assets/asset_server.hpp"
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace engine {
namespace {

class AssetServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps tests that run side by side in separate processes out
        // of each other's folders.
        root = std::filesystem::temp_directory_path() /
               ("assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same seed and test name may have left, since
        // TearDown can fail to delete.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "models");
        std::filesystem::create_directories(root / "textures");
        // The blue value 3 is what a later test looks for in data[2].
        write("textures/a.png", fixture::png_bytes(1, 1, {1, 2, 3, 255}));
        auto glb = fixture::glb_bytes(fixture::two_bone_model());
        write("models/arm.glb", {glb.begin(), glb.end()});
        // The magic "glTF" and version 2, then the end: a GLB header has 12 bytes, so this one
        // breaks off before its length field.
        write("models/broken.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0});
    }
    void TearDown() override {
        // Quietly: on MinGW, tinygltf's file writer keeps what it wrote open until the process
        // ends, so Windows refuses to delete it here.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Opening the stream creates no folders, so the parent of rel must exist already.
    void write(const std::string& rel, const std::vector<unsigned char>& bytes) {
        std::ofstream out(root / rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Runs the per-frame step until nothing is pending (bounded).
    void pump(AssetServer& server) {
        // About five seconds at least before giving up: a load that hangs then shows as a failed
        // check instead of a test that never ends.
        for (int i = 0; i < 5000 && server.pending() > 0; ++i) {
            server.apply_loaded(stores.view());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server.apply_loaded(stores.view());
    }

    std::filesystem::path root;
    // Declared in the fixture, so it outlives the servers, which are locals of the test bodies and
    // work on a view of these stores.
    OwnedAssetStores stores;
};

TEST_F(AssetServerTest, HandlesAreValidAtOnceAndFilledByTheFrameStep) {
    AssetServer server(root, stores.view());
    ImageSampler repeat;
    repeat.address_u = repeat.address_v = AddressMode::Repeat;
    // The sampler passed here has to travel with the load and end up on the stored image.
    auto img = server.load_with_settings("textures/a.png", repeat);
    EXPECT_TRUE(img.is_set());
    EXPECT_EQ(stores.images.get(img), nullptr); // nothing lands before the main-thread step
    EXPECT_EQ(server.load_state(img), LoadState::Loading);
    pump(server);
    ASSERT_NE(stores.images.get(img), nullptr);
    EXPECT_TRUE(server.is_loaded(img));
    EXPECT_EQ(stores.images.get(img)->sampler, repeat);
    EXPECT_EQ(stores.images.get(img)->data[2], 3);
    // A handle made by the store afterwards does not collide with the server's.
    EXPECT_NE(stores.images.add(Image{}), img);
}

// A handle is found again by path, label and settings together, whether the typed call or the
// string form asks for it, and still after the load has finished.
TEST_F(AssetServerTest, SamePathGivesSameHandleAndOtherSettingsAnother) {
    AssetServer server(root, stores.view());
    auto a = server.load<Image>("textures/a.png");
    EXPECT_EQ(server.load_image("textures/a.png"), a);
    ImageSampler nearest;
    nearest.mag_filter = FilterMode::Nearest;
    EXPECT_NE(server.load_with_settings("textures/a.png", nearest), a);
    auto s0 = server.load<Scene>("models/arm.glb#Scene0");
    EXPECT_EQ(server.load_scene("models/arm.glb", 0), s0);
    auto c1 = server.load<AnimationClip>("models/arm.glb#Animation1");
    EXPECT_EQ(server.load<AnimationClip>("models/arm.glb#Animation1"), c1);
    EXPECT_EQ(server.load<Gltf>("models/arm.glb"), server.load_gltf("models/arm.glb"));
    pump(server);
    EXPECT_EQ(server.load<Scene>("models/arm.glb#Scene0"), s0);
}

TEST_F(AssetServerTest, GltfLoadFillsEveryStoreAndLabelledHandles) {
    AssetServer server(root, stores.view());
    // Both labelled parts are requested before the whole file, so the server must fill these
    // handles instead of making new ones when the file arrives.
    auto scene1 = server.load<Scene>("models/arm.glb#Scene1");
    auto clip0 = server.load<AnimationClip>("models/arm.glb#Animation0");
    auto whole = server.load<Gltf>("models/arm.glb");
    pump(server);
    ASSERT_TRUE(server.is_loaded(whole));
    const Gltf* g = stores.gltfs.get(whole);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->nodes.size(), 4u);
    EXPECT_EQ(g->scenes[1], scene1);
    EXPECT_EQ(g->animations[0], clip0);
    EXPECT_EQ(stores.clips.get(clip0)->name, "Bend");
    // A scene's roots are node indices within the file, here node 3, not handles.
    EXPECT_EQ(stores.scenes.get(scene1)->roots, (std::vector<std::uint32_t>{3}));
    // Node 0 lists its children by handle; node 3 names its mesh, whose primitive names a material.
    const GltfNode* armature = stores.gltf_nodes.get(g->nodes[0]);
    EXPECT_EQ(armature->children, (std::vector<Handle<GltfNode>>{g->nodes[1], g->nodes[3]}));
    const GltfNode* arm = stores.gltf_nodes.get(g->nodes[3]);
    ASSERT_TRUE(arm->mesh && arm->skin);
    EXPECT_EQ(arm->skin->joints, (std::vector<Handle<GltfNode>>{g->nodes[1], g->nodes[2]}));
    const GltfMesh* mesh = stores.gltf_meshes.get(*arm->mesh);
    ASSERT_EQ(mesh->primitives.size(), 2u);
    EXPECT_EQ(stores.meshes.get(mesh->primitives[0].mesh)->positions.size(), 6u);
    const StandardMaterial* mat = stores.materials.get(*mesh->primitives[0].material);
    ASSERT_NE(mat, nullptr);
    ASSERT_TRUE(mat->base_color_texture.has_value());
    EXPECT_NE(stores.images.get(*mat->base_color_texture), nullptr);
    // A label asked for after the load resolves at once.
    EXPECT_TRUE(server.is_loaded(server.load<AnimationClip>("models/arm.glb#Animation1")));
}

TEST_F(AssetServerTest, JsonGltfReadsItsBufferBesideIt) {
    std::filesystem::create_directories(root / "models/sub");
    fixture::GltfBuilder b;
    b.model = fixture::two_bone_model();
    // With a file name as its uri the buffer is written as a separate file beside the JSON.
    b.model.buffers[0].uri = "arm.bin";
    tinygltf::TinyGLTF writer;
    // The flags in order: embed images, do not embed buffers, pretty-print, write JSON and not
    // binary.
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&b.model, (root / "models/sub/arm.gltf").string(), true,
                                            false, true, false));
    // Without this check the test could pass on an embedded buffer and prove nothing about reading
    // the file next to it.
    ASSERT_TRUE(std::filesystem::exists(root / "models/sub/arm.bin"));
    AssetServer server(root, stores.view());
    auto clip = server.load<AnimationClip>("models/sub/arm.gltf#Animation1");
    pump(server);
    ASSERT_TRUE(server.is_loaded(clip));
    EXPECT_EQ(stores.clips.get(clip)->name, "Lift");
}

TEST_F(AssetServerTest, MissingAndBrokenFilesLogOneLineAndLeaveHandlesEmpty) {
    AssetServer server(root, stores.view());
    auto missing = server.load_image("textures/none.png");
    auto broken = server.load<Scene>("models/broken.glb#Scene0");
    // This file is sound but has no scene 7, so the label alone fails while Scene0 of the same
    // file loads.
    auto no_scene = server.load<Scene>("models/arm.glb#Scene7");
    auto good = server.load<Scene>("models/arm.glb#Scene0");
    testing::internal::CaptureStderr();
    pump(server);
    std::string log = testing::internal::GetCapturedStderr();
    // One line per failed request: the missing image, the broken file and the absent scene. The
    // good load stays silent.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    EXPECT_NE(log.find("assets: textures/none.png"), std::string::npos) << log;
    EXPECT_NE(log.find("models/broken.glb"), std::string::npos) << log;
    EXPECT_EQ(server.load_state(missing), LoadState::Failed);
    EXPECT_EQ(server.load_state(broken), LoadState::Failed);
    EXPECT_EQ(server.load_state(no_scene), LoadState::Failed);
    EXPECT_EQ(stores.images.get(missing), nullptr);
    EXPECT_EQ(stores.scenes.get(broken), nullptr);
    EXPECT_EQ(stores.scenes.get(no_scene), nullptr);
    EXPECT_TRUE(server.is_loaded(good)); // the rest runs on
}

TEST_F(AssetServerTest, WhatIsNoRegularFileFailsWithOneLineAndNeverStalls) {
    // A folder where a texture should be, and (where the system has them) a named pipe that no
    // one writes to: each a plain load failure, while the loads after them go on.
    std::filesystem::create_directories(root / "textures/water.png");
    std::vector<std::string> odd = {"textures/water.png"};
#ifndef _WIN32
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a loader
    // that simply opened the path would hang here.
    ASSERT_EQ(::mkfifo((root / "textures/pipe.png").c_str(), 0600), 0);
    odd.push_back("textures/pipe.png");
#endif
    AssetServer server(root, stores.view());
    std::vector<Handle<Image>> failed;
    for (const auto& path : odd)
        failed.push_back(server.load_image(path));
    // Requested after the odd ones, so it shows that they do not hold up the queue.
    auto good = server.load_image("textures/a.png");
    testing::internal::CaptureStderr();
    pump(server);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::ptrdiff_t(odd.size())) << log;
    for (std::size_t i = 0; i < odd.size(); ++i) {
        EXPECT_NE(log.find(odd[i]), std::string::npos) << log;
        EXPECT_EQ(server.load_state(failed[i]), LoadState::Failed) << odd[i];
    }
    EXPECT_TRUE(server.is_loaded(good));
}

TEST_F(AssetServerTest, PathsOutsideTheRootAreRefused) {
    std::filesystem::create_directories(root / "inner");
    // The root is the inner folder while textures/a.png lies just outside it. The file does exist,
    // so both failures come from the refusal and not from a missing file.
    AssetServer server(root / "inner", stores.view());
    // Capture starts before the load calls, so a line written by the call itself is counted as
    // well.
    testing::internal::CaptureStderr();
    auto up = server.load_image("../textures/a.png");
    auto abs = server.load_image((root / "textures/a.png").string());
    pump(server);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.load_state(up), LoadState::Failed);
    EXPECT_EQ(server.load_state(abs), LoadState::Failed);
    // Neither path may leave an image behind, not even under another handle.
    EXPECT_EQ(stores.images.size(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(AssetServerTest, UnknownLabelsGiveEmptyHandles) {
    AssetServer server(root, stores.view());
    testing::internal::CaptureStderr();
    // Mesh0 does not name a clip, and the next request has no label at all. Each costs one line on
    // stderr and gives a handle of its own that stays empty.
    auto bad = server.load<AnimationClip>("models/arm.glb#Mesh0");
    auto none = server.load<AnimationClip>("models/arm.glb");
    pump(server);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bad.is_set());
    EXPECT_NE(bad, none);
    EXPECT_EQ(stores.clips.get(bad), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(AssetServerTest, MovedServerKeepsItsLoadsGoing) {
    AssetServer first(root, stores.view());
    auto img = first.load_image("textures/a.png");
    // Moved while the load may still be under way: the new owner must finish it and fill the
    // handle given out by the old one.
    AssetServer moved(std::move(first));
    pump(moved);
    EXPECT_TRUE(moved.is_loaded(img));
    AssetServer other(root, stores.view());
    // Assigning over a live server must bring the table of known paths along, or the same path
    // would now get a new handle.
    other = std::move(moved);
    EXPECT_EQ(other.load_image("textures/a.png"), img);
}

TEST(SplitLabel, SeparatesPathAndLabel) {
    EXPECT_EQ(split_label("models/x.glb#Scene0"),
              (std::pair<std::string, std::string>{"models/x.glb", "Scene0"}));
    // Without a '#' the whole string is the path and the label comes back empty.
    EXPECT_EQ(split_label("models/x.glb"),
              (std::pair<std::string, std::string>{"models/x.glb", ""}));
}

} // namespace
} // namespace engine
