#pragma once
// Queries: iterate the entities that hold every required term and pass every filter.
//
//   for (auto [e, pos, vel] : world.query<Entity, Position, const Velocity>(Without<Frozen>{}))
//       pos->x += vel.x;   // Position yields Mut<Position>, const Velocity yields const&
//
// Terms:   Entity -> Entity;  const T -> const T&;  T -> Mut<T> (marks changed on write);
//          Opt<const T> -> const T* (null when absent);  Opt<T> -> Mut<T> (empty when absent).
// Filters: With<T>, Without<T>, Changed<T> (written or added since the running system's last
//          run; outside a system everything counts as changed).
// Items are tuples built on the fly: bind them with `auto [..]` or `auto&& [..]`. each(f) is
// the fastest form; range-for, get(e), single(), count() and empty() are also offered.
// Order: the dense order of the smallest required pool; deterministic for a given history.
// Do not insert or remove components of queried types, nor despawn, while iterating: use
// Commands (spawning through Commands, or components of other types, is fine).
// each() notes in the pools how far their slots line up, so two threads must not run queries
// over the same pools at once (systems run one at a time).

#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/storage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// Optional query term: matches whether or not the entity has T.
template <class T>
struct Opt {};
/// Filter: the entity must have T.
template <class T>
struct With {};
/// Filter: the entity must not have T.
template <class T>
struct Without {};
/// Filter: the entity's T was written or added since the running system's last run.
template <class T>
struct Changed {};

namespace detail {

/// Compile-time facts about one query term.
template <class Term>
struct TermTraits {
    using Component = Term;
    using Ref = Mut<Term>;
    static constexpr bool required = true;
    static constexpr bool is_entity = false;
};
template <class T>
struct TermTraits<const T> {
    using Component = T;
    using Ref = const T&;
    static constexpr bool required = true;
    static constexpr bool is_entity = false;
};
template <class T>
struct TermTraits<Opt<T>> {
    using Component = T;
    using Ref = Mut<T>;
    static constexpr bool required = false;
    static constexpr bool is_entity = false;
};
template <class T>
struct TermTraits<Opt<const T>> {
    using Component = T;
    using Ref = const T*;
    static constexpr bool required = false;
    static constexpr bool is_entity = false;
};
template <>
struct TermTraits<Entity> {
    using Component = void;
    using Ref = Entity;
    static constexpr bool required = false;
    static constexpr bool is_entity = true;
};

/// Pool pointer type held for a term (nullptr_t for Entity).
template <class Term>
using TermPool = std::conditional_t<TermTraits<Term>::is_entity, std::nullptr_t,
                                    Pool<typename TermTraits<Term>::Component>*>;

enum class FilterKind : std::uint8_t { With, Without, Changed };

/// One filter resolved to its pool (null when no entity ever had the component).
struct FilterSlot {
    const SparseSet* set = nullptr;
    FilterKind kind = FilterKind::With;
};

inline constexpr std::size_t max_filters = 8;

/// Raw view of one term's pool, taken when an iteration starts.
template <class Term, bool = TermTraits<Term>::is_entity>
struct Cursor {
    using C = typename TermTraits<Term>::Component;
    Pool<C>* pool = nullptr;
    C* values = nullptr;
    std::uint64_t* ticks = nullptr;
    const std::uint32_t* dense = nullptr; // owners' indices
    std::uint32_t size = 0;
    std::uint32_t aligned = 0; // leading slots known to hold the driver's owners
    bool is_driver = false;

    void reset(Pool<C>* p, const SparseSet* driver) {
        pool = p;
        aligned = 0;
        if (!p) return;
        values = p->data();
        ticks = p->tick_data();
        dense = p->index_data();
        size = p->size();
        is_driver = static_cast<const SparseSet*>(p) == driver;
    }
    /// Slot of e, where e sits at slot i of the driver. Pools filled together share the
    /// driver's order, so slot i is tried before the sparse lookup.
    [[gnu::always_inline]] std::uint32_t locate(Entity e, std::uint32_t i) const {
        if (is_driver) return i;
        return locate_other(e, i);
    }
    /// As locate, for a pool known not to be the driver.
    [[gnu::always_inline]] std::uint32_t locate_other(Entity e, std::uint32_t i) const {
        if (i < size && dense[i] == e.index) return i; // live indices are unique
        return pool ? pool->find(e.index) : npos;
    }
};

template <class Term>
struct Cursor<Term, true> {
    void reset(std::nullptr_t, const SparseSet*) {}
};

} // namespace detail

/// A view over the matching entities; cheap to build, borrow-only, valid while the world's
/// pools are not structurally changed.
template <class... Terms>
class Query {
public:
    using Item = std::tuple<typename detail::TermTraits<Terms>::Ref...>;
    using Pools = std::tuple<detail::TermPool<Terms>...>;
    using Slots = std::array<std::uint32_t, sizeof...(Terms)>;
    using Filters = std::array<detail::FilterSlot, detail::max_filters>;
    using Cursors = std::tuple<detail::Cursor<Terms>...>;
    static constexpr std::uint32_t block_size = 256;

    /// Built by World::query. generations: the world's current generation per index.
    Query(Pools pools, const Filters& filters, std::size_t filter_count, bool empty,
          std::uint64_t last_run, std::uint64_t now, const std::vector<std::uint32_t>* generations)
        : pools_(pools), filters_(filters), filter_count_(filter_count), last_run_(last_run),
          now_(now), generations_(generations) {
        if (!empty) choose_driver();
    }

    /// Forward iterator yielding Item tuples. Holds its own copy of the raw pool views so
    /// the compiler can keep them in registers.
    class Iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(Query* q, std::uint32_t pos) : q_(q), pos_(pos) {
            if (!q_ || !q_->driver_) return;
            q_->refresh();
            cur_ = q_->cursors_;
            indices_ = q_->driver_->index_data();
            n_ = q_->driver_->size();
            settle();
        }
        [[gnu::always_inline]] Item operator*() const {
            Slots slots = slots_;
            if (block_ok_) slots.fill(pos_);
            return make_item(cur_, q_->entity(indices_[pos_]), slots, q_->now_,
                             std::make_index_sequence<N>{});
        }
        [[gnu::always_inline]] Iterator& operator++() {
            ++pos_;
            // Inside a block aligned with the driver every slot matches.
            if (block_ok_ && pos_ < block_end_) return *this;
            settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& o) const { return pos_ == o.pos_; }

    private:
        // Moves pos_ to the next match; whole blocks aligned with the driver skip lookups.
        void settle() {
            while (pos_ < n_) {
                if (pos_ >= block_end_) {
                    const std::uint32_t start = pos_ - pos_ % block_size;
                    block_end_ = n_ - start < block_size ? n_ : start + block_size;
                    block_ok_ =
                        q_->filter_count_ == 0 && block_aligned(cur_, indices_, start, block_end_);
                }
                if (block_ok_) return;
                if (q_->match(cur_, q_->entity(indices_[pos_]), pos_, slots_)) return;
                ++pos_;
            }
        }

        Query* q_ = nullptr;
        std::uint32_t pos_ = 0;
        Cursors cur_{};
        const std::uint32_t* indices_ = nullptr;
        std::uint32_t n_ = 0;
        std::uint32_t block_end_ = 0;
        bool block_ok_ = false;
        Slots slots_{};
    };

    /// First match.
    Iterator begin() { return Iterator(this, 0); }
    /// Past the last match.
    Iterator end() { return Iterator(nullptr, driver_ ? driver_->size() : 0); }

    /// Calls f(refs...) for every match; the fastest way to iterate.
    template <class F>
    void each(F&& f) {
        if (!driver_) return;
        refresh();
        if (filter_count_ == 0) note_alignment();
        // One loop per possible driver term, so the driver's slot needs no lookup.
        [&]<std::size_t... D>(std::index_sequence<D...>) {
            ((driver_term_ == D ? each_with_driver<D>(f) : void()), ...);
        }
        (std::make_index_sequence<N + 1>{});
    }

    /// The item of e when e matches the query, else nothing.
    std::optional<Item> get(Entity e) {
        if (!driver_) return std::nullopt;
        refresh();
        if (!alive(e)) return std::nullopt;
        const std::uint32_t slot = driver_->find(e.index);
        Slots slots{};
        if (slot == detail::npos || !match(cursors_, e, slot, slots)) return std::nullopt;
        return make_item(cursors_, e, slots);
    }

    /// The only match; nothing when there are none or more than one.
    std::optional<Item> single() {
        auto it = begin();
        if (it == end()) return std::nullopt;
        std::optional<Item> item(*it);
        ++it;
        if (it != end()) return std::nullopt;
        return item;
    }

    /// Number of matches.
    std::size_t count() {
        std::size_t n = 0;
        for (auto it = begin(); it != end(); ++it)
            ++n;
        return n;
    }

    /// True when nothing matches.
    bool empty() { return begin() == end(); }

private:
    static constexpr std::size_t N = sizeof...(Terms);

    // The live entity with this pool index (re-read each time: spawning may grow the table).
    [[gnu::always_inline]] Entity entity(std::uint32_t index) const {
        return Entity{index, (*generations_)[index]};
    }
    // True when e names a live entity.
    bool alive(Entity e) const {
        return e.index < generations_->size() && (*generations_)[e.index] == e.generation;
    }

    // D is the index of the term whose pool drives, or N when a filter's pool drives.
    template <std::size_t D, class F>
    void each_with_driver(F& f) {
        const std::uint32_t n = driver_->size();
        const std::uint32_t* dense = driver_->index_data();
        // A local copy lets the compiler keep the cursors in registers across f's writes.
        const Cursors cur = cursors_;
        Slots slots{};
        // Pools filled together hold the same entities in the same order. A block where every
        // term's pool matches the driver entity for entity needs no per-entity lookups.
        for (std::uint32_t start = 0; start < n; start += block_size) {
            const std::uint32_t end = n - start < block_size ? n : start + block_size;
            if (filter_count_ == 0 && block_aligned(cur, dense, start, end)) {
                for (std::uint32_t i = start; i < end; ++i) {
                    slots.fill(i);
                    std::apply(f, make_item(cur, entity(dense[i]), slots));
                }
                continue;
            }
            for (std::uint32_t i = start; i < end; ++i) {
                const Entity e = entity(dense[i]);
                if (!match_terms_fixed<D>(cur, e, i, slots, std::make_index_sequence<N>{})) {
                    continue;
                }
                if (filter_count_ != 0 && !match_filters(e)) continue;
                std::apply(f, make_item(cur, e, slots));
            }
        }
    }

    // True when every component term's pool holds exactly the driver's entities in
    // [start, end), in the same slots.
    static bool block_aligned(const Cursors& cur, const std::uint32_t* dense, std::uint32_t start,
                              std::uint32_t end) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (term_block_aligned<I>(cur, dense, start, end) && ...);
        }
        (std::make_index_sequence<N>{});
    }

    template <std::size_t I>
    static bool term_block_aligned(const Cursors& cur, const std::uint32_t* dense,
                                   std::uint32_t start, std::uint32_t end) {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        if constexpr (detail::TermTraits<Term>::is_entity) {
            return true;
        } else {
            const auto& c = std::get<I>(cur);
            if (c.is_driver || end <= c.aligned) return true;
            if (!c.pool || end > c.size) return false;
            return std::memcmp(c.dense + start, dense + start,
                               (end - start) * sizeof(std::uint32_t)) == 0;
        }
    }

    template <std::size_t D, std::size_t I>
    [[gnu::always_inline]] static bool match_term_fixed(const Cursors& cur, Entity e,
                                                        std::uint32_t i, Slots& slots) {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        if constexpr (detail::TermTraits<Term>::is_entity) {
            return true;
        } else if constexpr (I == D) {
            slots[I] = i;
            return true;
        } else {
            slots[I] = std::get<I>(cur).locate_other(e, i);
            return !detail::TermTraits<Term>::required || slots[I] != detail::npos;
        }
    }

    template <std::size_t D, std::size_t... I>
    [[gnu::always_inline]] static bool match_terms_fixed(const Cursors& cur, Entity e,
                                                         std::uint32_t i, Slots& slots,
                                                         std::index_sequence<I...>) {
        return (match_term_fixed<D, I>(cur, e, i, slots) && ...);
    }

    void choose_driver() {
        bool missing = false;
        auto consider = [&](const detail::SparseSet* set) {
            if (!set) {
                missing = true;
                return;
            }
            if (!driver_ || set->size() < driver_->size()) driver_ = set;
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((detail::TermTraits<Terms>::required ? consider(std::get<I>(pools_)) : void()), ...);
        }
        (std::make_index_sequence<N>{});
        for (std::size_t i = 0; i < filter_count_; ++i) {
            if (filters_[i].kind != detail::FilterKind::Without) consider(filters_[i].set);
        }
        if (missing) driver_ = nullptr;
        driver_term_ = N;
        if (driver_) {
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                ((detail::TermTraits<Terms>::required &&
                          static_cast<const detail::SparseSet*>(std::get<I>(pools_)) == driver_ &&
                          driver_term_ == N
                      ? void(driver_term_ = I)
                      : void()),
                 ...);
            }
            (std::make_index_sequence<N>{});
        }
    }

    // Raw pointers are retaken at each iteration start: pools may have grown since.
    void refresh() {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (std::get<I>(cursors_).reset(std::get<I>(pools_), driver_), ...);
        }
        (std::make_index_sequence<N>{});
    }

    // Takes each pool's remembered alignment with the driver, so blocks inside it skip the
    // comparison of owners on every run.
    void note_alignment() {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (note_term_alignment<I>(), ...);
        }
        (std::make_index_sequence<N>{});
    }
    template <std::size_t I>
    void note_term_alignment() {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        if constexpr (!detail::TermTraits<Term>::is_entity) {
            auto& c = std::get<I>(cursors_);
            if (c.pool && !c.is_driver) c.aligned = c.pool->aligned_prefix(*driver_);
        }
    }

    template <std::size_t I>
    [[gnu::always_inline]] static bool match_term(const Cursors& cur, Entity e, std::uint32_t i,
                                                  Slots& slots) {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        if constexpr (detail::TermTraits<Term>::is_entity) {
            return true;
        } else {
            slots[I] = std::get<I>(cur).locate(e, i);
            return !detail::TermTraits<Term>::required || slots[I] != detail::npos;
        }
    }

    template <std::size_t... I>
    [[gnu::always_inline]] static bool match_terms(const Cursors& cur, Entity e, std::uint32_t i,
                                                   Slots& slots, std::index_sequence<I...>) {
        return (match_term<I>(cur, e, i, slots) && ...);
    }

    [[gnu::always_inline]] bool match(const Cursors& cur, Entity e, std::uint32_t i,
                                      Slots& slots) const {
        if (!match_terms(cur, e, i, slots, std::make_index_sequence<N>{})) return false;
        if (filter_count_ == 0) return true;
        return match_filters(e);
    }

    bool match_filters(Entity e) const {
        for (std::size_t k = 0; k < filter_count_; ++k) {
            const detail::FilterSlot& f = filters_[k];
            switch (f.kind) {
            case detail::FilterKind::With:
                if (!f.set->contains(e.index)) return false;
                break;
            case detail::FilterKind::Without:
                if (f.set && f.set->contains(e.index)) return false;
                break;
            case detail::FilterKind::Changed: {
                const std::uint32_t slot = f.set->find(e.index);
                if (slot == detail::npos || f.set->changed_tick(slot) <= last_run_) return false;
                break;
            }
            }
        }
        return true;
    }

    template <std::size_t I>
    [[gnu::always_inline]] static auto fetch(const Cursors& cur, Entity e, const Slots& slots,
                                             std::uint64_t now) {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        using Tr = detail::TermTraits<Term>;
        if constexpr (Tr::is_entity) {
            return e;
        } else {
            const auto& c = std::get<I>(cur);
            const std::uint32_t slot = slots[I];
            using C = typename Tr::Component;
            if constexpr (std::is_same_v<typename Tr::Ref, Mut<C>>) {
                if (!Tr::required && slot == detail::npos) return Mut<C>{};
                return Mut<C>(c.values + slot, c.ticks + slot, now);
            } else if constexpr (Tr::required) {
                return std::cref(c.values[slot]);
            } else {
                return slot == detail::npos ? static_cast<const C*>(nullptr)
                                            : static_cast<const C*>(c.values + slot);
            }
        }
    }

    template <std::size_t... I>
    [[gnu::always_inline]] static Item make_item(const Cursors& cur, Entity e, const Slots& slots,
                                                 std::uint64_t now, std::index_sequence<I...>) {
        return Item(fetch<I>(cur, e, slots, now)...);
    }
    [[gnu::always_inline]] Item make_item(const Cursors& cur, Entity e, const Slots& slots) const {
        return make_item(cur, e, slots, now_, std::make_index_sequence<N>{});
    }

    Pools pools_;
    Cursors cursors_;
    std::size_t driver_term_ = 0;
    Filters filters_;
    std::size_t filter_count_ = 0;
    const detail::SparseSet* driver_ = nullptr;
    std::uint64_t last_run_ = 0;
    std::uint64_t now_ = 0;
    const std::vector<std::uint32_t>* generations_ = nullptr;
};

} // namespace engine
