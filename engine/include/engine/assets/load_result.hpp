#pragma once
// The outcome of a load: a value, or the one-line reason it failed.
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <class T>
struct LoadResult {
    std::optional<T> value;
    std::string error; // set when value is empty

    static LoadResult ok(T v) { return {std::move(v), {}}; }
    static LoadResult fail(std::string why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

} // namespace engine
