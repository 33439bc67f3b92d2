#pragma once
// Base of the app tests that load the fixture arm: a temporary asset root (one per test) holding
// "models/arm.glb", and an app whose plugins the derived fixture adds in its own SetUp.

#include "assets/gltf_fixture.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace engine::test_support {

class ArmAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               (std::string(info->test_suite_name()) + "_" + info->name());
        fixture::write_glb(root / "models/arm.glb", fixture::two_bone_model());
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    World& world() { return app.world(); }
    AssetServer& server() { return world().resource_mut<AssetServer>(); }
    // Runs frames until the server has nothing pending (bounded), then one more.
    void run_until_loaded() {
        for (int i = 0; i < 2000 && server().pending() > 0; ++i) {
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app.update();
    }

    std::filesystem::path root;
    App app;
};

} // namespace engine::test_support
