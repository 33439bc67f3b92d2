#pragma once
// Per-type component storage: a sparse set mapping entity index -> dense slot, with the
// components, their owners' indices and their change ticks packed densely for iteration.
// Pools hold live entities only (despawning empties every pool of the entity), so an index
// names one entity here; callers check liveness (the generation) before looking up.
// Removal swaps the last slot into the hole, so dense order is deterministic but not stable.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::detail {

inline constexpr std::uint32_t npos = 0xFFFFFFFFu;

/// Type-independent half of a component pool: membership and change ticks.
class SparseSet {
public:
    virtual ~SparseSet() = default;

    /// Dense slot of the live entity with this index, or npos when it has no component here.
    std::uint32_t find(std::uint32_t index) const {
        if (index >= sparse_.size()) return npos;
        const std::uint32_t slot = sparse_[index];
        return (slot < indices_.size() && indices_[slot] == index) ? slot : npos;
    }
    /// True when the live entity with this index has a component in this pool.
    bool contains(std::uint32_t index) const { return find(index) != npos; }
    /// Number of components stored.
    std::uint32_t size() const { return static_cast<std::uint32_t>(indices_.size()); }
    /// Owners' indices by slot (valid until the pool changes structurally).
    const std::uint32_t* index_data() const { return indices_.data(); }
    /// Change ticks by slot (valid until the pool changes structurally).
    std::uint64_t* tick_data() { return ticks_.data(); }
    /// Tick of the last write or insertion of the component in slot.
    std::uint64_t changed_tick(std::uint32_t slot) const { return ticks_[slot]; }
    /// Address of slot's tick, for handles that stamp on write.
    std::uint64_t* tick_ptr(std::uint32_t slot) { return &ticks_[slot]; }
    /// Stamps slot as changed at tick.
    void mark_changed(std::uint32_t slot, std::uint64_t tick) { ticks_[slot] = tick; }
    /// Removes the component of the entity with this index; returns whether there was one.
    virtual bool remove(std::uint32_t index) = 0;
    /// Changes whenever a component is added to or removed from the pool (slots may move then);
    /// writes to existing components leave it alone.
    std::uint64_t structure_version() const { return version_; }
    /// Number of leading slots whose owners are other's owners, slot for slot. Queries ask on
    /// every run, so the answer is kept until either pool changes structurally. Not safe to
    /// call from two threads at once (systems run one at a time).
    std::uint32_t aligned_prefix(const SparseSet& other) const {
        AlignMemo& m = align_memo_;
        if (m.with != &other || m.with_version != other.version_ || m.own_version != version_)
            m = {&other, other.version_, version_, count_aligned(other)};
        return m.prefix;
    }

protected:
    /// Appends the owner's bookkeeping; the derived pool appends the value at the same slot.
    [[gnu::always_inline]] std::uint32_t push_index(std::uint32_t index, std::uint64_t tick) {
        if (index >= sparse_.size()) sparse_.resize(index + 1, npos);
        const auto slot = static_cast<std::uint32_t>(indices_.size());
        sparse_[index] = slot;
        indices_.push_back(index);
        ticks_.push_back(tick);
        ++version_;
        return slot;
    }
    /// Moves the last slot into `slot` and drops the last; the derived pool mirrors it.
    [[gnu::always_inline]] void swap_out_index(std::uint32_t slot) {
        const std::uint32_t moved = indices_.back();
        indices_[slot] = moved;
        ticks_[slot] = ticks_.back();
        sparse_[moved] = slot;
        indices_.pop_back();
        ticks_.pop_back();
        ++version_;
    }

private:
    // The last aligned_prefix answer and the versions of both pools it holds for. Pools live as
    // long as their world, so the address names the other pool.
    struct AlignMemo {
        const SparseSet* with = nullptr;
        std::uint64_t with_version = 0;
        std::uint64_t own_version = 0;
        std::uint32_t prefix = 0;
    };

    std::uint32_t count_aligned(const SparseSet& other) const {
        const std::uint32_t* a = indices_.data();
        const std::uint32_t* b = other.indices_.data();
        const std::uint32_t n = std::min(size(), other.size());
        // Whole chunks by memcmp, then the first differing chunk one slot at a time.
        constexpr std::uint32_t chunk = 1024;
        std::uint32_t i = 0;
        while (i < n) {
            const std::uint32_t len = std::min(chunk, n - i);
            if (std::memcmp(a + i, b + i, len * sizeof(std::uint32_t)) != 0) break;
            i += len;
        }
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    std::vector<std::uint32_t> sparse_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint64_t> ticks_;
    std::uint64_t version_ = 0;
    mutable AlignMemo align_memo_;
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

    /// Adds or replaces the component of the entity with this index; stamps it changed at
    /// tick. Returns its slot.
    std::uint32_t put(std::uint32_t index, T value, std::uint64_t tick) {
        std::uint32_t slot = find(index);
        if (slot != npos) {
            values_[slot] = std::move(value);
            mark_changed(slot, tick);
            return slot;
        }
        slot = push_index(index, tick);
        values_.push_back(std::move(value));
        return slot;
    }

    bool remove(std::uint32_t index) override {
        const std::uint32_t slot = find(index);
        if (slot == npos) return false;
        if (slot + 1 != values_.size()) values_[slot] = std::move(values_.back());
        values_.pop_back();
        swap_out_index(slot);
        return true;
    }

private:
    std::vector<T> values_;
};

} // namespace engine::detail
