#pragma once
// The ECS world: entities, per-type component pools, resources (one value per type), the
// parent/child relation, a deferred command queue and change ticks.
//
// What it does: stores data and answers queries; single-threaded, deterministic.
// What it does not: schedule systems or advance frames (engine::App does that).
//
// Change detection: every write through mutable access (get_mut, Mut<T>, resource_mut) or an
// insertion stamps the value with the world's current tick. While a system runs, "changed"
// means stamped after that system's previous run (its first run sees everything as changed).
// Outside systems (tests, set-up code) everything counts as changed.
//
//   World world;
//   Entity e = world.spawn(Position{}, Velocity{1, 0});
//   world.insert_resource(Gravity{9.8f});
//   for (auto [pos, vel] : world.query<Position, const Velocity>()) pos->x += vel.x;

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/system_state.hpp"
#include "engine/ecs/type_id.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

struct ResourceBase {
    virtual ~ResourceBase() = default;
    std::uint64_t changed_tick = 0;
};

template <class R>
struct ResourceBox final : ResourceBase {
    template <class... A>
    explicit ResourceBox(A&&... args) : value(std::forward<A>(args)...) {}
    R value;
};

template <class T>
struct IsFilter : std::false_type {};
template <class T>
struct IsFilter<With<T>> : std::true_type {};
template <class T>
struct IsFilter<Without<T>> : std::true_type {};
template <class T>
struct IsFilter<Changed<T>> : std::true_type {};

template <class T>
inline constexpr bool drives_query = false;
template <class T>
inline constexpr bool drives_query<With<T>> = true;
template <class T>
inline constexpr bool drives_query<Changed<T>> = true;

} // namespace detail

/// Container of all entities, components and resources of one application.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- entities ---

    /// Creates an entity without components.
    Entity spawn_empty();
    /// Creates an entity with the given components.
    template <class... Cs>
    Entity spawn(Cs&&... components) {
        const Entity e = spawn_empty();
        (insert(e, std::forward<Cs>(components)), ...);
        return e;
    }
    /// True while e names a live entity.
    bool alive(Entity e) const {
        return e.index < generations_.size() && generations_[e.index] == e.generation;
    }
    /// Number of live entities.
    std::size_t entity_count() const { return live_; }
    /// Removes e and its components; its children lose their parent. False if not alive.
    bool despawn(Entity e);
    /// Removes e and all its descendants. False if e is not alive.
    bool despawn_recursive(Entity e);
    /// Removes all of e's descendants, keeping e.
    void despawn_descendants(Entity e);

    // --- components ---

    /// Adds or replaces e's component (stamped changed). False if e is not alive.
    template <class C>
    bool insert(Entity e, C&& component) {
        using T = std::decay_t<C>;
        if (!alive(e)) return false;
        pool_or_create<T>().put(e.index, std::forward<C>(component), tick_);
        return true;
    }
    /// Removes e's component of type C; false when it had none.
    template <class C>
    bool remove(Entity e) {
        auto* p = pool<C>();
        return p && alive(e) && p->remove(e.index);
    }
    /// True when e is alive and has a C.
    template <class C>
    bool has(Entity e) const {
        const auto* p = pool<C>();
        return p && alive(e) && p->contains(e.index);
    }
    /// e's C for reading (no change mark), or null.
    template <class C>
    const C* get(Entity e) const {
        const auto* p = pool<C>();
        if (!p) return nullptr;
        if (!alive(e)) return {};
        const std::uint32_t slot = p->find(e.index);
        return slot == detail::npos ? nullptr : &p->at(slot);
    }
    /// e's C for writing (marks it changed), or null.
    template <class C>
    C* get_mut(Entity e) {
        auto* p = pool<C>();
        if (!p) return nullptr;
        if (!alive(e)) return {};
        const std::uint32_t slot = p->find(e.index);
        if (slot == detail::npos) return nullptr;
        p->mark_changed(slot, tick_);
        return &p->at(slot);
    }
    /// e's C as a write-tracking handle (empty when absent).
    template <class C>
    Mut<C> get_tracked(Entity e) {
        auto* p = pool<C>();
        if (!p) return {};
        if (!alive(e)) return {};
        const std::uint32_t slot = p->find(e.index);
        if (slot == detail::npos) return {};
        return Mut<C>(&p->at(slot), p->tick_ptr(slot), tick_);
    }
    /// True when e's C was written or added since the running system's last run.
    template <class C>
    bool changed(Entity e) const {
        const auto* p = pool<C>();
        if (!p) return false;
        if (!alive(e)) return {};
        const std::uint32_t slot = p->find(e.index);
        return slot != detail::npos && p->changed_tick(slot) > last_run_;
    }

    // --- hierarchy ---

    /// Attaches child under parent (appended last); detaches it from any previous parent.
    /// False when either is dead, they are the same, or parent descends from child.
    bool set_parent(Entity child, Entity parent);
    /// Detaches child from its parent; false when it had none.
    bool remove_parent(Entity child);
    /// e's parent, if any.
    std::optional<Entity> parent(Entity e) const;
    /// e's children in attachment order (empty when none).
    std::span<const Entity> children(Entity e) const;
    /// Changes whenever any parent/child link is made or broken (despawning included).
    std::uint64_t hierarchy_version() const { return hierarchy_version_; }

    // --- queries ---

    /// View over entities holding every required term and passing every filter
    /// (see query.hpp). Needs at least one required component term or With/Changed filter.
    template <class... Terms, class... Fs>
    Query<Terms...> query(Fs...) {
        static_assert((detail::IsFilter<Fs>::value && ...),
                      "query filters: With, Without, Changed");
        static_assert(sizeof...(Fs) <= detail::max_filters, "too many query filters");
        static_assert(((detail::TermTraits<Terms>::required) || ...) ||
                          (detail::drives_query<Fs> || ...),
                      "a query needs a required component term or a With/Changed filter");
        typename Query<Terms...>::Pools pools{term_pool<Terms>()...};
        typename Query<Terms...>::Filters filters{};
        std::size_t n = 0;
        ((filters[n++] = filter_slot(static_cast<Fs*>(nullptr))), ...);
        bool empty = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!filters[i].set && filters[i].kind != detail::FilterKind::Without) empty = true;
        }
        return Query<Terms...>(pools, filters, n, empty, last_run_, tick_, &generations_);
    }

    /// Raw storage of C, for systems that keep indexes into it between runs; null when
    /// no entity ever had a C. Its slots stay put until its structure_version() changes; writes
    /// through it must stamp the slot's tick (SparseSet::mark_changed) like any other write.
    template <class C>
    detail::Pool<C>* storage() const {
        return pool<C>();
    }
    /// structure_version() of C's storage, 0 when there is none yet.
    template <class C>
    std::uint64_t structure_version() const {
        const auto* p = pool<C>();
        return p ? p->structure_version() : 0;
    }

    // --- resources ---

    /// Creates R from its default only if absent; returns the (possibly existing) value.
    template <class R>
    R& init_resource() {
        if (R* r = try_resource_mut_unmarked<R>()) return *r;
        return emplace_resource<R>();
    }
    /// Inserts or replaces R (stamped changed).
    template <class R>
    R& insert_resource(R&& value) {
        using T = std::decay_t<R>;
        if (T* r = try_resource_mut<T>()) {
            *r = std::forward<R>(value);
            return *r;
        }
        return emplace_resource<T>(std::forward<R>(value));
    }
    /// Removes R and returns it, if present.
    template <class R>
    std::optional<R> remove_resource() {
        const std::uint32_t id = detail::type_id<R>();
        if (id >= resources_.size() || !resources_[id]) return std::nullopt;
        std::optional<R> out(
            std::move(static_cast<detail::ResourceBox<R>*>(resources_[id].get())->value));
        resources_[id].reset();
        return out;
    }
    /// True when R exists.
    template <class R>
    bool has_resource() const {
        return slot<R>() != nullptr;
    }
    /// R for reading; aborts when absent (use try_resource when it may be).
    template <class R>
    const R& resource() const {
        const auto* s = slot<R>();
        if (!s) detail::fatal_type_error("missing resource", typeid(R));
        return static_cast<const detail::ResourceBox<R>*>(s)->value;
    }
    /// R for writing (marks it changed); aborts when absent.
    template <class R>
    R& resource_mut() {
        R* r = try_resource_mut<R>();
        if (!r) detail::fatal_type_error("missing resource", typeid(R));
        return *r;
    }
    /// R for reading, or null.
    template <class R>
    const R* try_resource() const {
        const auto* s = slot<R>();
        return s ? &static_cast<const detail::ResourceBox<R>*>(s)->value : nullptr;
    }
    /// R for writing (marks it changed), or null.
    template <class R>
    R* try_resource_mut() {
        auto* s = slot<R>();
        if (!s) return nullptr;
        s->changed_tick = tick_;
        return &static_cast<detail::ResourceBox<R>*>(s)->value;
    }
    /// R for writing without marking it changed, or null: for a system that decides afterwards
    /// whether it changed anything and then calls mark_resource_changed.
    template <class R>
    R* try_resource_mut_unmarked() {
        auto* s = slot<R>();
        return s ? &static_cast<detail::ResourceBox<R>*>(s)->value : nullptr;
    }
    /// Marks R changed (no effect when absent).
    template <class R>
    void mark_resource_changed() {
        if (auto* s = slot<R>()) s->changed_tick = tick_;
    }
    /// True when R exists and was written or inserted since the running system's last run.
    template <class R>
    bool resource_changed() const {
        const auto* s = slot<R>();
        return s && s->changed_tick > last_run_;
    }

    // --- messages ---

    /// Appends a message to Messages<M>; aborts when M was not registered (App::add_message).
    template <class M>
    void write_message(M&& message) {
        resource_mut<Messages<std::decay_t<M>>>().write(std::forward<M>(message));
    }

    // --- commands ---

    /// The deferred command queue (applied by App at the end of each schedule run).
    Commands& commands() { return commands_; }
    /// Applies the queued commands now.
    void apply_commands();

    // --- running systems ---

    /// Per-system local value of type T for the running system (default-constructed on
    /// first use, kept for the whole run). Aborts outside a system.
    template <class T>
    T& local() {
        if (!current_) detail::fatal_type_error("local state outside a system", typeid(T));
        return current_->locals.get<T>();
    }
    /// True while a system runs (its locals are at hand).
    bool in_system() const { return current_ != nullptr; }
    /// Runs f(World&) as a system with state s (change ticks, locals); commands stay queued.
    template <class F>
    void run_system(SystemState& s, F&& f) {
        begin_system(s);
        f(*this);
        end_system(true);
    }
    /// Enters s's context: change filters compare against s's last run.
    void begin_system(SystemState& s);
    /// Leaves the context; when ran, records this tick as s's last run.
    void end_system(bool ran);
    /// Tick stamped on writes now.
    std::uint64_t change_tick() const { return tick_; }
    /// Tick the change filters compare against (0 outside systems).
    std::uint64_t last_run_tick() const { return last_run_; }

private:
    template <class C>
    detail::Pool<C>* pool() const {
        const std::uint32_t id = detail::type_id<C>();
        if (id >= pools_.size()) return nullptr;
        return static_cast<detail::Pool<C>*>(pools_[id].get());
    }
    template <class C>
    detail::Pool<C>& pool_or_create() {
        const std::uint32_t id = detail::type_id<C>();
        if (id >= pools_.size()) pools_.resize(id + 1);
        if (!pools_[id]) {
            pools_[id] = std::make_unique<detail::Pool<C>>();
            pool_list_.push_back(pools_[id].get());
        }
        return *static_cast<detail::Pool<C>*>(pools_[id].get());
    }
    friend class Commands;

    // insert for an entity known to be alive.
    template <class C>
    void insert_unchecked(Entity e, C&& component) {
        pool_or_create<std::decay_t<C>>().put(e.index, std::forward<C>(component), tick_);
    }

    template <class Term>
    detail::TermPool<Term> term_pool() const {
        if constexpr (detail::TermTraits<Term>::is_entity) {
            return nullptr;
        } else {
            return pool<typename detail::TermTraits<Term>::Component>();
        }
    }
    template <class C>
    detail::FilterSlot filter_slot(With<C>*) const {
        return {pool<C>(), detail::FilterKind::With};
    }
    template <class C>
    detail::FilterSlot filter_slot(Without<C>*) const {
        return {pool<C>(), detail::FilterKind::Without};
    }
    template <class C>
    detail::FilterSlot filter_slot(Changed<C>*) const {
        return {pool<C>(), detail::FilterKind::Changed};
    }

    template <class R>
    detail::ResourceBase* slot() const {
        const std::uint32_t id = detail::type_id<R>();
        return id < resources_.size() ? resources_[id].get() : nullptr;
    }
    template <class R, class... A>
    R& emplace_resource(A&&... args) {
        const std::uint32_t id = detail::type_id<R>();
        if (id >= resources_.size()) resources_.resize(id + 1);
        auto box = std::make_unique<detail::ResourceBox<R>>(std::forward<A>(args)...);
        box->changed_tick = tick_;
        R& ref = box->value;
        resources_[id] = std::move(box);
        return ref;
    }

    void collect_descendants(Entity e, std::vector<Entity>& out) const;
    void destroy(Entity e);
    void detach_from_parent(Entity child);

    // Current generation per index; despawning bumps it, so only live handles match.
    std::vector<std::uint32_t> generations_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::vector<std::unique_ptr<detail::SparseSet>> pools_; // by type id, mostly null
    std::vector<detail::SparseSet*> pool_list_;             // the existing pools, for despawn
    std::vector<std::unique_ptr<detail::ResourceBase>> resources_;
    Commands commands_;
    SystemState* current_ = nullptr;
    std::uint64_t tick_ = 1;
    std::uint64_t last_run_ = 0;
    std::uint64_t hierarchy_version_ = 0;
};

// --- Commands template members (need the complete World) ---

template <class... Cs>
Entity Commands::spawn(Cs&&... components) {
    const Entity e = world_->spawn_empty();
    if constexpr (sizeof...(Cs) > 0) {
        push([e, values = std::tuple<std::decay_t<Cs>...>(std::forward<Cs>(components)...)](
                 World& w) mutable {
            if (!w.alive(e)) return;
            std::apply([&](auto&... v) { (w.insert_unchecked(e, std::move(v)), ...); }, values);
        });
    }
    return e;
}

template <class... Cs>
Entity Commands::spawn_child(Entity parent, Cs&&... components) {
    const Entity e = spawn(std::forward<Cs>(components)...);
    set_parent(e, parent);
    return e;
}

template <class C>
void Commands::insert(Entity e, C&& component) {
    push([e, value = std::decay_t<C>(std::forward<C>(component))](World& w) mutable {
        w.insert(e, std::move(value));
    });
}

template <class C>
void Commands::remove(Entity e) {
    push([e](World& w) { w.remove<C>(e); });
}

template <class R>
void Commands::insert_resource(R&& resource) {
    push([value = std::decay_t<R>(std::forward<R>(resource))](World& w) mutable {
        w.insert_resource(std::move(value));
    });
}

template <class R>
void Commands::remove_resource() {
    push([](World& w) { w.remove_resource<R>(); });
}

template <class F>
void Commands::add(F&& f) {
    push(std::forward<F>(f));
}

} // namespace engine
