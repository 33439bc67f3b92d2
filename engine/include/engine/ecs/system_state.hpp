#pragma once
// What the world keeps per registered system: the tick of its last run (for change
// detection) and its private local values, which live for the whole run of the program.

#include "engine/ecs/type_id.hpp"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// Per-system values of any default-constructible type, created on first use.
class LocalStore {
public:
    /// The value of type T, default-constructed on first access.
    template <class T>
    T& get() {
        const std::uint32_t id = detail::type_id<T>();
        for (auto& [key, box] : boxes_) {
            if (key == id) return static_cast<Box<T>*>(box.get())->value;
        }
        boxes_.emplace_back(id, std::make_unique<Box<T>>());
        return static_cast<Box<T>*>(boxes_.back().second.get())->value;
    }

private:
    struct BoxBase {
        virtual ~BoxBase() = default;
    };
    template <class T>
    struct Box final : BoxBase {
        T value{};
    };
    std::vector<std::pair<std::uint32_t, std::unique_ptr<BoxBase>>> boxes_;
};

/// Bookkeeping of one system.
struct SystemState {
    std::uint64_t last_run = 0;
    LocalStore locals;
};

} // namespace engine
