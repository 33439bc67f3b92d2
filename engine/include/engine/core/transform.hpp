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

    // translation * rotation * scale
    glm::mat4 matrix() const {
        return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) *
               glm::scale(glm::mat4(1.0f), scale);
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

// World-space matrix of an entity: parent's global matrix times its own local matrix.
struct GlobalTransform {
    glm::mat4 matrix{1.0f};
    glm::vec3 translation() const { return glm::vec3(matrix[3]); }
};

} // namespace engine
