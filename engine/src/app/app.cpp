/*
 * Runs the application frame by frame: it orders systems into schedules, executes them against the
 * world and stops on an exit message. A schedule is sorted when it is dirty, then its systems run
 * one after another and the queued commands are applied at the end. update() makes one frame:
 * time, messages, startup on the first call, transitions, Update and Last, then the check for an
 * exit. run() repeats that until an exit is set, unless a custom runner takes over.
 */
#include "engine/app/app.hpp"

#include "engine/app/task_pool.hpp"
#include "engine/log/log.hpp"

#include <cstdlib>
#include <functional>
#include <queue>

namespace engine {

namespace detail {

namespace {

// A key with a function matches by that function alone; its label is compared only when no
// function is set.
bool matches(const SystemEntry& e, const SystemKey& key) {
    if (key.fn) return e.fn == key.fn;
    for (const std::string& l : e.labels) {
        if (l == key.label) return true;
    }
    return false;
}

std::string system_name(const SystemEntry& e, std::size_t index) {
    if (!e.labels.empty()) return e.labels.front();
    return "#" + std::to_string(index);
}

} // namespace

// Turns the before and after rules into edges and sorts the systems. On success it clears dirty;
// on a cycle it returns a message and the schedule stays dirty with an incomplete order.
std::optional<std::string> order_systems(Schedule& s) {
    const std::size_t n = s.systems.size();
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<std::size_t> indegree(n, 0);
    auto edge = [&](std::size_t from, std::size_t to) {
        next[from].push_back(to);
        // The same pair may be linked twice, for example by both systems' rules. That is harmless,
        // because each copy raises the count once and lowers it once.
        ++indegree[to];
    };
    for (std::size_t i = 0; i < n; ++i) {
        const SystemEntry& e = s.systems[i];
        for (const SystemKey& k : e.after) {
            for (std::size_t j = 0; j < n; ++j) {
                // A system may carry the label it orders itself against; skipping itself avoids a
                // cycle of one.
                if (j != i && matches(s.systems[j], k)) edge(j, i);
            }
        }
        for (const SystemKey& k : e.before) {
            for (std::size_t j = 0; j < n; ++j) {
                if (j != i && matches(s.systems[j], k)) edge(i, j);
            }
        }
        for (std::size_t j : e.after_index)
            edge(j, i);
    }
    // Kahn's algorithm, always taking the earliest registered ready system.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    // If system 0 must follow system 2 and system 1 is free, 1 and 2 start as ready and the order
    // becomes 1, 2, 0.
    for (std::size_t i = 0; i < n; ++i) {
        if (indegree[i] == 0) ready.push(i);
    }
    s.order.clear();
    while (!ready.empty()) {
        const std::size_t i = ready.top();
        ready.pop();
        s.order.push_back(i);
        for (std::size_t j : next[i]) {
            if (--indegree[j] == 0) ready.push(j);
        }
    }
    if (s.order.size() == n) {
        s.dirty = false;
        return std::nullopt;
    }
    std::string msg = "system ordering cycle among:";
    for (std::size_t i = 0; i < n; ++i) {
        // Whatever still waits is named, which includes systems that merely depend on the cycle.
        if (indegree[i] > 0) msg += " " + system_name(s.systems[i], i);
    }
    return msg;
}

} // namespace detail

App::App() {
    world_.insert_resource(Time{});
    world_.init_resource<TaskPool>();
    add_message<AppExit>();
}

detail::Schedule& App::schedule(ScheduleId id) {
    return schedules_[id];
}

namespace {

// Runs one system: its conditions, then the system itself; true when it ran.
inline bool run_entry(World& world, detail::SystemEntry& e) {
    world.begin_system(e.state);
    bool run = true;
    // Conditions stop at the first false one, so later conditions are not evaluated in that run.
    for (const Condition& c : e.conditions) {
        if (!c(world)) {
            run = false;
            break;
        }
    }
    if (run) {
        if (e.fn) {
            e.fn(world);
        } else {
            e.object(world);
        }
    }
    // Called for skipped systems too, so that each begin_system has its matching end.
    world.end_system(run);
    return run;
}

} // namespace

void App::run_schedule(ScheduleId id) {
    auto it = schedules_.find(id);
    if (it != schedules_.end()) {
        detail::Schedule& s = it->second;
        // Sorting is repeated only after a change. A cycle leaves no valid order to run, so the
        // program ends here.
        if (s.dirty) {
            if (auto err = detail::order_systems(s)) {
                log::error("app", *err);
                std::abort();
            }
        }
        if (!observer_) {
            for (std::size_t index : s.order)
                run_entry(world_, s.systems[index]);
        } else {
            // Timed only for an observer, so that plain frames pay nothing for it.
            for (std::size_t index : s.order) {
                detail::SystemEntry& e = s.systems[index];
                const auto start = std::chrono::steady_clock::now();
                const bool ran = run_entry(world_, e);
                observer_(
                    {id, index, e.fn, &e.labels, ran, std::chrono::steady_clock::now() - start});
            }
        }
    }
    // Commands are applied even if the schedule was never created.
    if (!observer_) {
        world_.apply_commands();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    world_.apply_commands();
    observer_({id, SystemRun::commands, nullptr, nullptr, true,
               std::chrono::steady_clock::now() - start});
}

void App::advance_time() {
    double dt = 0.0;
    if (time_step_) {
        dt = *time_step_;
    } else {
        const auto now = std::chrono::steady_clock::now();
        // The first measured frame has no earlier instant and advances by 0.
        if (last_instant_) dt = std::chrono::duration<double>(now - *last_instant_).count();
        last_instant_ = now;
    }
    world_.resource_mut<Time>().advance(dt);
}

void App::update() {
    advance_time();
    for (auto update_messages : message_updates_)
        update_messages(world_);
    // The flag is set before Startup runs, so that schedule runs once, in the first frame, ahead
    // of the transitions and Update.
    if (!started_) {
        started_ = true;
        run_schedule(Startup);
    }
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        Transition& t = transitions_[i];
        (this->*t.apply)(t);
    }
    run_schedule(Update);
    run_schedule(Last);
    // The first exit message wins; once it is stored, later ones are not read.
    if (!exit_) {
        for (const AppExit& e : exit_reader_.read(world_)) {
            exit_ = e;
            break;
        }
    }
    ++frames_;
}

AppExit App::run() {
    if (runner_) return runner_(*this);
    // An exit requested during a frame takes effect after that frame has completed.
    while (!exit_)
        update();
    return *exit_;
}

// Sorts the schedules without running any system and reports the first cycle, where run_schedule
// would abort.
std::optional<std::string> App::check_schedules() {
    for (auto& [id, s] : schedules_) {
        if (auto err = detail::order_systems(s)) return err;
    }
    return std::nullopt;
}

} // namespace engine
