#pragma once
// Mut<T>: mutable access to one component that marks it changed only when written through,
// so a system can read many components and change a few without marking them all.
//   m.get()          read, no mark
//   m->field = ..    write, marks      (non-const operator-> and operator*)
//   m.write()        T&, marks
//   m.set_if_neq(v)  assigns and marks only when the value differs

#include <cstdint>
#include <utility>

namespace engine {

/// Write-tracking handle to a component; may be empty (optional query terms).
template <class T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, std::uint64_t* tick, std::uint64_t now) : value_(value), tick_(tick), now_(now) {}

    /// True when the handle refers to a component.
    explicit operator bool() const { return value_ != nullptr; }
    /// Read access; does not mark.
    const T& get() const { return *value_; }
    /// Write access; marks the component changed.
    T& write() {
        *tick_ = now_;
        return *value_;
    }
    /// Write access; marks the component changed.
    T* operator->() { return &write(); }
    T& operator*() { return write(); }
    /// Read access through a const handle; does not mark.
    const T* operator->() const { return value_; }
    const T& operator*() const { return *value_; }

    /// Assigns v and marks only when it differs from the current value; returns whether it did.
    template <class U>
    bool set_if_neq(U&& v) {
        if (*value_ == v) return false;
        write() = std::forward<U>(v);
        return true;
    }

private:
    T* value_ = nullptr;
    std::uint64_t* tick_ = nullptr;
    std::uint64_t now_ = 0;
};

} // namespace engine
