// CPU cost of preparing one frame for the renderer, without the GPU's own work: joint matrices
// of 100 skinned models, the check and layout of an 81,720-vertex mesh changed this frame (with
// the copy a driver makes of its data), and planning 100 skinned + 70 static + 1 water draws
// (culling, sorting, shadow casters) for one camera with a shadowed sun.
#include "engine/render/components.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/plan.hpp"
#include "engine/render/skinning.hpp"
#include "engine/render/transform_system.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Stands in for glBufferSubData: copies every attribute block and the indices once.
struct CopyingUploader : MeshUploader {
    std::vector<std::byte> staging;
    void upload(Handle<Mesh>, const Mesh& m, const MeshLayout& l) override {
        // Indices go right after the vertex blocks. Eight bytes per vertex are enough for the grid
        // meshes: each quad has 4 vertices and 6 four-byte indices, so it needs 24 bytes and gets
        // 32.
        staging.resize(l.vertex_bytes + m.positions.size() * 8);
        // Copies one attribute to its offset in the layout, skipping attributes the layout marks
        // absent.
        auto put = [&](std::size_t off, const auto& v) {
            if (off != MeshLayout::absent)
                std::memcpy(staging.data() + off, v.data(), v.size() * sizeof(v[0]));
        };
        put(l.position_offset, m.positions);
        put(l.normal_offset, m.normals);
        put(l.uv0_offset, m.uv0);
        if (auto* i32 = std::get_if<Indices32>(&m.indices))
            std::memcpy(staging.data() + l.vertex_bytes, i32->data(), i32->size() * 4);
    }
    // The staging buffer is shared by all meshes and resized on each upload, so there is nothing
    // to free per mesh.
    void release(Handle<Mesh>) override {}
};

// Builds a flat grid in the xz plane where each quad has its own four vertices, none shared with
// its neighbours. A 64 by 64 grid therefore has 4,096 quads, 16,384 vertices and 24,576 indices.
Mesh grid(int quads_x, int quads_z, float step) {
    Mesh m;
    std::vector<std::uint32_t> idx;
    for (int z = 0; z < quads_z; ++z)
        for (int x = 0; x < quads_x; ++x) {
            // The base index must be read before the four corners are appended, as the quad's
            // indices count from it.
            auto b = std::uint32_t(m.positions.size());
            float x0 = x * step, z0 = z * step;
            m.positions.insert(
                m.positions.end(),
                {{x0, 0, z0}, {x0 + step, 0, z0}, {x0 + step, 0, z0 + step}, {x0, 0, z0 + step}});
            m.normals.insert(m.normals.end(), 4, {0, 1, 0});
            m.uv0.insert(m.uv0.end(), {{x0, z0}, {x0 + 1, z0}, {x0 + 1, z0 + 1}, {x0, z0 + 1}});
            // Both triangles wind counter-clockwise seen from above, which agrees with the +y
            // normals. Swapping two indices would turn a triangle's face downwards.
            idx.insert(idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        }
    m.indices = Indices32(idx);
    return m;
}

// The water: 20,430 quads = 81,720 vertices.
Mesh water_mesh() {
    // 227 * 90 is exactly 20,430 quads, so the resizes below keep the sizes as they are and pin
    // them to the stated count.
    Mesh m = grid(227, 90, 2.0f);
    m.positions.resize(81720);
    m.normals.resize(81720);
    m.uv0.resize(81720);
    std::get<Indices32>(m.indices).resize(20430 * 6);
    return m;
}

// An 8 by 8 grid of 256 vertices, each bound to two neighbouring joints with weights that sum to
// 1. The indices wrap at 20, so vertex 19 uses joints 19 and 0; both benchmarks must supply at
// least 20 joints per model.
Mesh skinned_model() {
    Mesh m = grid(8, 8, 0.1f);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        m.joints.push_back(glm::u16vec4(i % 20, (i + 1) % 20, 0, 0));
        m.weights.push_back({0.7f, 0.3f, 0, 0});
    }
    return m;
}

// Builds the draw items by hand each round, without a World, so the cost is that of the mesh sync,
// the joint matrices and the plan alone.
void BM_PrepareFrame(benchmark::State& state) {
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    MeshSync sync;
    CopyingUploader up;

    // 70 terrain-like static meshes of 4,096 quads over a 5 x 14 field of 64-unit chunks.
    std::vector<Handle<Mesh>> statics;
    // The same chunk is added 70 times under separate handles, so the draws refer to 70 different
    // meshes.
    Mesh chunk = grid(64, 64, 1.0f);
    for (int i = 0; i < 70; ++i)
        statics.push_back(meshes.add(chunk));
    auto water = meshes.add(water_mesh());
    auto model = meshes.add(skinned_model());
    // This first sync handles the newly added meshes before timing starts, which leaves only the
    // water to upload in the loop.
    sync.sync(meshes, up);

    StandardMaterial blend;
    blend.alpha_mode = AlphaMode::Blend;
    auto water_mat = materials.add(blend);
    std::vector<Handle<StandardMaterial>> mats;
    for (int i = 0; i < 6; ++i)
        mats.push_back(materials.add({}));

    RenderFrame frame;
    frame.window_size = {1920, 1080};
    frame.sun =
        SunView{{.illuminance = 12000, .shadows_enabled = true}, {0.351f, -0.783f, -0.513f}};
    Transform eye = Transform::from_xyz(169.9f, 20.0f, 253.9f);
    eye.look_at({160, 0.6f, 244});
    frame.cameras.push_back({Camera{}, {eye.matrix()}});

    constexpr int models = 100, joints = 20;
    std::vector<glm::mat4> joint_globals(joints), ibp(joints, glm::mat4(1.0f));
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        // The water was rewritten this frame.
        meshes.get_mut(water);
        // get_mut above is called just to mark the water as changed; its result is not used. The
        // sync has to follow it and come before plan_frame, which reads `sync`.
        sync.sync(meshes, up);

        // Items and matrices are cleared together, because each item's joint_offset points into
        // joint_matrices.
        frame.items.clear();
        frame.joint_matrices.clear();
        for (int i = 0; i < 70; ++i) {
            DrawItem item;
            item.mesh = statics[std::size_t(i)];
            item.material = mats[std::size_t(i % 6)];
            // The factor 0.35 also scales the spacing, so chunks sit 22.4 units apart. Item 37 is
            // column 2, row 7, which puts it at x 44.8, z 156.8.
            item.world = glm::translate(glm::mat4(1.0f),
                                        glm::vec3((i % 5) * 64.0f, 0, (i / 5) * 64.0f) * 0.35f);
            frame.items.push_back(item);
        }
        for (int m = 0; m < models; ++m) {
            // Models stand ten to a row, 4 units apart: model 57 is at x 168, z 244, close to the
            // point the camera looks at.
            glm::mat4 world = glm::translate(
                glm::mat4(1.0f), glm::vec3(140 + (m % 10) * 4.0f, 0, 224 + (m / 10) * 4.0f));
            for (int j = 0; j < joints; ++j)
                joint_globals[std::size_t(j)] =
                    world * glm::rotate(glm::mat4(1.0f), std::sin(t + j), glm::vec3(1, 0, 0));
            DrawItem item;
            item.mesh = model;
            item.material = mats[0];
            item.world = world;
            // The offset is taken before this model's matrices are appended, so it names the first
            // of them. With 20 per model, model 3 starts at 60.
            item.joint_offset = std::uint32_t(frame.joint_matrices.size());
            append_joint_matrices(world, joint_globals, ibp, frame.joint_matrices);
            item.joint_count = joints;
            frame.items.push_back(item);
        }
        DrawItem w;
        w.mesh = water;
        w.material = water_mat;
        w.casts_shadows = w.receives_shadows = false;
        frame.items.push_back(w);

        // The plan is new in each round, so building and freeing its storage is timed.
        // BM_PrepareWorldFrame keeps one plan across rounds instead.
        FramePlan plan;
        plan_frame(frame, materials, images, sync, plan);
        benchmark::DoNotOptimize(plan.passes.data());
        benchmark::DoNotOptimize(up.staging.data());
    }
}
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMillisecond);

// The same frame held in a world: transform propagation over every entity (100 models of 20
// joint entities each), extraction with skin matrices, the water's re-upload and the plan.
void BM_PrepareWorldFrame(benchmark::State& state) {
    World world;
    Assets<Mesh> meshes;
    Assets<StandardMaterial> materials;
    Assets<Image> images;
    MeshSync sync;
    CopyingUploader up;
    Mesh chunk = grid(64, 64, 1.0f);
    std::vector<Handle<StandardMaterial>> mats;
    for (int i = 0; i < 6; ++i)
        mats.push_back(materials.add({}));
    for (int i = 0; i < 70; ++i)
        world.spawn(Mesh3d{meshes.add(chunk)}, MeshMaterial3d{mats[std::size_t(i % 6)]},
                    Transform::from_xyz((i % 5) * 22.0f, 0, (i / 5) * 22.0f));
    auto water = meshes.add(water_mesh());
    world.spawn(Mesh3d{water}, Transform{}, NotShadowCaster{}, NotShadowReceiver{});
    auto model = meshes.add(skinned_model());
    constexpr int models = 100, joints = 20;
    std::vector<Entity> all_joints;
    for (int m = 0; m < models; ++m) {
        Entity root =
            world.spawn(Transform::from_xyz(140 + (m % 10) * 4.0f, 0, 224 + (m / 10) * 4.0f));
        SkinnedMesh skin;
        Entity parent = root;
        // Each joint is the child of the one before, giving a chain 20 levels deep in which every
        // global matrix depends on its parent's. At rest joint 0 is 0.1 above the root and joint
        // 19 is 2.0 above it.
        for (int j = 0; j < joints; ++j) {
            Entity joint = world.spawn(Transform::from_xyz(0, 0.1f, 0));
            world.set_parent(joint, parent);
            parent = joint;
            skin.joints.push_back(joint);
            all_joints.push_back(joint);
        }
        // One bind matrix per joint, in the same order as skin.joints; the two lists must keep
        // equal lengths.
        skin.inverse_bindposes = std::make_shared<const std::vector<glm::mat4>>(
            std::vector<glm::mat4>(joints, glm::mat4(1.0f)));
        // The mesh hangs from the root beside the joint chain, not below it. The skin is moved in,
        // so its joint list must be complete by now.
        Entity mesh_entity =
            world.spawn(Mesh3d{model}, MeshMaterial3d{mats[0]}, Transform{}, std::move(skin));
        world.set_parent(mesh_entity, root);
    }
    Transform eye = Transform::from_xyz(169.9f, 20.0f, 253.9f);
    eye.look_at({160, 0.6f, 244});
    world.spawn(Camera3d{}, Camera{}, eye);
    Transform sun;
    sun.look_to({0.351f, -0.783f, -0.513f});
    world.spawn(DirectionalLight{.illuminance = 12000, .shadows_enabled = true}, sun);
    sync.sync(meshes, up);

    // Frame and plan live outside the loop, so their storage can be reused from round to round.
    RenderFrame frame;
    FramePlan plan;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.016f;
        // Animation has moved every joint; the water was rewritten.
        for (std::size_t i = 0; i < all_joints.size(); ++i)
            world.get_mut<Transform>(all_joints[i])->rotation =
                glm::angleAxis(std::sin(t + float(i)), glm::vec3(1, 0, 0));
        meshes.get_mut(water);
        // The order matters: global transforms must be current before extract_frame reads the
        // world, and both the water's sync and the extracted frame must be ready before
        // plan_frame.
        propagate_transforms_system(world);
        sync.sync(meshes, up);
        extract_frame(world, {1920, 1080}, 1.0f, frame);
        plan_frame(frame, materials, images, sync, plan);
        benchmark::DoNotOptimize(plan.passes.data());
    }
}
BENCHMARK(BM_PrepareWorldFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace engine

BENCHMARK_MAIN();
