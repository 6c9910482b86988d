// Turns C++ functions into the plain function pointers that the host calls, and keeps exceptions
// from crossing that boundary.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "sdk/plugin.h"

namespace tindral::sdk {

/// Writes the exception being handled to standard error.
void report_exception() noexcept;

/// Runs `body`; when it throws, reports that and gives the zero of its result type.
template <class Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        report_exception();
        return decltype(body())();
    }
}

namespace detail {

template <class Method>
struct MethodTraits;

template <class R, class C, bool NoExcept, class... P>
struct MethodTraits<R (C::*)(P...) noexcept(NoExcept)> {
    using Object = C;
    static constexpr std::size_t kArity = sizeof...(P);
};

template <class R, class C, bool NoExcept, class... P>
struct MethodTraits<R (C::*)(P...) const noexcept(NoExcept)> : MethodTraits<R (C::*)(P...)> {};

template <auto Method>
struct MethodCallback {
    template <class R, class... P>
    using Pointer = R (*)(P...);

    template <class R, class... P>
    constexpr operator Pointer<R, P...>() const {
        return &invoke<R, P...>;
    }

private:
    template <class R, class... P>
    static R invoke(P... parameters) noexcept {
        using Traits = MethodTraits<decltype(Method)>;
        using Arguments = std::tuple<P...>;
        constexpr std::size_t kFirst =
            std::is_same_v<std::tuple_element_t<0, Arguments>, TindralHost*> ? 1 : 0;

        const Arguments arguments{parameters...};
        auto* object = static_cast<typename Traits::Object*>(std::get<sizeof...(P) - 1>(arguments));
        if (object == nullptr) {
            return R();
        }
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return static_cast<R>(
                guarded([&] { return (object->*Method)(std::get<kFirst + I>(arguments)...); }));
        }
        (std::make_index_sequence<Traits::kArity>());
    }
};

template <auto Function>
struct EntryPoint;

template <class R, class... P, R (*Function)(P...)>
struct EntryPoint<Function> {
    static R invoke(P... parameters) noexcept {
        try {
            return Function(parameters...);
        } catch (...) {
            report_exception();
            if constexpr (std::is_same_v<R, int>) {
                return TINDRAL_PLUGIN_FAILED;
            } else {
                return R();
            }
        }
    }
};

}  // namespace detail

/// A member function as any host callback whose user pointer is the object:
///
///     host.ui_on_select(list, sdk::method<&Panel::on_select>, this);   // void on_select(int row)
///
/// The member function gets the callback's arguments without the host and the user pointer, and
/// may leave off trailing ones that it does not need. A null user pointer is ignored.
template <auto Method>
inline constexpr detail::MethodCallback<Method> method{};

/// A free function as an entry point or callback. When it throws, an int result is
/// TINDRAL_PLUGIN_FAILED and any other is zero.
template <auto Function>
inline constexpr auto entry_point = &detail::EntryPoint<Function>::invoke;

}  // namespace tindral::sdk
