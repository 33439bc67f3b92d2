/*
 * Runs small apps frame by frame and checks which systems ran, in what order and what they saw.
 * Systems leave their traces in a Log resource or in captured vectors, and a test compares these
 * with the exact sequence expected after a number of update() calls. Since unconstrained systems
 * run in registration order, the order of the add_systems calls is part of many expectations.
 * Clock, runner and observer are covered as well, with a fixed time step where exact times matter.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

using Log = std::vector<std::string>;

// Appends to the shared Log, so a test must have called init_resource<Log>() before a system that
// logs runs.
void log(World& w, std::string s) {
    w.resource_mut<Log>().push_back(std::move(s));
}

enum class Screen { Title, Menu, Game };

void sys_a(World& w) {
    log(w, "a");
}
void sys_b(World& w) {
    log(w, "b");
}
void sys_c(World& w) {
    log(w, "c");
}
void sys_d(World& w) {
    log(w, "d");
}

TEST(App, StartupOnceThenUpdateThenLast) {
    App app;
    app.init_resource<Log>();
    // Registered in reverse on purpose: the schedules decide the order here, not the calls.
    app.add_systems(Last, [](World& w) { log(w, "last"); });
    app.add_systems(Update, [](World& w) { log(w, "update"); });
    app.add_systems(Startup, [](World& w) { log(w, "startup"); });
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Log>(), (Log{"startup", "update", "last", "update", "last"}));
}

TEST(App, OrderingConstraintsElseRegistrationOrder) {
    App app;
    app.init_resource<Log>();
    app.add_systems(Update, sys_d);
    app.add_systems(Update, sys_c).before(sys_b);
    app.add_systems(Update, sys_b, sys_a).chain();
    // "late" is named before a system carries that label, so constraints have to be resolved after
    // registration, not during it.
    app.add_systems(Update, [](World& w) { log(w, "x"); }).after(sys_a).before("late");
    app.add_systems(Update, [](World& w) { log(w, "late"); }).label("late");
    app.update();
    EXPECT_EQ(app.world().resource<Log>(), (Log{"d", "c", "b", "a", "x", "late"}));
}

TEST(App, OrderingCycleIsReported) {
    App app;
    app.add_systems(Update, sys_a).after(sys_b).label("alpha");
    app.add_systems(Update, sys_b).after(sys_a).label("beta");
    // Index 2 is not part of the cycle, so "#2" must not turn up in the report.
    app.add_systems(Update, sys_c);
    const auto err = app.check_schedules();
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find("alpha"), std::string::npos);
    EXPECT_NE(err->find("beta"), std::string::npos);
    EXPECT_EQ(err->find("#2"), std::string::npos);
    // check_schedules returns the error as text, while update() on the same app ends the process
    // with a message containing "cycle".
    EXPECT_DEATH(app.update(), "cycle");
}

TEST(App, RunConditionsAndStates) {
    App app;
    app.init_resource<Log>();
    app.init_state(Screen::Title);
    for (Screen s : {Screen::Title, Screen::Menu}) {
        const std::string n = s == Screen::Title ? "title" : "menu";
        // n is captured by value because these systems run long after the loop's string is gone.
        app.add_systems(OnEnter(s), [n](World& w) { log(w, "enter " + n); });
        app.add_systems(OnExit(s), [n](World& w) { log(w, "exit " + n); });
        app.add_systems(Update, [n](World& w) { log(w, n); }).run_if(in_state(s));
    }
    // The condition is false in every frame, so an "a" in one of the logs below would mean it was
    // ignored.
    app.add_systems(Update, sys_a).run_if([](const World&) { return false; });
    auto& log_ = app.world().resource_mut<Log>();

    app.update();
    EXPECT_EQ(log_, (Log{"enter title", "title"})) << "initial OnEnter on the first frame";
    log_.clear();

    // Requested during a frame, applied at the start of the next, before Update.
    app.add_systems(Update, [](World& w) {
        // The guard stops the requests once Menu is current; otherwise each later frame would ask
        // for Menu again and blur the same-state check at the end.
        if (w.resource<State<Screen>>().current == Screen::Title) {
            w.resource_mut<NextState<Screen>>().set(Screen::Game);
            w.resource_mut<NextState<Screen>>().set(Screen::Menu); // last request wins
        }
    });
    // The requests are made in this frame, after the "title" system has run, so the log still
    // shows the old state and no exit.
    app.update();
    EXPECT_EQ(log_, (Log{"title"}));
    log_.clear();
    app.update();
    EXPECT_EQ(log_, (Log{"exit title", "enter menu", "menu"}));
    EXPECT_EQ(app.world().resource<State<Screen>>().current, Screen::Menu);
    log_.clear();

    app.world().resource_mut<NextState<Screen>>().set(Screen::Menu); // same state: no-op
    app.update();
    EXPECT_EQ(log_, (Log{"menu"}));
}

TEST(App, InStateIsFalseWithoutTheState) {
    World w;
    EXPECT_FALSE(in_state(Screen::Title)(w));
}

// Both systems count 0 in the first frame, though the second runs after the spawn: queued commands
// are applied after the systems of Update, not between them. The next frame both count that one
// Item, and the spawner's second one is still queued.
TEST(App, SystemDoesNotSeeItsOwnSpawnsUntilCommandsApply) {
    struct Item {};
    App app;
    std::vector<std::size_t> seen_by_spawner, seen_by_later;
    app.add_systems(Update, [&](World& w) {
        seen_by_spawner.push_back(w.query<const Item>().count());
        w.commands().spawn(Item{});
    });
    app.add_systems(Update,
                    [&](World& w) { seen_by_later.push_back(w.query<const Item>().count()); });
    app.update();
    app.update();
    EXPECT_EQ(seen_by_spawner, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(seen_by_later, (std::vector<std::size_t>{0, 1}));
}

TEST(App, EnterSchedulesSeeExitDespawnsApplied) {
    struct Root {};
    App app;
    app.init_state(Screen::Title);
    // 99 is a value the query cannot give here, so the 0 expected below also proves that the enter
    // system ran.
    std::size_t roots_on_enter = 99;
    app.add_systems(OnEnter(Screen::Title), [](World& w) { w.commands().spawn(Root{}); });
    app.add_systems(OnExit(Screen::Title), [](World& w) {
        for (auto [e] : w.query<Entity>(With<Root>{}))
            w.commands().despawn_recursive(e);
    });
    // The exit system only queues its despawns. They must be applied before this schedule starts,
    // or the count would be 1.
    app.add_systems(OnEnter(Screen::Menu),
                    [&](World& w) { roots_on_enter = w.query<Entity>(With<Root>{}).count(); });
    app.update();
    EXPECT_EQ(app.world().query<const Root>().count(), 1u);
    app.world().resource_mut<NextState<Screen>>().set(Screen::Menu);
    app.update();
    EXPECT_EQ(roots_on_enter, 0u);
}

TEST(App, ChangeDetectionAcrossSystemsAndFrames) {
    struct Flag {
        int v = 0;
    };
    App app;
    app.init_resource<Flag>();
    std::vector<bool> seen;
    int frame = 0;
    // Registered before the writer, so the write made in frame 1 is first seen by this system in
    // frame 2.
    app.add_systems(Update, [&](World& w) { seen.push_back(w.resource_changed<Flag>()); });
    app.add_systems(Update, [&](World& w) {
        if (frame == 1) w.resource_mut<Flag>().v = 1;
    });
    // The loop counts with the captured variable itself, which is how the writing system knows the
    // frame.
    for (frame = 0; frame < 4; ++frame) {
        if (frame == 3) app.world().resource_mut<Flag>().v = 2; // a test's write between frames
        app.update();
    }
    // first run, nothing, changed by the later system last frame, changed by the test
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, true}));
}

// Changes are measured against the system's own last run, not the last frame. It runs in updates
// 1, 4 and 5: first it counts the spawn, then the write made while the gate was shut, then nothing
// new.
TEST(App, ChangedComponentSeenBySystemThatSkippedFrames) {
    struct Hover {
        int v = 0;
    };
    struct Gate {
        bool open = false;
    };
    App app;
    app.init_resource<Gate>();
    const Entity e = app.world().spawn(Hover{});
    std::vector<std::size_t> counts;
    app.add_systems(
           Update,
           [&](World& w) { counts.push_back(w.query<const Hover>(Changed<Hover>{}).count()); })
        .run_if([](const World& w) { return w.resource<Gate>().open; });
    app.world().resource_mut<Gate>().open = true;
    app.update(); // first run: added counts as changed
    app.world().resource_mut<Gate>().open = false;
    app.update();
    app.world().get_mut<Hover>(e)->v = 1;
    app.update(); // gated off: the change waits for its next run
    app.world().resource_mut<Gate>().open = true;
    app.update();
    app.update();
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 0}));
}

TEST(App, LocalStatePerSystemRegistration) {
    struct Count {
        int n = 0;
    };
    struct Tally {
        std::vector<int> values;
    };
    // The unary plus used below turns this captureless lambda into a plain function pointer, so
    // both registrations hold the same address. Local state keyed by function would count 1, 2 in
    // the first frame instead of 1, 1.
    auto counting = [](World& w) {
        w.resource_mut<Tally>().values.push_back(++w.local<Count>().n);
    };
    // A functor keeps its state in its own member: the stored object must be reused between frames
    // for 101 to be followed by 102.
    struct Limiter {
        int runs = 0;
        void operator()(World& w) { w.resource_mut<Tally>().values.push_back(100 + ++runs); }
    };
    App app;
    app.init_resource<Tally>();
    app.add_systems(Update, +counting);
    app.add_systems(Update, +counting); // same function, separate state
    app.add_systems(Last, Limiter{});
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Tally>().values, (std::vector<int>{1, 1, 101, 2, 2, 102}));
}

TEST(App, MessagesReachEveryReaderOnceAcrossFrames) {
    struct Fx {
        int id = 0;
    };
    App app;
    app.add_message<Fx>();
    // Registering the same message type twice must do no harm: the readers below still get each
    // message once.
    app.add_message<Fx>();
    std::vector<int> before_writer, after_writer;
    int next = 0;
    app.add_systems(Update, [&](World& w) {
        // The reader lives in the system's local state, so its position in the stream lasts from
        // frame to frame.
        for (const Fx& m : w.local<MessageReader<Fx>>().read(w))
            before_writer.push_back(m.id);
    });
    app.add_systems(Update, [&](World& w) {
        w.write_message(Fx{++next});
        w.write_message(Fx{++next});
    });
    app.add_systems(Update, [&](World& w) {
        for (const Fx& m : w.local<MessageReader<Fx>>().read(w))
            after_writer.push_back(m.id);
    });
    for (int i = 0; i < 3; ++i)
        app.update();
    EXPECT_EQ(after_writer, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // This reader runs ahead of the writer and gets each pair one frame late, so 5 and 6, written
    // in the third frame, have not reached it yet.
    EXPECT_EQ(before_writer, (std::vector<int>{1, 2, 3, 4}));
    // Six messages were written in three frames; at most two frames' worth may still be stored, so
    // old ones are dropped.
    EXPECT_LE(app.world().resource<Messages<Fx>>().size(), 4u);
}

TEST(App, PluginsRegisterAndResourcesInitOnlyIfAbsent) {
    struct Settings {
        int value = 1;
    };
    struct SettingsPlugin {
        void build(App& app) {
            app.init_resource<Settings>();
            app.add_systems(Update, [](World& w) { w.resource_mut<Settings>().value *= 10; });
        }
    };
    App app;
    // Inserted before the plugin's init_resource, which must leave it alone: 5 * 10 = 50, where a
    // reset to the default would give 10.
    app.insert_resource(Settings{5});
    // A plugin can be an object with build(App&) or a callable that takes the App.
    app.add_plugins(SettingsPlugin{}, [](App& a) { a.init_resource<Log>(); });
    app.update();
    EXPECT_EQ(app.world().resource<Settings>().value, 50);
    EXPECT_TRUE(app.world().has_resource<Log>());
}

TEST(App, ExitMessageEndsRun) {
    App app;
    app.add_systems(Update, [](World& w) {
        if (w.resource<Time>().elapsed_secs >= 0.25f) w.write_message(AppExit::error(3));
    });
    // 0.125 and 0.25 are exact in binary floating point, so the >= test above is met precisely in
    // the second frame.
    app.set_time_step(0.125);
    EXPECT_FALSE(app.exit_requested());
    const AppExit exit = app.run();
    EXPECT_EQ(exit.code, 3);
    EXPECT_EQ(app.frame_count(), 2u); // 0.125 s, then 0.25 s
}

TEST(App, TimeFromFixedStepAndMonotonicClock) {
    App app;
    app.set_time_step(0.5);
    app.update();
    app.update();
    EXPECT_FLOAT_EQ(app.world().resource<Time>().delta_secs, 0.5f);
    EXPECT_FLOAT_EQ(app.world().resource<Time>().elapsed_secs, 1.0f);

    App real;
    real.update();
    EXPECT_EQ(real.world().resource<Time>().delta_secs, 0.0f) << "first frame has no delta";
    real.update();
    const Time& t = real.world().resource<Time>();
    EXPECT_GE(t.delta_secs, 0.0f);
    // The first frame added nothing, so after two frames the elapsed time is just the second
    // delta.
    EXPECT_FLOAT_EQ(t.elapsed_secs, t.delta_secs);
}

TEST(App, CustomRunnerDrivesFrames) {
    App app;
    // The runner takes over the whole loop: run() makes no frames besides these four and returns
    // the runner's exit value.
    app.set_runner([](App& a) {
        for (int i = 0; i < 4; ++i)
            a.update();
        return AppExit::success();
    });
    EXPECT_TRUE(app.run().is_success());
    EXPECT_EQ(app.frame_count(), 4u);
}

TEST(App, SystemObserverSeesEachRunAndTheCommands) {
    App app;
    app.init_resource<Log>();
    app.init_state(Screen::Menu);
    app.add_systems(Update, sys_a).label("a");
    app.add_systems(Update, sys_b).run_if(in_state(Screen::Game));
    struct Seen {
        ScheduleKind schedule;
        std::size_t index;
        SystemFn fn;
        bool ran;
    };
    std::vector<Seen> seen;
    app.set_system_observer([&](const SystemRun& run) {
        // Other schedules report here too; leaving them out keeps the count at three per frame:
        // two systems and the applying of commands.
        if (run.schedule.kind != ScheduleKind::Update) return;
        EXPECT_GE(run.elapsed.count(), 0);
        seen.push_back({run.schedule.kind, run.index, run.fn, run.ran});
        if (run.index == 0) {
            EXPECT_EQ((*run.labels)[0], "a");
        }
    });
    app.update();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].fn, &sys_a);
    EXPECT_TRUE(seen[0].ran);
    EXPECT_EQ(seen[1].fn, &sys_b);
    EXPECT_FALSE(seen[1].ran); // its condition said no
    EXPECT_EQ(seen[2].index, SystemRun::commands);
    // An empty function removes the observer, so the next frame must add nothing to seen.
    app.set_system_observer({});
    app.update();
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
