#pragma once
// Local placement of an entity (translation, rotation, scale) and its world matrix, which the
// transform propagation fills from the parent chain each frame. Forward is local -z.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace engine {

struct Transform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    static Transform from_xyz(float x, float y, float z) { return {{x, y, z}}; }
    static Transform from_matrix(const glm::mat4& m) {
        Transform t;
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::decompose(m, t.scale, t.rotation, t.translation, skew, perspective);
        return t;
    }

    // translation * rotation * scale, built directly: the same values as multiplying the three
    // matrices (up to the sign of zero entries) for a fraction of the work.
    glm::mat4 matrix() const {
        const glm::mat3 r = glm::mat3_cast(rotation);
        return {glm::vec4(r[0] * scale.x, 0.0f), glm::vec4(r[1] * scale.y, 0.0f),
                glm::vec4(r[2] * scale.z, 0.0f), glm::vec4(translation, 1.0f)};
    }
    glm::vec3 forward() const { return rotation * glm::vec3(0.0f, 0.0f, -1.0f); }

    // Turns the transform so that forward points along `direction`, with `up` kept upward.
    Transform& look_to(glm::vec3 direction, glm::vec3 up = {0.0f, 1.0f, 0.0f}) {
        if (glm::dot(direction, direction) < 1e-12f) return *this;
        glm::vec3 back = -glm::normalize(direction);
        glm::vec3 right = glm::cross(up, back);
        if (glm::dot(right, right) < 1e-12f) right = glm::cross(glm::vec3(1, 0, 0), back);
        right = glm::normalize(right);
        glm::vec3 true_up = glm::cross(back, right);
        rotation = glm::quat_cast(glm::mat3(right, true_up, back));
        return *this;
    }
    Transform& look_at(glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f}) {
        return look_to(target - translation, up);
    }

    bool operator==(const Transform&) const = default;
};

// parent * local for an affine local matrix (bottom row 0 0 0 1): the same values as the full
// product (up to the sign of zero entries) without the terms that the zero row would add.
inline glm::mat4 mul_affine(const glm::mat4& parent, const glm::mat4& local) {
    glm::mat4 out;
    for (int c = 0; c < 3; ++c)
        out[c] = parent[0] * local[c][0] + parent[1] * local[c][1] + parent[2] * local[c][2];
    out[3] =
        parent[0] * local[3][0] + parent[1] * local[3][1] + parent[2] * local[3][2] + parent[3];
    return out;
}

#if defined(__GNUC__) || defined(__clang__)
namespace detail {
// Four floats in one register: each lane does what the scalar code does, in the same order.
typedef float Lanes4 __attribute__((vector_size(16)));
inline Lanes4 lanes(const glm::vec4& v) {
    Lanes4 l;
    __builtin_memcpy(&l, &v, sizeof l);
    return l;
}
} // namespace detail

// mul_affine(parent, t.matrix()), a column at a time in vector registers: the same values.
inline glm::mat4 mul_affine(const glm::mat4& parent, const Transform& t) {
    using detail::Lanes4;
    const glm::mat3 r = glm::mat3_cast(t.rotation);
    const Lanes4 p0 = detail::lanes(parent[0]), p1 = detail::lanes(parent[1]),
                 p2 = detail::lanes(parent[2]), p3 = detail::lanes(parent[3]);
    glm::mat4 out;
    for (int c = 0; c < 3; ++c) {
        const glm::vec3 col = r[c] * t.scale[c];
        const Lanes4 v = p0 * col.x + p1 * col.y + p2 * col.z;
        __builtin_memcpy(&out[c], &v, sizeof v);
    }
    const Lanes4 v = p0 * t.translation.x + p1 * t.translation.y + p2 * t.translation.z + p3;
    __builtin_memcpy(&out[3], &v, sizeof v);
    return out;
}
#else
inline glm::mat4 mul_affine(const glm::mat4& parent, const Transform& t) {
    return mul_affine(parent, t.matrix());
}
#endif

// World-space matrix of an entity: parent's global matrix times its own local matrix.
struct GlobalTransform {
    glm::mat4 matrix{1.0f};
    glm::vec3 translation() const { return glm::vec3(matrix[3]); }
};

} // namespace engine
