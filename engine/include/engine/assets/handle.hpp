#pragma once
// Typed handles and the per-type asset store.
//
// A `Handle<T>` names an asset in `Assets<T>`; it is valid from the moment it is made, and the
// asset may appear later (asynchronous loads). `Assets<T>` is a plain store (kept as a world
// resource): `get` reads, `get_mut` reads for writing and marks the asset changed, so that a
// consumer (the renderer uploading meshes and textures) can take the changed ids each frame.
// Not thread-safe: loads finish on a worker and are inserted on the main thread. Only the id
// counter is shared (`id_source`), so that the asset server can hand out handles at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class T>
struct Handle {
    std::uint32_t id = 0; // 0: no asset

    bool is_set() const { return id != 0; }
    auto operator<=>(const Handle&) const = default;
};

template <class T>
class Assets {
public:
    // Adds an asset under a new handle.
    Handle<T> add(T value) {
        Handle<T> h = reserve();
        insert(h, std::move(value));
        return h;
    }
    // A new handle with no asset yet (filled later by `insert`).
    Handle<T> reserve() { return Handle<T>{next_id_->fetch_add(1)}; }
    // The store's id counter; whoever holds it may reserve handles of this store from any thread.
    std::shared_ptr<std::atomic<std::uint32_t>> id_source() const { return next_id_; }
    // Puts an asset under a handle, replacing any asset there; marks it changed.
    void insert(Handle<T> h, T value) {
        items_.insert_or_assign(h.id, std::move(value));
        mark_changed(h);
    }
    const T* get(Handle<T> h) const {
        auto it = items_.find(h.id);
        return it == items_.end() ? nullptr : &it->second;
    }
    // Mutable access; marks the asset changed.
    T* get_mut(Handle<T> h) {
        auto it = items_.find(h.id);
        if (it == items_.end()) return nullptr;
        mark_changed(h);
        return &it->second;
    }
    bool contains(Handle<T> h) const { return items_.count(h.id) != 0; }
    void remove(Handle<T> h) {
        if (items_.erase(h.id)) mark_changed(h);
    }
    std::size_t size() const { return items_.size(); }

    // Handles added, written or removed since the previous call, each once.
    std::vector<Handle<T>> take_changed() {
        std::vector<Handle<T>> out;
        out.swap(changed_);
        for (auto h : out)
            changed_flags_.erase(h.id);
        return out;
    }

    // Changes whenever an asset is added, replaced, borrowed mutably or removed: what was worked
    // out from the store's assets still holds while it stays the same.
    std::uint64_t revision() const { return revision_; }

    template <class F>
    void for_each(F&& fn) const {
        for (const auto& [id, value] : items_)
            fn(Handle<T>{id}, value);
    }

private:
    void mark_changed(Handle<T> h) {
        ++revision_;
        if (changed_flags_.insert({h.id, true}).second) changed_.push_back(h);
    }

    std::unordered_map<std::uint32_t, T> items_;
    std::vector<Handle<T>> changed_;
    std::unordered_map<std::uint32_t, bool> changed_flags_;
    std::uint64_t revision_ = 0;
    std::shared_ptr<std::atomic<std::uint32_t>> next_id_ =
        std::make_shared<std::atomic<std::uint32_t>>(1);
};

} // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
    std::size_t operator()(const engine::Handle<T>& h) const noexcept {
        return std::hash<std::uint32_t>{}(h.id);
    }
};
