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
// Order: the dense order of the smallest required pool; deterministic for a given history.
// Do not insert or remove components of queried types while iterating; use Commands.

#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/storage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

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

    Query(Pools pools, const Filters& filters, std::size_t filter_count, bool empty,
          std::uint64_t last_run, std::uint64_t now)
        : pools_(pools), filters_(filters), filter_count_(filter_count), last_run_(last_run),
          now_(now) {
        if (!empty) choose_driver();
    }

    /// Forward iterator yielding Item tuples.
    class Iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(Query* q, std::uint32_t pos) : q_(q), pos_(pos) { settle(); }
        Item operator*() const { return q_->make_item(q_->driver_->entities()[pos_], slots_); }
        Iterator& operator++() {
            ++pos_;
            settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& o) const { return pos_ == o.pos_; }

    private:
        void settle() {
            if (!q_ || !q_->driver_) return;
            const auto& ents = q_->driver_->entities();
            while (pos_ < ents.size() && !q_->match(ents[pos_], pos_, slots_))
                ++pos_;
        }
        Query* q_ = nullptr;
        std::uint32_t pos_ = 0;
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
        const auto& ents = driver_->entities();
        Slots slots{};
        for (std::uint32_t i = 0; i < ents.size(); ++i) {
            if (match(ents[i], i, slots)) std::apply(f, make_item(ents[i], slots));
        }
    }

    /// The item of e when e matches the query, else nothing.
    std::optional<Item> get(Entity e) {
        if (!driver_) return std::nullopt;
        const std::uint32_t slot = driver_->find(e);
        Slots slots{};
        if (slot == detail::npos || !match(e, slot, slots)) return std::nullopt;
        return make_item(e, slots);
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
    }

    template <std::size_t I>
    bool match_term(Entity e, std::uint32_t driver_slot, Slots& slots) const {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        if constexpr (detail::TermTraits<Term>::is_entity) {
            return true;
        } else {
            const auto* pool = std::get<I>(pools_);
            if (!pool) {
                slots[I] = detail::npos;
                return !detail::TermTraits<Term>::required;
            }
            slots[I] = static_cast<const detail::SparseSet*>(pool) == driver_ ? driver_slot
                                                                              : pool->find(e);
            return slots[I] != detail::npos || !detail::TermTraits<Term>::required;
        }
    }

    bool match(Entity e, std::uint32_t driver_slot, Slots& slots) const {
        const bool terms = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (match_term<I>(e, driver_slot, slots) && ...);
        }
        (std::make_index_sequence<N>{});
        if (!terms) return false;
        for (std::size_t i = 0; i < filter_count_; ++i) {
            const detail::FilterSlot& f = filters_[i];
            switch (f.kind) {
            case detail::FilterKind::With:
                if (!f.set->contains(e)) return false;
                break;
            case detail::FilterKind::Without:
                if (f.set && f.set->contains(e)) return false;
                break;
            case detail::FilterKind::Changed: {
                const std::uint32_t slot = f.set->find(e);
                if (slot == detail::npos || f.set->changed_tick(slot) <= last_run_) return false;
                break;
            }
            }
        }
        return true;
    }

    template <std::size_t I>
    auto fetch(Entity e, const Slots& slots) const {
        using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
        using Tr = detail::TermTraits<Term>;
        if constexpr (Tr::is_entity) {
            return e;
        } else {
            auto* pool = std::get<I>(pools_);
            const std::uint32_t slot = slots[I];
            if constexpr (std::is_same_v<typename Tr::Ref, Mut<typename Tr::Component>>) {
                if (slot == detail::npos) return Mut<typename Tr::Component>{};
                return Mut<typename Tr::Component>(&pool->at(slot), pool->tick_ptr(slot), now_);
            } else if constexpr (Tr::required) {
                return std::cref(pool->at(slot));
            } else {
                return slot == detail::npos
                           ? static_cast<const typename Tr::Component*>(nullptr)
                           : static_cast<const typename Tr::Component*>(&pool->at(slot));
            }
        }
    }

    Item make_item(Entity e, const Slots& slots) const {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Item(fetch<I>(e, slots)...);
        }
        (std::make_index_sequence<N>{});
    }

    Pools pools_;
    Filters filters_;
    std::size_t filter_count_ = 0;
    const detail::SparseSet* driver_ = nullptr;
    std::uint64_t last_run_ = 0;
    std::uint64_t now_ = 0;
};

} // namespace engine
