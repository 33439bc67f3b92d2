#pragma once
// Per-type component storage: a sparse set mapping entity index -> dense slot, with the
// components, their owners and their change ticks packed densely for fast iteration.
// Removal swaps the last slot into the hole, so dense order is deterministic but not stable.

#include "engine/ecs/entity.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine::detail {

inline constexpr std::uint32_t npos = 0xFFFFFFFFu;

/// Type-independent half of a component pool: membership and change ticks.
class SparseSet {
public:
    virtual ~SparseSet() = default;

    /// Dense slot of e, or npos when e has no component here.
    std::uint32_t find(Entity e) const {
        if (e.index >= sparse_.size()) return npos;
        const std::uint32_t slot = sparse_[e.index];
        return (slot < indices_.size() && indices_[slot] == e.index &&
                generations_[slot] == e.generation)
                   ? slot
                   : npos;
    }
    /// True when e has a component in this pool.
    bool contains(Entity e) const { return find(e) != npos; }
    /// Number of components stored.
    std::uint32_t size() const { return static_cast<std::uint32_t>(indices_.size()); }
    /// Owner of slot.
    Entity entity_at(std::uint32_t slot) const { return {indices_[slot], generations_[slot]}; }
    /// Owners' indices as a raw array (valid until the pool changes structurally). Kept
    /// apart from the generations so that iteration reads 4 bytes per entity.
    const std::uint32_t* index_data() const { return indices_.data(); }
    /// Owners' generations as a raw array (valid until the pool changes structurally).
    const std::uint32_t* generation_data() const { return generations_.data(); }
    /// Change ticks as a raw array (valid until the pool changes structurally).
    std::uint64_t* tick_data() { return ticks_.data(); }
    /// Tick of the last write or insertion of the component in slot.
    std::uint64_t changed_tick(std::uint32_t slot) const { return ticks_[slot]; }
    /// Address of slot's tick, for handles that stamp on write.
    std::uint64_t* tick_ptr(std::uint32_t slot) { return &ticks_[slot]; }
    /// Stamps slot as changed at tick.
    void mark_changed(std::uint32_t slot, std::uint64_t tick) { ticks_[slot] = tick; }
    /// Removes e's component if present; returns whether one was removed.
    virtual bool remove(Entity e) = 0;

protected:
    /// Appends e's bookkeeping; the derived pool appends the value at the same slot.
    std::uint32_t push_entity(Entity e, std::uint64_t tick) {
        if (e.index >= sparse_.size()) sparse_.resize(e.index + 1, npos);
        const auto slot = static_cast<std::uint32_t>(indices_.size());
        sparse_[e.index] = slot;
        indices_.push_back(e.index);
        generations_.push_back(e.generation);
        ticks_.push_back(tick);
        return slot;
    }
    /// Moves the last slot into `slot` and drops the last; the derived pool mirrors it.
    void swap_out_entity(std::uint32_t slot) {
        const std::uint32_t moved = indices_.back();
        indices_[slot] = moved;
        generations_[slot] = generations_.back();
        ticks_[slot] = ticks_.back();
        sparse_[moved] = slot;
        indices_.pop_back();
        generations_.pop_back();
        ticks_.pop_back();
    }

private:
    std::vector<std::uint32_t> sparse_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> generations_;
    std::vector<std::uint64_t> ticks_;
};

/// Storage of every component of type T.
template <class T>
class Pool final : public SparseSet {
public:
    /// Component of slot (no bounds check).
    T& at(std::uint32_t slot) { return values_[slot]; }
    const T& at(std::uint32_t slot) const { return values_[slot]; }
    /// Pointer to the first dense value.
    T* data() { return values_.data(); }

    /// Adds or replaces e's component; stamps it changed at tick. Returns its slot.
    std::uint32_t put(Entity e, T value, std::uint64_t tick) {
        std::uint32_t slot = find(e);
        if (slot != npos) {
            values_[slot] = std::move(value);
            mark_changed(slot, tick);
            return slot;
        }
        slot = push_entity(e, tick);
        values_.push_back(std::move(value));
        return slot;
    }

    /// Removes and returns e's component via out; returns false when absent.
    bool take(Entity e, T& out) {
        const std::uint32_t slot = find(e);
        if (slot == npos) return false;
        out = std::move(values_[slot]);
        erase_slot(slot);
        return true;
    }

    bool remove(Entity e) override {
        const std::uint32_t slot = find(e);
        if (slot == npos) return false;
        erase_slot(slot);
        return true;
    }

private:
    void erase_slot(std::uint32_t slot) {
        if (slot + 1 != values_.size()) values_[slot] = std::move(values_.back());
        values_.pop_back();
        swap_out_entity(slot);
    }

    std::vector<T> values_;
};

} // namespace engine::detail
