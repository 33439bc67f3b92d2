// Test helper: poses a loaded glTF model at a clip time and draws it with a small software
// rasteriser, so tests can check skinned poses and save preview pictures without a GPU.
#pragma once

#include "painter.hpp"

#include <tiny_gltf.h>

#include <vector>

namespace assetgen::test {

struct Triangle {
    glm::vec3 p[3];
    glm::vec3 n[3];
    glm::vec3 colour; // linear base colour
};

// Float elements of an accessor, `comps` per element (tightly packed or strided).
std::vector<float> read_floats(const tinygltf::Model& m, int accessor, int comps);
// Integer elements of an index or joints accessor (8, 16 or 32 bit).
std::vector<std::uint32_t> read_uints(const tinygltf::Model& m, int accessor);

// Every triangle of scene 0 in world space, posed by animation `anim` at time t (-1: rest).
std::vector<Triangle> pose_scene(const tinygltf::Model& m, int anim, float t);

// Bounds of posed triangles.
void bounds(const std::vector<Triangle>& tris, glm::vec3& lo, glm::vec3& hi);

// Draws triangles seen from eye towards target (vertical field of view in radians).
Image render(const std::vector<Triangle>& tris, glm::vec3 eye, glm::vec3 target, float fov_y, int w,
             int h, glm::vec4 clear);

} // namespace assetgen::test
