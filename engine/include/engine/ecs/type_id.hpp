#pragma once
// Dense per-process ids for component, resource and local types, used to index the world's
// storage tables without hashing.

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine::detail {

/// Next free type id; ids start at 0 and are never reused.
std::uint32_t next_type_id();

// A static data member rather than a function-local static: no guard check on each use.
// Ids are assigned during static initialisation, so no static initialiser may use them.
template <class T>
struct TypeId {
    static inline const std::uint32_t value = next_type_id();
};

/// The dense id of T (cv-qualifiers ignored); stable for the whole process.
template <class T>
std::uint32_t type_id() {
    return TypeId<std::remove_cv_t<T>>::value;
}

/// Aborts with "<what>: <type name>"; used for programming errors such as a missing resource.
[[noreturn]] void fatal_type_error(const char* what, const std::type_info& type);

} // namespace engine::detail
