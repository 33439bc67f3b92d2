#pragma once
// Keeps GPU copies of the mesh store current: takes the store's changed meshes each frame,
// checks them, works out their buffer layout and hands them to an uploader (the GL renderer, or a
// counting fake in tests). A mesh rewritten in place through `Assets<Mesh>::get_mut` is uploaded
// again on the next sync. A mesh whose attribute lengths disagree or whose indices point past its
// vertices is not drawn (and logged once per upload); the rest of the frame goes on.
// This class must be the only reader of the mesh store's change list.
#include "engine/assets/handle.hpp"
#include "engine/render/mesh.hpp"
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace engine {

enum class IndexType : std::uint8_t { None, U16, U32 };

// One vertex buffer holding each attribute as its own tightly packed block.
struct MeshLayout {
    static constexpr std::size_t absent = static_cast<std::size_t>(-1);
    std::size_t position_offset = absent;
    std::size_t normal_offset = absent;
    std::size_t uv0_offset = absent;
    std::size_t color_offset = absent;
    std::size_t joints_offset = absent;
    std::size_t weights_offset = absent;
    std::size_t vertex_bytes = 0;
    std::uint32_t vertex_count = 0;
    IndexType index_type = IndexType::None;
    std::uint32_t index_count = 0; // drawn elements (vertex count when not indexed)
    glm::vec3 bounds_min{0.0f};    // local axis-aligned bounds of the positions
    glm::vec3 bounds_max{0.0f};
    bool drawable = false;
};

// The layout of a mesh, or a layout with `drawable` false when the mesh is malformed or empty.
MeshLayout mesh_layout(const Mesh& mesh);

// Receives the work of a sync. `upload` gets a checked mesh with its layout.
class MeshUploader {
public:
    virtual ~MeshUploader() = default;
    virtual void upload(Handle<Mesh> handle, const Mesh& mesh, const MeshLayout& layout) = 0;
    virtual void release(Handle<Mesh> handle) = 0;
};

struct MeshSyncStats {
    std::uint64_t uploads = 0; // meshes handed to the uploader, over the whole run
    std::uint64_t releases = 0;
    std::uint64_t rejected = 0; // malformed meshes left undrawn
};

class MeshSync {
public:
    // Uploads every mesh added or changed since the previous sync and releases removed ones.
    void sync(Assets<Mesh>& meshes, MeshUploader& uploader);
    // Layout of an uploaded, drawable mesh; null when it has none.
    const MeshLayout* layout(Handle<Mesh> handle) const;
    const MeshSyncStats& stats() const { return stats_; }

private:
    std::unordered_map<Handle<Mesh>, MeshLayout> layouts_;
    MeshSyncStats stats_;
};

} // namespace engine
