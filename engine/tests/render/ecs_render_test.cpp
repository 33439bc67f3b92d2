/*
 * Runs the entity side of rendering with no graphics context. RenderPlugin adds the system that
 * combines each Transform with those of its ancestors and writes the result to GlobalTransform; it
 * runs inside App::update, or can be called directly on a World. extract_frame then reads the
 * world into a RenderFrame of draw items, lights, cameras and joint matrices. An update therefore
 * has to come between the last change to an entity and the extraction, or the frame would hold old
 * places.
 */
#include "engine/render/components.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/transform_system.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

// An absolute tolerance, as rotations are not exact in floats. Near 400 neighbouring floats are
// about 0.00003 apart, so much larger coordinates would need a looser one.
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::distance(a, b) < 1e-4f;
}

TEST(TransformPropagation, GlobalsFollowTheHierarchyEveryFrame) {
    App app;
    app.add_plugin(RenderPlugin{});
    World& w = app.world();
    Entity root = w.spawn(Transform::from_xyz(10, 0, 0));
    Entity bare = w.spawn_empty(); // no transform: passes the matrix on
    Entity child = w.spawn(Transform::from_xyz(0, 1, 0));
    Entity grandchild = w.spawn(Transform::from_xyz(0, 0, 2));
    w.set_parent(bare, root);
    w.set_parent(child, bare);
    w.set_parent(grandchild, child);
    app.update();
    ASSERT_NE(w.get<GlobalTransform>(grandchild), nullptr);
    EXPECT_TRUE(near(w.get<GlobalTransform>(child)->translation(), {10, 1, 0}));
    EXPECT_TRUE(near(w.get<GlobalTransform>(grandchild)->translation(), {10, 1, 2}));
    // The entity in the middle hands its parent's matrix down but gains no global of its own.
    EXPECT_EQ(w.get<GlobalTransform>(bare), nullptr);

    w.get_mut<Transform>(root)->translation = {0, 5, 0};
    w.get_mut<Transform>(root)->rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    app.update();
    // A quarter turn about +y takes +z to +x, so the local (0, 0, 2) becomes (2, 0, 0). Adding the
    // child's (0, 1, 0) and the root's (0, 5, 0) gives (2, 6, 0).
    EXPECT_TRUE(near(w.get<GlobalTransform>(grandchild)->translation(), {2, 6, 0}));

    // Re-parenting moves the subtree with its new parent.
    Entity other = w.spawn(Transform::from_xyz(-3, 0, 0));
    // The child's own Transform is not written, so the change of parent alone must trigger the
    // work. The old root's turn no longer applies, and the grandchild's offset points along +z
    // again.
    w.set_parent(child, other);
    app.update();
    EXPECT_TRUE(near(w.get<GlobalTransform>(grandchild)->translation(), {-3, 1, 2}));
}

TEST(TransformPropagation, OutsideASystemEverythingIsWorkedOut) {
    World w; // no app: tools and tests call the system directly
    Entity root = w.spawn(Transform::from_xyz(1, 0, 0));
    Entity child = w.spawn(Transform::from_xyz(0, 2, 0));
    w.set_parent(child, root);
    propagate_transforms_system(w);
    EXPECT_TRUE(near(w.get<GlobalTransform>(child)->translation(), {1, 2, 0}));
    w.get_mut<Transform>(root)->translation = {5, 0, 0};
    // The second direct call must notice the moved root too, although no schedule has run in
    // between.
    propagate_transforms_system(w);
    EXPECT_TRUE(near(w.get<GlobalTransform>(child)->translation(), {5, 2, 0}));
}

// Only what changed is worked out again, yet every global follows: a moved leaf, a moved
// parent, a global written by someone else, a new child.
TEST(TransformPropagation, OnlyChangesAreWorkedOutAndEveryGlobalFollows) {
    App app;
    app.add_plugin(RenderPlugin{});
    World& w = app.world();
    Entity a = w.spawn(Transform::from_xyz(1, 0, 0));
    Entity b = w.spawn(Transform::from_xyz(0, 1, 0));
    Entity c = w.spawn(Transform::from_xyz(0, 0, 1));
    Entity other = w.spawn(Transform::from_xyz(-1, 0, 0));
    w.set_parent(b, a);
    w.set_parent(c, b);
    app.update();
    int changed = 0;
    // Counts the globals written since this system last ran. Running after the propagation lets it
    // see the writes of the same update; ahead of it, the count would lag one update behind.
    app.add_systems(Last,
                    [&](World& world) {
                        changed = static_cast<int>(
                            world.query<const GlobalTransform>(Changed<GlobalTransform>{}).count());
                    })
        .after("propagate_transforms");
    app.update(); // the counter's first run sees everything as changed
    app.update();
    // Zero also means the propagation does not rewrite a global with an equal value, as that would
    // mark it changed.
    EXPECT_EQ(changed, 0) << "nothing moved";
    w.get_mut<Transform>(c)->translation.z = 3;
    app.update();
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(near(w.get<GlobalTransform>(c)->translation(), {1, 1, 3}));
    w.get_mut<Transform>(a)->translation.x = 2;
    app.update();
    // Moving a reaches b and c below it, while the unrelated entity is left alone: 3 in all.
    EXPECT_EQ(changed, 3);
    EXPECT_TRUE(near(w.get<GlobalTransform>(c)->translation(), {2, 1, 3}));
    w.get_mut<GlobalTransform>(b)->matrix = glm::mat4(0.0f); // a stray write is undone
    app.update();
    // Rebuilt from a at (2, 0, 0) plus its own (0, 1, 0), though no Transform changed.
    EXPECT_TRUE(near(w.get<GlobalTransform>(b)->translation(), {2, 1, 0}));
    Entity d = w.spawn(Transform::from_xyz(0, 0, 0));
    w.set_parent(d, other);
    w.get_mut<Transform>(d)->translation.y = 4; // a new child appears and moves at once
    app.update();
    EXPECT_TRUE(near(w.get<GlobalTransform>(d)->translation(), {-1, 4, 0}));
}

TEST(ExtractFrame, DrawItemsLightsCamerasAndSkins) {
    App app;
    app.add_plugin(RenderPlugin{});
    World& w = app.world();
    auto& meshes = w.resource_mut<Assets<Mesh>>();
    // An empty mesh will do: extraction still makes an item for it and does not judge whether it
    // can be drawn.
    auto mesh = meshes.add(Mesh{});
    auto mat = w.resource_mut<Assets<StandardMaterial>>().add({});
    w.insert_resource(AmbientLight{Color::srgb(0.85f, 0.85f, 0.9f), 320.0f});

    Transform sun_t;
    // The right-hand factor acts first. The pitch turns forward, -z, into about (0, -0.783,
    // -0.622), and the yaw then swings that to (0.351, -0.783, -0.513).
    sun_t.rotation =
        glm::angleAxis(-0.6f, glm::vec3(0, 1, 0)) * glm::angleAxis(-0.9f, glm::vec3(1, 0, 0));
    w.spawn(DirectionalLight{.illuminance = 12000.0f, .shadows_enabled = true}, sun_t);
    w.spawn(PointLight{}, Transform::from_xyz(410, 8, 396));
    Camera cam;
    // Inactive cameras are still extracted with their flag, so skipping them is left to whoever
    // reads the frame.
    cam.is_active = false;
    w.spawn(Camera3d{}, cam, Transform::from_xyz(0, 0, 5));

    Entity plain = w.spawn(Mesh3d{mesh}, MeshMaterial3d{mat}, Transform{}, NotShadowCaster{});
    Entity joint0 = w.spawn(Transform::from_xyz(0, 0, 0));
    Entity joint1 = w.spawn(Transform::from_xyz(0, 2, 0));
    Entity gone = w.spawn(Transform{});
    // The inverse bind matrix moves down by 1, which puts the joint's bind place at y = 1.
    glm::mat4 ibp1 = glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0));
    // Has no material on purpose: the item must still appear, with an unset material handle.
    Entity skinned =
        w.spawn(Mesh3d{mesh}, Transform::from_xyz(5, 0, 0), NotShadowReceiver{},
                SkinnedMesh{{joint0, joint1, gone},
                            std::make_shared<const std::vector<glm::mat4>>(
                                std::vector<glm::mat4>{glm::mat4(1.0f), ibp1, glm::mat4(1.0f)})});
    w.set_parent(joint0, skinned);
    w.set_parent(joint1, skinned);
    // Despawned after the skin stored it, so the joint list now names an entity that no longer
    // exists.
    w.despawn(gone);
    app.update();

    RenderFrame f;
    extract_frame(w, {800, 600}, 1.5f, f);
    EXPECT_EQ(f.window_size, glm::uvec2(800, 600));
    EXPECT_EQ(f.ambient.brightness, 320.0f);
    ASSERT_TRUE(f.sun);
    // Yaw -0.6 after pitch -0.9: the game's sun, along about (0.351, -0.783, -0.513).
    EXPECT_LT(glm::distance(glm::normalize(f.sun->direction), {0.351f, -0.783f, -0.513f}), 1e-3f);
    ASSERT_EQ(f.point_lights.size(), 1u);
    EXPECT_TRUE(near(f.point_lights[0].position, {410, 8, 396}));
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_FALSE(f.cameras[0].camera.is_active);

    ASSERT_EQ(f.items.size(), 2u);
    const DrawItem* a = nullptr;
    const DrawItem* b = nullptr;
    // Tells the two items apart by their joints, since their order in the list is not relied on.
    for (const DrawItem& i : f.items)
        (i.joint_count ? b : a) = &i;
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->material, mat);
    EXPECT_FALSE(a->casts_shadows);
    EXPECT_TRUE(a->receives_shadows);
    EXPECT_TRUE(b->casts_shadows);
    EXPECT_FALSE(b->receives_shadows);
    EXPECT_FALSE(b->material.is_set());
    // The dead joint keeps its slot; dropping it would shift the matrices that vertices look up by
    // index.
    ASSERT_EQ(b->joint_count, 3u);
    // Joint 1 sits 1 above its bind place: a vertex bound to it moves up by 1 (mesh space).
    glm::vec4 v = f.joint_matrices[b->joint_offset + 1] * glm::vec4(0, 1, 0, 1);
    // The mesh stands at x = 5 and the joints under it inherit that, yet x stays 0 here: the
    // matrices are relative to the mesh, and its world matrix is applied separately.
    EXPECT_TRUE(near(glm::vec3(v), {0, 2, 0}));
    // The lost joint leaves its vertices in place.
    glm::vec4 u = f.joint_matrices[b->joint_offset + 2] * glm::vec4(1, 2, 3, 1);
    EXPECT_TRUE(near(glm::vec3(u), {1, 2, 3}));
    (void)plain;
}

TEST(RenderPlugin, WithoutAContextNothingIsDrawnAndNothingBreaks) {
    App app;
    app.add_plugin(RenderPlugin{});
    // The result is a pointer that is null when there is no context, so callers have to test it.
    EXPECT_EQ(gpu_images(app.world()), nullptr);
    app.update();
}

} // namespace
} // namespace engine
