/*
 * Checks changed meshes, works out where each vertex attribute goes in one buffer, and passes
 * drawable meshes to an uploader. The layout table holds just the meshes now uploaded, so a
 * missing layout tells the planner to skip an item. Attributes lie in consecutive blocks, not
 * interleaved.
 */
#include "engine/render/mesh_sync.hpp"

#include "engine/log/log.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace engine {

namespace {

// Reserves the next block and moves the cursor past it. With 100 vec3 positions, bytes 0 to 1199
// are taken and the next attribute present starts at 1200. An absent attribute takes no space.
template <class T>
std::size_t append_block(std::size_t& cursor, const std::vector<T>& data, std::size_t count) {
    if (data.size() != count || count == 0) return MeshLayout::absent;
    std::size_t at = cursor;
    cursor += data.size() * sizeof(T);
    return at;
}

// Checking the largest index is enough: a top index of 3 needs at least 4 vertices. An empty list
// passes here but leaves the mesh undrawable.
template <class I>
bool indices_in_range(const std::vector<I>& indices, std::size_t vertex_count) {
    I top = 0;
    for (I i : indices)
        top = std::max(top, i);
    return indices.empty() || std::size_t(top) < vertex_count;
}

} // namespace

MeshLayout mesh_layout(const Mesh& mesh) {
    MeshLayout l;
    std::size_t n = mesh.positions.size();
    if (n == 0 || n > std::numeric_limits<std::uint32_t>::max()) return l;
    // An optional attribute is either empty or has one value per vertex; any other length rejects
    // the whole mesh.
    auto wrong = [n](std::size_t size) { return size != 0 && size != n; };
    if (wrong(mesh.normals.size()) || wrong(mesh.uv0.size()) || wrong(mesh.colors.size()) ||
        wrong(mesh.joints.size()) || wrong(mesh.weights.size()))
        return l;

    std::size_t cursor = 0;
    l.position_offset = append_block(cursor, mesh.positions, n);
    l.normal_offset = append_block(cursor, mesh.normals, n);
    l.uv0_offset = append_block(cursor, mesh.uv0, n);
    l.color_offset = append_block(cursor, mesh.colors, n);
    if (mesh.is_skinned()) {
        l.joints_offset = append_block(cursor, mesh.joints, n);
        l.weights_offset = append_block(cursor, mesh.weights, n);
    }
    l.vertex_bytes = cursor;
    l.vertex_count = static_cast<std::uint32_t>(n);

    bool ok = true;
    if (auto* i16 = std::get_if<Indices16>(&mesh.indices)) {
        l.index_type = IndexType::U16;
        l.index_count = static_cast<std::uint32_t>(i16->size());
        ok = indices_in_range(*i16, n);
    } else if (auto* i32 = std::get_if<Indices32>(&mesh.indices)) {
        l.index_type = IndexType::U32;
        l.index_count = static_cast<std::uint32_t>(i32->size());
        ok = indices_in_range(*i32, n);
    } else {
        // Without indices, vertices that do not complete a triangle are dropped: 8 vertices draw
        // 6.
        l.index_count = static_cast<std::uint32_t>(n - n % 3);
    }
    if (!ok) return MeshLayout{};

    // Starting from inverted extremes lets the first vertex set both corners.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    l.bounds_min = lo;
    l.bounds_max = hi;
    l.drawable = l.index_count > 0;
    return l;
}

void MeshSync::sync(Assets<Mesh>& meshes, MeshUploader& uploader) {
    for (Handle<Mesh> h : meshes.take_changed()) {
        const Mesh* mesh = meshes.get(h);
        MeshLayout l = mesh ? mesh_layout(*mesh) : MeshLayout{};
        if (!mesh || !l.drawable) {
            // A mesh with no positions is skipped without a warning or a rejected count.
            if (mesh && !mesh->positions.empty()) {
                ++stats_.rejected;
                log::warn("render",
                          "mesh " + std::to_string(h.id) + " is malformed and is not drawn");
            }
            // Erasing succeeds only for a mesh uploaded earlier, so release is not called for one
            // the uploader never received.
            if (layouts_.erase(h)) {
                uploader.release(h);
                ++stats_.releases;
            }
            continue;
        }
        // An edited mesh is uploaded again without a release first, so the uploader must replace
        // the old data.
        uploader.upload(h, *mesh, l);
        ++stats_.uploads;
        layouts_.insert_or_assign(h, l);
    }
}

// The pointer refers into the table; do not keep it across a sync, which may erase the entry.
const MeshLayout* MeshSync::layout(Handle<Mesh> handle) const {
    auto it = layouts_.find(handle);
    return it == layouts_.end() ? nullptr : &it->second;
}

} // namespace engine
