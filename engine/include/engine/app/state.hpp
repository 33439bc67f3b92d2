#pragma once
// State machines: App::init_state<S>(initial) creates State<S> (current) and NextState<S>
// (request). A request is applied at the start of the next frame: OnExit(old), State<S>
// updated, OnEnter(new), all before Update. The last request of a frame wins; a request for
// the current state changes nothing. `in_state(s)` is a run condition.

#include "engine/ecs/world.hpp"

#include <optional>

namespace engine {

/// The current value of state machine S.
template <class S>
struct State {
    S current{};
    /// The current state.
    S get() const { return current; }
};

/// The pending request for state machine S; set() overwrites an earlier request.
template <class S>
struct NextState {
    std::optional<S> pending;
    /// Requests a transition to s at the start of the next frame.
    void set(S s) { pending = s; }
    /// Withdraws any request.
    void reset() { pending.reset(); }
};

/// Run condition: true while State<S> exists and equals s.
template <class S>
auto in_state(S s) {
    return [s](const World& world) {
        const State<S>* st = world.try_resource<State<S>>();
        return st && st->current == s;
    };
}

} // namespace engine
