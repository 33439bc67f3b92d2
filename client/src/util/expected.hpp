#pragma once
// A value or an error text: how failures cross module boundaries here (no exceptions).

#include <string>
#include <utility>
#include <variant>

namespace client::util {

// The error side of an `Expected`, so a text can never be mistaken for a value.
struct Error {
    std::string text;
};

template <class T>
class Expected {
public:
    Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    // True when a value is held.
    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // The value; only when `has_value()`.
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The error text; only when not `has_value()`.
    const std::string& error() const { return std::get<1>(v_).text; }

private:
    std::variant<T, Error> v_;
};

} // namespace client::util
