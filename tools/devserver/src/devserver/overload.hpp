#pragma once
// Overload: one visitor from several lambdas, for std::visit over the message variants.

namespace devserver {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

} // namespace devserver
