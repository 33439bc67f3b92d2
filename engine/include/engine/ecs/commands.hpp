#pragma once
// Deferred world changes. Systems queue spawns, inserts, removals and despawns here; the App
// applies the queue, in order, at the end of each schedule run, so a system never sees its
// own structural changes in the same run. A spawned entity's handle exists at once (it can
// be stored or used as a parent); its components arrive when the queue is applied.
// Commands on entities that are gone by then are skipped.
//
//   Commands& cmd = world.commands();
//   Entity root = cmd.spawn(MenuRoot{}, Node{});
//   cmd.spawn_child(root, Text{"Hi"});
//   cmd.despawn_recursive(old_root);

#include "engine/ecs/entity.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class World;

/// Ordered queue of deferred world changes, owned by a World.
class Commands {
public:
    explicit Commands(World& world) : world_(&world) { records_.reserve(1024); }
    ~Commands() { discard(); }
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    /// Reserves an entity now and queues adding the components.
    template <class... Cs>
    Entity spawn(Cs&&... components);
    /// As spawn, then attaches the new entity under parent.
    template <class... Cs>
    Entity spawn_child(Entity parent, Cs&&... components);
    /// Queues adding (or replacing) a component.
    template <class C>
    void insert(Entity e, C&& component);
    /// Queues removing a component.
    template <class C>
    void remove(Entity e);
    /// Queues despawning e alone (its children lose their parent).
    void despawn(Entity e);
    /// Queues despawning e with all its descendants.
    void despawn_recursive(Entity e);
    /// Queues despawning all of e's descendants, keeping e.
    void despawn_descendants(Entity e);
    /// Queues attaching child under parent (appended to parent's children).
    void set_parent(Entity child, Entity parent);
    /// Queues inserting (or replacing) a resource.
    template <class R>
    void insert_resource(R&& resource);
    /// Queues removing a resource.
    template <class R>
    void remove_resource();
    /// Queues an arbitrary change: f(World&).
    template <class F>
    void add(F&& f);

    /// Number of queued commands.
    std::size_t size() const { return records_.size(); }
    /// True when nothing is queued.
    bool empty() const { return records_.empty(); }

    /// Applies every queued command in order (including ones queued meanwhile) and clears.
    void apply();
    /// Drops every queued command unapplied.
    void discard();

private:
    struct Record {
        void (*apply)(void*, World&);
        void (*destroy)(void*); // null for trivially destructible payloads
        void* payload;
    };

    static constexpr std::size_t block_size = 16 * 1024;

    // Bump allocation in the current block; everything else goes to allocate_slow.
    void* allocate(std::size_t size, std::size_t align) {
        if (block_ < blocks_.size() && align <= alignof(std::max_align_t)) {
            const std::size_t at = (offset_ + align - 1) & ~(align - 1);
            if (at + size <= block_size) {
                offset_ = at + size;
                return blocks_[block_].get() + at;
            }
        }
        return allocate_slow(size, align);
    }
    void* allocate_slow(std::size_t size, std::size_t align);
    void reset_arena();

    template <class F>
    void push(F&& f) {
        using Fn = std::decay_t<F>;
        void* mem = allocate(sizeof(Fn), alignof(Fn));
        new (mem) Fn(std::forward<F>(f));
        void (*destroy)(void*) = nullptr;
        if constexpr (!std::is_trivially_destructible_v<Fn>) {
            destroy = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
        }
        records_.push_back(Record{
            [](void* p, World& w) { (*static_cast<Fn*>(p))(w); },
            destroy,
            mem,
        });
    }

    World* world_;
    std::vector<Record> records_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<std::unique_ptr<std::byte[]>> large_;
    std::size_t block_ = 0;
    std::size_t offset_ = 0;
};

} // namespace engine
