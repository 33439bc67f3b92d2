#pragma once
// The application: one World plus schedules of systems, state machines, plugins, the frame
// clock and the exit request.
//
// What it does: runs systems (plain `void f(World&)` functions or callable objects) one at a
// time in a deterministic order: registration order within a schedule, constrained by
// after/before/chain. Applies queued commands at the end of every schedule run. A system may
// spread its own loop over the worker pool (TaskPool, task_pool.hpp), which App inserts.
// What it does not: open windows or draw. A platform backend supplies a runner (set_runner)
// that calls update() once per frame and then draws from the world; the headless default
// runner just calls update() until an AppExit message is written.
//
//   App app;
//   app.add_plugin(MyPlugin{});                       // MyPlugin::build(App&)
//   app.init_state(Screen::Title);
//   app.add_systems(Update, poll, dispatch).chain();
//   app.add_systems(Update, title_ui).run_if(in_state(Screen::Title));
//   app.add_systems(OnEnter(Screen::Title), setup_title);
//   app.update();                                     // one frame (tests drive this)
//
// Per-system local state: world.local<T>() inside a system, or a callable object's members.
//
// Profiling: set_system_observer() hands every system run (and each schedule's command
// application) with its wall time to a callback; benchmarks use it for per-system breakdowns.
// Without an observer nothing is timed.

#include "engine/app/app_exit.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/world.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// A system as a plain function.
using SystemFn = void (*)(World&);
/// A run condition; the system runs only when every condition is true.
using Condition = std::function<bool(const World&)>;

namespace detail {

/// Names other systems for ordering: a function pointer or a label.
struct SystemKey {
    SystemFn fn = nullptr;
    std::string label;
};

/// One registered system with its conditions, ordering constraints and state.
struct SystemEntry {
    SystemFn fn = nullptr;              // set for plain functions (called directly)
    std::function<void(World&)> object; // set for callable objects
    std::vector<std::string> labels;
    std::vector<Condition> conditions;
    std::vector<SystemKey> after;
    std::vector<SystemKey> before;
    std::vector<std::size_t> after_index; // chain links within the schedule
    SystemState state;
};

/// The systems of one schedule and their resolved run order.
struct Schedule {
    std::vector<SystemEntry> systems;
    std::vector<std::size_t> order;
    bool dirty = true;
};

/// Resolves s.order; returns an error text naming the systems of an ordering cycle.
std::optional<std::string> order_systems(Schedule& s);

} // namespace detail

/// One timed step of a schedule, as seen by a system observer.
struct SystemRun {
    /// `index` of the command application that ends every schedule run.
    static constexpr std::size_t commands = static_cast<std::size_t>(-1);

    ScheduleId schedule;
    std::size_t index = 0;                            // registration index in the schedule
    SystemFn fn = nullptr;                            // null for callable objects and commands
    const std::vector<std::string>* labels = nullptr; // null for commands
    bool ran = false;                                 // false when a run condition said no
    std::chrono::nanoseconds elapsed{};
};
/// Receives every SystemRun while set.
using SystemObserver = std::function<void(const SystemRun&)>;

/// Builder returned by App::add_systems; applies to every system of that call.
class SystemConfig {
public:
    SystemConfig(detail::Schedule& schedule, std::size_t first, std::size_t count)
        : schedule_(&schedule), first_(first), count_(count) {}

    /// Adds a run condition (conditions combine with "and").
    template <class F>
    SystemConfig& run_if(F&& condition) {
        Condition c(std::forward<F>(condition));
        for_each([&](detail::SystemEntry& e) { e.conditions.push_back(c); });
        return *this;
    }
    /// Runs after the given system(s) of the same schedule.
    SystemConfig& after(SystemFn fn) { return add_key(&detail::SystemEntry::after, {fn, {}}); }
    SystemConfig& after(std::string_view label) {
        return add_key(&detail::SystemEntry::after, {nullptr, std::string(label)});
    }
    /// Runs before the given system(s) of the same schedule.
    SystemConfig& before(SystemFn fn) { return add_key(&detail::SystemEntry::before, {fn, {}}); }
    SystemConfig& before(std::string_view label) {
        return add_key(&detail::SystemEntry::before, {nullptr, std::string(label)});
    }
    /// Runs the systems of this call one after another, in the order given.
    SystemConfig& chain() {
        for (std::size_t i = 1; i < count_; ++i) {
            schedule_->systems[first_ + i].after_index.push_back(first_ + i - 1);
        }
        schedule_->dirty = true;
        return *this;
    }
    /// Names the systems for after/before and diagnostics.
    SystemConfig& label(std::string_view name) {
        for_each([&](detail::SystemEntry& e) { e.labels.emplace_back(name); });
        return *this;
    }

private:
    template <class F>
    void for_each(F&& f) {
        for (std::size_t i = 0; i < count_; ++i)
            f(schedule_->systems[first_ + i]);
        schedule_->dirty = true;
    }
    SystemConfig& add_key(std::vector<detail::SystemKey> detail::SystemEntry::*list,
                          const detail::SystemKey& key) {
        for_each([&](detail::SystemEntry& e) { (e.*list).push_back(key); });
        return *this;
    }

    detail::Schedule* schedule_;
    std::size_t first_;
    std::size_t count_;
};

/// The application; see the top of this header.
class App {
public:
    /// Frame loop driver: calls update() until it should stop, returns the exit.
    using Runner = std::function<AppExit(App&)>;

    /// Creates the world with Time and the AppExit message registered.
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The world.
    World& world() { return world_; }
    const World& world() const { return world_; }

    /// Creates R from its default only if absent.
    template <class R>
    App& init_resource() {
        world_.init_resource<R>();
        return *this;
    }
    /// Inserts or replaces R.
    template <class R>
    App& insert_resource(R&& value) {
        world_.insert_resource(std::forward<R>(value));
        return *this;
    }
    /// Registers message type M (once; later calls do nothing).
    template <class M>
    App& add_message() {
        if (world_.has_resource<Messages<M>>()) return *this;
        world_.init_resource<Messages<M>>();
        message_updates_.push_back([](World& w) { w.resource_mut<Messages<M>>().update(); });
        return *this;
    }
    /// Registers state machine S starting at `initial` (once; later calls do nothing).
    template <class S>
    App& init_state(S initial) {
        if (world_.has_resource<State<S>>()) return *this;
        world_.insert_resource(State<S>{initial});
        world_.insert_resource(NextState<S>{});
        transitions_.push_back(Transition{&App::transition<S>, false});
        return *this;
    }
    /// Adds a plugin: an object with `void build(App&)`, or a callable taking App&.
    template <class P>
    App& add_plugin(P&& plugin) {
        if constexpr (requires { plugin.build(*this); }) {
            plugin.build(*this);
        } else {
            static_assert(std::is_invocable_v<P&, App&>, "a plugin has build(App&)");
            plugin(*this);
        }
        return *this;
    }
    /// Adds plugins in the order given.
    template <class... Ps>
    App& add_plugins(Ps&&... plugins) {
        (add_plugin(std::forward<Ps>(plugins)), ...);
        return *this;
    }
    /// Adds systems to a schedule, in the order given; configure them with the result.
    template <class... Fs>
    SystemConfig add_systems(ScheduleId id, Fs&&... systems) {
        detail::Schedule& s = schedule(id);
        const std::size_t first = s.systems.size();
        (s.systems.push_back(make_entry(std::forward<Fs>(systems))), ...);
        s.dirty = true;
        return SystemConfig(s, first, sizeof...(Fs));
    }

    /// Runs one frame: clock, message buffers, (first frame: Startup), state transitions,
    /// Update, Last. Aborts with a message if a schedule's ordering has a cycle.
    void update();
    /// The first AppExit written so far, if any.
    std::optional<AppExit> exit_requested() const { return exit_; }
    /// Replaces the frame-loop driver used by run().
    void set_runner(Runner runner) { runner_ = std::move(runner); }
    /// Drives the frame loop through the runner; returns its exit.
    AppExit run();
    /// Fixed frame step in seconds (tests); nullopt goes back to the monotonic clock.
    void set_time_step(std::optional<double> step) { time_step_ = step; }
    /// Resolves every schedule's order; the error text of the first cycle found, if any.
    std::optional<std::string> check_schedules();
    /// Frames run so far.
    std::uint64_t frame_count() const { return frames_; }
    /// Runs one schedule now and applies the commands it queued.
    void run_schedule(ScheduleId id);
    /// Times every system run from now on and reports it to `observer`; an empty one stops.
    void set_system_observer(SystemObserver observer) { observer_ = std::move(observer); }

private:
    struct Transition {
        void (App::*apply)(Transition&);
        bool entered = false;
    };

    detail::Schedule& schedule(ScheduleId id);

    template <class F>
    static detail::SystemEntry make_entry(F&& f) {
        detail::SystemEntry e;
        if constexpr (std::is_convertible_v<F, SystemFn>) {
            e.fn = static_cast<SystemFn>(f);
        } else {
            static_assert(std::is_invocable_v<std::decay_t<F>&, World&>,
                          "a system is callable as f(World&)");
            e.object = std::forward<F>(f);
        }
        return e;
    }

    template <class S>
    void transition(Transition& t) {
        if (!t.entered) {
            t.entered = true;
            run_schedule(OnEnter(world_.resource<State<S>>().current));
            return;
        }
        auto* next = world_.try_resource<NextState<S>>();
        if (!next || !next->pending) return;
        const S to = *world_.resource_mut<NextState<S>>().pending;
        world_.resource_mut<NextState<S>>().pending.reset();
        const S from = world_.resource<State<S>>().current;
        if (to == from) return;
        run_schedule(OnExit(from));
        world_.resource_mut<State<S>>().current = to;
        run_schedule(OnEnter(to));
    }

    void advance_time();

    World world_;
    std::map<ScheduleId, detail::Schedule> schedules_;
    std::vector<void (*)(World&)> message_updates_;
    std::vector<Transition> transitions_;
    MessageReader<AppExit> exit_reader_;
    std::optional<AppExit> exit_;
    Runner runner_;
    SystemObserver observer_;
    std::optional<double> time_step_;
    std::optional<std::chrono::steady_clock::time_point> last_instant_;
    bool started_ = false;
    std::uint64_t frames_ = 0;
};

} // namespace engine
