#include "engine/render/shadow_fit.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr std::uint32_t map_size = 2048;
const glm::vec3 game_sun = glm::normalize(glm::vec3(0.351f, -0.783f, -0.513f));
// The island with its trees, and the sea's deep plane under it.
const Bounds3 island{{-12.0f, -0.85f, -12.0f}, {332.0f, 6.0f, 332.0f}};

glm::mat4 clip_from(glm::vec3 eye, glm::vec3 target, float aspect, float far = 1000.0f) {
    Transform t = Transform::from_xyz(eye.x, eye.y, eye.z);
    t.look_at(target);
    Projection p;
    p.perspective.far = far;
    return p.matrix(aspect) * camera_view_matrix(GlobalTransform{t.matrix()});
}

// The game's follow camera over `focus` at `zoom`, on a 16:9 window.
glm::mat4 follow_camera(glm::vec3 focus, float zoom) {
    return clip_from(focus + glm::vec3(9.9f, 20.0f, 9.9f) * zoom, focus + glm::vec3(0, 0.6f, 0),
                     16.0f / 9.0f);
}

glm::vec3 light_ndc(const ShadowFit& fit, glm::vec3 p) {
    const glm::vec4 c = fit.light_view_projection * glm::vec4(p, 1.0f);
    return glm::vec3(c) / c.w;
}

// Where the view ray through the window point (x, y in -1..1) meets the ground plane y = h.
glm::vec3 ground_hit(const glm::mat4& clip, glm::vec2 ndc, float h) {
    const glm::mat4 inv = glm::inverse(clip);
    const glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f), b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 n = glm::vec3(a) / a.w, f = glm::vec3(b) / b.w;
    return n + (f - n) * ((h - n.y) / (f.y - n.y));
}

struct FitCase {
    std::string name;
    glm::vec3 sun;
    glm::mat4 camera;
    Bounds3 scene;
    float max_texel; // the coverage stays sharp: world units per shadow map texel at most this
};

// Every corner of what the camera sees lies inside the shadow map with room for the filter, and
// the scene between each of them and the light lies inside its depth range, so no caster is cut.
TEST(FitSunShadow, CoversEverythingTheCameraSeesAndEveryCasterBetweenItAndTheLight) {
    const FitCase cases[] = {
        {"follow camera, near zoom", game_sun, follow_camera({160, 0, 244}, 0.6f), island, 0.015f},
        {"follow camera, zoom 1", game_sun, follow_camera({160, 0, 244}, 1.0f), island, 0.025f},
        {"follow camera, far zoom", game_sun, follow_camera({160, 0, 244}, 1.8f), island, 0.04f},
        {"far zoom at the island's corner", game_sun, follow_camera({2, 0, 3}, 1.8f), island,
         0.06f},
        {"sun straight down", {0, -1, 0}, follow_camera({100, 0, 100}, 1.8f), island, 0.06f},
        {"sun low from the side", glm::normalize(glm::vec3(-1.0f, -0.2f, 0.1f)),
         follow_camera({100, 0, 100}, 1.0f), island, 0.1f},
        {"preview camera seeing only its stage", game_sun,
         clip_from({400, 1.1f, 402.6f}, {400, 0.85f, 400}, 1.0f, 8.0f),
         Bounds3{{-12, -0.85f, -12}, {426, 6, 401}}, 0.01f},
        {"camera on the horizon, bounded by the scene", game_sun,
         clip_from({160, 2, 330}, {160, 2, 0}, 16.0f / 9.0f), island, 0.5f},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = fit_sun_shadow(c.sun, c.camera, c.scene, map_size);
        ASSERT_TRUE(fit);
        EXPECT_GT(fit->texel_size, 0.0f);
        EXPECT_LE(fit->texel_size, c.max_texel);
        std::vector<glm::vec3> seen;
        view_inside_box(c.camera, c.scene, seen);
        ASSERT_GE(seen.size(), 4u);
        const float edge = 1.0f - 2.0f / float(map_size); // one texel inside on every side
        for (const glm::vec3& p : seen) {
            const glm::vec3 q = light_ndc(*fit, p);
            EXPECT_LE(std::abs(q.x), edge) << p.x << "," << p.y << "," << p.z;
            EXPECT_LE(std::abs(q.y), edge) << p.x << "," << p.y << "," << p.z;
            EXPECT_LE(std::abs(q.z), 1.0f) << p.x << "," << p.y << "," << p.z;
            // Back towards the light up to where the ray leaves the scene: a caster anywhere on
            // that segment must be in the map's depth range.
            const glm::vec3 to_light = -glm::normalize(c.sun);
            float t_exit = 1e9f;
            for (int k = 0; k < 3; ++k) {
                if (to_light[k] > 1e-6f)
                    t_exit = std::min(t_exit, (c.scene.max[k] - p[k]) / to_light[k]);
                if (to_light[k] < -1e-6f)
                    t_exit = std::min(t_exit, (c.scene.min[k] - p[k]) / to_light[k]);
            }
            EXPECT_GE(light_ndc(*fit, p + to_light * t_exit).z, -1.0f);
        }
    }
}

// The ground at the window's four corners is in the map: the top of a far-zoom view included.
TEST(FitSunShadow, GroundAtEveryCornerOfTheWindowIsCoveredAtEveryZoom) {
    for (float zoom : {0.6f, 1.0f, 1.4f, 1.8f}) {
        const glm::mat4 cam = follow_camera({160, 0, 244}, zoom);
        const auto fit = fit_sun_shadow(game_sun, cam, island, map_size);
        ASSERT_TRUE(fit);
        for (glm::vec2 ndc :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
            const glm::vec3 q = light_ndc(*fit, ground_hit(cam, ndc, 0.0f));
            EXPECT_LT(std::abs(q.x), 1.0f)
                << "zoom " << zoom << " corner " << ndc.x << "," << ndc.y;
            EXPECT_LT(std::abs(q.y), 1.0f)
                << "zoom " << zoom << " corner " << ndc.x << "," << ndc.y;
        }
    }
}

// A camera gliding over level ground keeps the texel size, and a fixed point stays at the same
// spot inside its texel, so shadow edges do not shimmer while the player walks.
TEST(FitSunShadow, ShadowsHoldStillWhileTheCameraGlides) {
    const glm::vec3 p{171.3f, 0.0f, 250.7f};
    const auto first =
        fit_sun_shadow(game_sun, follow_camera({160, 0, 244}, 1.8f), island, map_size);
    ASSERT_TRUE(first);
    auto texel_phase = [&](const ShadowFit& fit) {
        const glm::vec2 t = (glm::vec2(light_ndc(fit, p)) * 0.5f + 0.5f) * float(map_size);
        return t - glm::floor(t);
    };
    for (glm::vec3 step :
         {glm::vec3(0.37f, 0, 0), glm::vec3(3.1f, 0, -5.9f), glm::vec3(-12.6f, 0, 7.3f)}) {
        const auto moved = fit_sun_shadow(
            game_sun, follow_camera(glm::vec3(160, 0, 244) + step, 1.8f), island, map_size);
        ASSERT_TRUE(moved);
        EXPECT_FLOAT_EQ(moved->texel_size, first->texel_size);
        const glm::vec2 a = texel_phase(*first), b = texel_phase(*moved);
        EXPECT_NEAR(a.x, b.x, 0.02f);
        EXPECT_NEAR(a.y, b.y, 0.02f);
    }
}

TEST(FitSunShadow, NoneWhenTheCameraSeesNothingOfTheScene) {
    struct Case {
        const char* name;
        glm::mat4 camera;
        Bounds3 scene;
    };
    const Case cases[] = {
        {"scene behind the camera", clip_from({0, 5, 0}, {0, 5, -10}, 1.0f),
         Bounds3{{-1, 0, 5}, {1, 2, 7}}},
        {"scene past the far plane", clip_from({400, 1, 402}, {400, 1, 400}, 1.0f, 8.0f), island},
        {"nothing drawn", follow_camera({160, 0, 244}, 1.0f), Bounds3{}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(fit_sun_shadow(game_sun, c.camera, c.scene, map_size)) << c.name;
}

TEST(ViewInsideBox, CornersOfTheMeeting) {
    std::vector<glm::vec3> pts;
    // A box wholly inside the view: its own eight corners.
    const glm::mat4 cam = clip_from({0, 0, 10}, {0, 0, 0}, 1.0f);
    view_inside_box(cam, Bounds3{{-1, -1, -1}, {1, 1, 1}}, pts);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f};
        bool found = false;
        for (const glm::vec3& p : pts)
            found = found || glm::all(glm::lessThan(glm::abs(p - c), glm::vec3(1e-4f)));
        EXPECT_TRUE(found) << i;
    }
    // A view wholly inside a box: the view's eight corners, the far ones 1000 away.
    view_inside_box(cam, Bounds3{{-2000, -2000, -2000}, {2000, 2000, 2000}}, pts);
    EXPECT_EQ(pts.size(), 8u);
    float farthest = 0.0f;
    for (const glm::vec3& p : pts)
        farthest = std::max(farthest, 10.0f - p.z);
    EXPECT_NEAR(farthest, 1000.0f, 1.0f); // the clip matrix is single precision
    // The follow camera over level ground: the view ends where its top edge meets the ground.
    const glm::mat4 follow = follow_camera({160, 0, 244}, 1.8f);
    view_inside_box(follow, island, pts);
    const glm::vec3 eye = glm::vec3(160, 0, 244) + glm::vec3(9.9f, 20.0f, 9.9f) * 1.8f;
    float reach = 0.0f;
    for (const glm::vec3& p : pts) {
        EXPECT_GE(p.y, island.min.y - 1e-3f);
        EXPECT_LE(p.y, island.max.y + 1e-3f);
        reach = std::max(reach, glm::length(p - eye));
    }
    const float to_top_corner = glm::length(ground_hit(follow, {1, 1}, island.min.y) - eye);
    EXPECT_NEAR(reach, to_top_corner, 0.05f);
}

} // namespace
} // namespace engine
