// assetgen mesh builder: low-poly shapes with smooth normals, grouped by material.
//
// What it does: appends boxes, ellipsoids, tapered capsules ("limbs") and cones into one
// primitive per material, skinning every new vertex to the current bone binding (rigid, or
// blended between two joints along a segment). Winding is counter-clockwise from outside.
// What it does not: no welding, no UV unwrapping beyond simple cylindrical/planar coordinates.
// How to use: material(m); bind(joint); shapes...; then take() the primitives.
#pragma once

#include "model.hpp"

#include <functional>
#include <vector>

namespace assetgen {

// How new vertices are skinned: to joint_a, fading to joint_b along from->to between t0 and t1.
struct Binding {
    int joint_a = 0;
    int joint_b = -1;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f, 1.0f, 0.0f};
    float t0 = 0.0f;
    float t1 = 1.0f;
};

class MeshBuilder {
public:
    // Selects the material of the following shapes.
    void material(int m);
    // Binds the following shapes rigidly to one joint.
    void bind(int joint) { binding_ = Binding{joint}; }
    // Binds the following shapes with weights blended between two joints.
    void bind(const Binding& b) { binding_ = b; }

    // Axis-aligned (then rotated) box with flat faces.
    void box(glm::vec3 center, glm::vec3 half, glm::quat rot = glm::quat(1, 0, 0, 0));
    // Ellipsoid with smooth normals.
    void ellipsoid(glm::vec3 center, glm::vec3 radii, glm::quat rot = glm::quat(1, 0, 0, 0),
                   int rings = 8, int segments = 12);
    // Tapered capsule from a (radius ra) to b (radius rb), rounded ends.
    void limb(glm::vec3 a, glm::vec3 b, float ra, float rb, int segments = 10);
    // Closed tapered cylinder from a to b with flat end caps.
    void cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int segments = 10);
    // Cone from a base disc at `base` to the point `tip`.
    void cone(glm::vec3 base, glm::vec3 tip, float radius, int segments = 8);

    // Vertex count of the current primitive; pairs with for_each_since for later deformation.
    std::size_t mark() const;
    // Applies fn to every vertex appended to the current primitive since a mark.
    void for_each_since(std::size_t mark, const std::function<void(Vertex&)>& fn);
    // Recomputes area-weighted smooth normals of the current primitive since a mark.
    void smooth_normals_since(std::size_t mark);

    // The primitives built so far, in order of first use of their material.
    std::vector<PrimitiveDesc> take();

private:
    struct Ring {
        float axial;
        float radius;
        glm::vec2 normal; // (axial, radial) components
    };
    PrimitiveDesc& current();
    std::uint32_t emit(glm::vec3 pos, glm::vec3 normal, glm::vec2 uv);
    void skin(Vertex& v) const;
    void lathe(glm::vec3 a, glm::vec3 dir, const std::vector<Ring>& rings, int segments);

    std::vector<PrimitiveDesc> prims_;
    int material_ = 0;
    Binding binding_;
};

// An orthonormal pair (u, v) with u x v = d for a unit axis d.
void basis_of(glm::vec3 d, glm::vec3& u, glm::vec3& v);

} // namespace assetgen
