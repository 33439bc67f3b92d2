#pragma once
// Triangle-list mesh with optional vertex attributes. Front faces run counter-clockwise.
// A mesh held in `Assets<Mesh>` may be rewritten in place (`get_mut`), and the renderer then
// uploads it again.
#include <cstdint>
#include <glm/glm.hpp>
#include <variant>
#include <vector>

namespace engine {

using Indices16 = std::vector<std::uint16_t>;
using Indices32 = std::vector<std::uint32_t>;

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // one per position, or empty
    std::vector<glm::vec2> uv0;       // first texture coordinates, or empty
    std::vector<glm::vec4> colors;    // linear vertex colours, or empty
    std::vector<glm::u16vec4> joints; // skin joint indices, or empty
    std::vector<glm::vec4> weights;   // skin weights, or empty
    std::variant<std::monostate, Indices16, Indices32> indices; // none: positions in threes

    std::size_t vertex_count() const { return positions.size(); }
    bool is_skinned() const { return !joints.empty() && joints.size() == weights.size(); }
};

} // namespace engine
