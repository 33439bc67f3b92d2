/*
 * Handles entity lifetime, the parent/child hierarchy, system ticks and the queue of deferred
 * commands. An entity is an index plus a generation, and destroying it raises the generation, so a
 * reused index comes back as a different entity. Parent on the child and Children on the parent
 * mirror each other; the World methods here change both sides together and raise
 * hierarchy_version_. Commands stores closures in an arena, and apply runs them against the World
 * in the order they were queued.
 */
#include "engine/ecs/world.hpp"

#include "engine/log/log.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace engine {

namespace detail {

std::uint32_t next_type_id() {
    static std::uint32_t next = 0;
    return next++;
}

void fatal_type_error(const char* what, const std::type_info& type) {
    log::error("ecs", std::string(what) + ": " + type.name());
    std::abort();
}

} // namespace detail

World::World() : commands_(*this) {}

// The queue may hold closures owning components; drop them before the pools go.
World::~World() {
    commands_.discard();
}

Entity World::spawn_empty() {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(generations_.size());
        generations_.push_back(0);
    }
    ++live_;
    return Entity{index, generations_[index]};
}

// Expects a live entity and does not touch hierarchy links, so callers must sort those out first.
void World::destroy(Entity e) {
    for (detail::SparseSet* p : pool_list_)
        p->remove(e.index);
    ++generations_[e.index];
    free_.push_back(e.index);
    --live_;
}

void World::detach_from_parent(Entity child) {
    const Parent* p = get<Parent>(child);
    if (!p) return;
    ++hierarchy_version_;
    // Copied out because p points into the component that is removed at the end.
    const Entity parent = p->entity;
    if (Children* c = get_mut<Children>(parent)) {
        auto& list = c->entities;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
        // An emptied Children is dropped, so that having the component means having children.
        if (list.empty()) remove<Children>(parent);
    }
    remove<Parent>(child);
}

bool World::despawn(Entity e) {
    if (!alive(e)) return false;
    detach_from_parent(e);
    // Children survive their parent and become roots.
    if (const Children* c = get<Children>(e)) {
        ++hierarchy_version_;
        for (Entity child : c->entities)
            remove<Parent>(child);
    }
    destroy(e);
    return true;
}

// Appends descendants breadth first, using out as its own queue: if A holds B and C, and B holds
// D, it adds B, C, D. Entries already in out are left alone, and e itself is not added.
void World::collect_descendants(Entity e, std::vector<Entity>& out) const {
    const std::size_t start = out.size();
    if (const Children* c = get<Children>(e))
        out.insert(out.end(), c->entities.begin(), c->entities.end());
    for (std::size_t i = start; i < out.size(); ++i) {
        if (const Children* c = get<Children>(out[i])) {
            out.insert(out.end(), c->entities.begin(), c->entities.end());
        }
    }
}

bool World::despawn_recursive(Entity e) {
    if (!alive(e)) return false;
    despawn_descendants(e);
    return despawn(e);
}

void World::despawn_descendants(Entity e) {
    if (!alive(e)) return;
    std::vector<Entity> all;
    collect_descendants(e, all);
    if (remove<Children>(e)) ++hierarchy_version_;
    // The whole subtree goes, so no sibling lists need fixing below e.
    for (Entity d : all) {
        if (alive(d)) destroy(d);
    }
}

bool World::set_parent(Entity child, Entity parent) {
    if (!alive(child) || !alive(parent) || child == parent) return false;
    // Only an entity with children can be an ancestor of the new parent.
    if (has<Children>(child)) {
        // Refuses to create a cycle: with A > B > C, putting A under C climbs from C through B,
        // meets A and fails.
        for (std::optional<Entity> up = this->parent(parent); up; up = this->parent(*up)) {
            if (*up == child) return false;
        }
    }
    // Runs even when the parent stays the same, which moves the child to the end of the list.
    detach_from_parent(child);
    ++hierarchy_version_;
    insert(child, Parent{parent});
    if (Children* c = get_mut<Children>(parent)) {
        c->entities.push_back(child);
    } else {
        insert(parent, Children{{child}});
    }
    return true;
}

bool World::remove_parent(Entity child) {
    if (!has<Parent>(child)) return false;
    detach_from_parent(child);
    return true;
}

std::optional<Entity> World::parent(Entity e) const {
    const Parent* p = get<Parent>(e);
    if (!p) return std::nullopt;
    return p->entity;
}

std::span<const Entity> World::children(Entity e) const {
    const Children* c = get<Children>(e);
    if (!c) return {};
    return c->entities;
}

void World::apply_commands() {
    commands_.apply();
}

void World::begin_system(SystemState& s) {
    current_ = &s;
    last_run_ = s.last_run;
    ++tick_;
}

void World::end_system(bool ran) {
    // A system that was skipped keeps its old last_run, so its next run still covers the changes
    // made in between.
    if (ran && current_) current_->last_run = tick_;
    // Writes made after this system (by later systems, commands or tests) must be newer.
    ++tick_;
    current_ = nullptr;
    last_run_ = 0;
}

// --- Commands ---

void* Commands::allocate_slow(std::size_t size, std::size_t align) {
    // Alignment can waste up to align - 1 bytes, so size + align is always enough room. Requests
    // that might not fit a block get their own allocation.
    if (size + align > block_size) {
        large_.push_back(std::make_unique<std::byte[]>(size + align));
        void* p = large_.back().get();
        std::size_t space = size + align;
        return std::align(align, size, p, space);
    }
    for (;;) {
        if (block_ == blocks_.size()) blocks_.push_back(std::make_unique<std::byte[]>(block_size));
        void* p = blocks_[block_].get() + offset_;
        std::size_t space = block_size - offset_;
        if (std::align(align, size, p, space)) {
            offset_ =
                static_cast<std::size_t>(static_cast<std::byte*>(p) - blocks_[block_].get()) + size;
            return p;
        }
        // The rest of this block stays unused until the reset. A fresh block always fits, so the
        // loop ends.
        ++block_;
        offset_ = 0;
    }
}

// Keeps the normal blocks for reuse and frees only the large ones. Payload destructors are not run
// here, so callers must do that first.
void Commands::reset_arena() {
    records_.clear();
    large_.clear();
    block_ = 0;
    offset_ = 0;
}

void Commands::apply() {
    // Index loop: applying a command may queue more, which run in this same pass.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // Taken by value, since a command that queues more can make records_ reallocate.
        const Record r = records_[i];
        r.apply(r.payload, *world_);
        if (r.destroy) r.destroy(r.payload);
    }
    reset_arena();
}

// Destroys the queued closures without running them.
void Commands::discard() {
    for (const Record& r : records_)
        r.destroy(r.payload);
    reset_arena();
}

// The entity is checked when the command runs, so one that died in the meantime is ignored.
void Commands::despawn(Entity e) {
    push([e](World& w) { w.despawn(e); });
}

void Commands::despawn_recursive(Entity e) {
    push([e](World& w) { w.despawn_recursive(e); });
}

void Commands::despawn_descendants(Entity e) {
    push([e](World& w) { w.despawn_descendants(e); });
}

void Commands::set_parent(Entity child, Entity parent) {
    push([child, parent](World& w) { w.set_parent(child, parent); });
}

} // namespace engine
