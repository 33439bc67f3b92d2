#pragma once
// Result<T, E>: a value or a failure, for operations whose failures are ordinary outcomes.
// Plain std::variant underneath; check ok() before value(), or error() otherwise.
#include <utility>
#include <variant>

namespace shared {

// Tag wrapper so a failure of the same type as the value cannot be mistaken for it.
template <class E>
struct Failure {
    E error;
};

// Builds a failure for any Result whose error type is constructible from `e`.
template <class E>
Failure<E> fail(E e) {
    return Failure<E>{std::move(e)};
}

template <class T, class E>
class Result {
public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    Result(Failure<F> f) : data_(std::in_place_index<1>, E(std::move(f.error))) {}

    // True when the result holds a value.
    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only valid when ok().
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }

    // The failure; only valid when !ok().
    const E& error() const { return std::get<1>(data_); }

    bool operator==(const Result&) const = default;

private:
    std::variant<T, E> data_;
};

} // namespace shared
