#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "sdk/plugin.h"

namespace tindral::sdk {

/// A plugin's view of the host: cheap to copy, and safe to call whatever the host lacks.
///
/// Each operation of TindralHostApi is a member function of the same name, without the leading
/// host argument; a std::string may stand for a text. When the host, its table or the operation is
/// null, the call is skipped and gives the result listed in host_operations.def.
///
///     const int panel = host.ui_create_panel("right", title, 0.4F);
///     if (host.has(&TindralHostApi::ui_panel_is_open)) ...
class Host {
public:
    Host() = default;

    /// Log lines longer than `log_limit` bytes are cut.
    Host(TindralHost* host, const char* plugin_id, std::size_t log_limit = std::string_view::npos)
        : host_(host), plugin_id_(plugin_id), log_limit_(log_limit) {}

    /// Whether there is a host with a table at all.
    explicit operator bool() const { return host_ != nullptr && host_->api != nullptr; }

    TindralHost* get() const { return host_; }

    /// Whether the host offers every one of these operations.
    template <class... Operation>
    bool has(Operation TindralHostApi::*... operation) const {
        return *this && ((host_->api->*operation != nullptr) && ...);
    }

    void log_info(std::string_view message) const;
    void log_warn(std::string_view message) const;
    void log_error(std::string_view message) const;
    void log_debug(std::string_view message) const;

#define TINDRAL_HOST_OPERATION(name, result)                                                 \
    template <class... Args>                                                                 \
    auto name(Args&&... args) const {                                                        \
        using Result = decltype(host_->api->name(host_, to_c(std::forward<Args>(args))...)); \
        return has(&TindralHostApi::name)                                                    \
                   ? host_->api->name(host_, to_c(std::forward<Args>(args))...)              \
                   : Result(result);                                                         \
    }
#include "sdk/host_operations.def"

private:
    template <class T>
    static decltype(auto) to_c(T&& argument) {
        if constexpr (std::is_same_v<std::remove_cvref_t<T>, std::string>) {
            return argument.c_str();
        } else {
            return std::forward<T>(argument);
        }
    }

    TindralHost* host_ = nullptr;
    const char* plugin_id_ = "";
    std::size_t log_limit_ = std::string_view::npos;
};

}  // namespace tindral::sdk
