#include "castway/workers/http_client.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/sigpipe_shield.hpp"
#include "base/unique_fd.hpp"
#include "castway/workers/socket_bytes.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using Outcome = Expected<HttpResponse, std::string>;

/// Gives up a request that has been cancelled or has run out of time, wherever it waits: shutting a
/// socket down wakes every call that blocks on it. It keeps duplicates of the library's sockets, so
/// it never touches a number that the library has closed and the system has handed out again.
class Watchdog {
public:
    using Clock = std::chrono::steady_clock;

    Watchdog(const CancelFlag* cancel, Clock::time_point deadline)
        : cancel_(cancel),
          deadline_(deadline),
          thread_([this](const std::stop_token& stop) { watch_over(stop); }) {}

    /// For each connection, from the thread that makes the request.
    void guard(int socket) {
        const std::lock_guard lock(mutex_);
        UniqueFd& copy = sockets_.emplace_back(fcntl(socket, F_DUPFD_CLOEXEC, 0));
        if (reason_ != nullptr && copy) {
            shutdown(copy.get(), SHUT_RDWR);
        }
    }

    /// Null while the request may go on.
    const char* reason() const {
        const std::lock_guard lock(mutex_);
        return reason_;
    }

    /// The library keeps every header line that a server sends, and has no bound of its own; until
    /// the body begins, what it has taken from the connections is held to `kMaxHeaderBytes`.
    void headers_read() { headers_read_ = true; }

    /// With some room for a secure connection's records and for the library's read buffers.
    static constexpr std::size_t kMaxHeaderBytes = std::size_t{256} << 10;

private:
    static constexpr std::chrono::milliseconds kPollInterval{20};
    static constexpr std::size_t kBufferedBytes = std::size_t{64} << 10;

    bool headers_too_large() const {
        return !headers_read_ && std::ranges::any_of(sockets_, [](const UniqueFd& socket) {
            return socket && bytes_taken_from(socket.get()) > kMaxHeaderBytes + kBufferedBytes;
        });
    }

    void watch_over(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            // Woken early only when the request has ended.
            wake_.wait_for(lock, stop, kPollInterval, [] { return false; });
            reason_ = is_cancelled(cancel_)       ? "Cancelled"
                      : Clock::now() >= deadline_ ? "Timed out"
                      : headers_too_large()       ? "Response headers too large"
                                                  : nullptr;
            if (reason_ != nullptr) {
                for (const UniqueFd& socket : sockets_) {
                    shutdown(socket.get(), SHUT_RDWR);
                }
                return;
            }
        }
    }

    const CancelFlag* cancel_;
    const Clock::time_point deadline_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<UniqueFd> sockets_;
    std::atomic<bool> headers_read_ = false;
    const char* reason_ = nullptr;
    std::jthread thread_;  // last, so that it ends before the rest goes
};

void configure(httplib::Client& client, const HttpRequest& request) {
    client.set_connection_timeout(request.connect_timeout);
    client.set_read_timeout(request.read_timeout);
    client.set_write_timeout(request.write_timeout);
    client.set_follow_location(request.follow_redirects);
    if (!request.ca_file.empty()) {
        client.set_ca_cert_path(request.ca_file);
    }
}

httplib::Request to_message(const HttpRequest& request) {
    httplib::Request message;
    message.method = request.form ? "POST" : "GET";
    message.path = request.path;
    for (const auto& [name, value] : request.headers) {
        message.set_header(name, value);  // leaves out one that holds a line break
    }
    if (request.form) {
        message.set_header("Content-Type", "application/x-www-form-urlencoded");
        message.body = *request.form;
    }
    return message;
}

Outcome exchange(const HttpRequest& request) {
    httplib::Client client(request.origin);
    if (!client.is_valid()) {
        return unexpected("Invalid address");
    }
    configure(client, request);
    Watchdog watchdog(request.cancel, Watchdog::Clock::now() + request.total_timeout);
    // The library hands this on to the clients that follow redirects.
    client.set_socket_options([&](auto socket) { watchdog.guard(socket); });

    std::string body;
    bool too_large = false;
    httplib::Request message = to_message(request);
    message.response_handler = [&](const httplib::Response&) {
        watchdog.headers_read();
        return true;
    };
    message.content_receiver = [&](const char* bytes, std::size_t count, auto, auto) {
        too_large = body.append(bytes, count).size() > request.max_body_bytes;
        return !too_large && !is_cancelled(request.cancel);
    };
    const httplib::Result result = client.send(message);
    if (const char* reason = watchdog.reason(); reason != nullptr || is_cancelled(request.cancel)) {
        return unexpected(reason != nullptr ? reason : "Cancelled");
    }
    if (!result) {
        return unexpected(too_large ? "Response too large" : httplib::to_string(result.error()));
    }
    return HttpResponse{result->status, std::move(body)};
}

bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~").find(c) != std::string_view::npos;
}

}  // namespace

Outcome send_http_request(const HttpRequest& request) {
    const SigpipeShield shield;
    try {
        return exchange(request);
    } catch (const std::logic_error&) {
        // The library throws for a scheme that it lacks and for a port that overflows.
        return unexpected("Invalid address");
    }
}

std::string url_encode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (is_unreserved(c)) {
            encoded += c;
        } else {
            encoded += sdk::format("%%%02X", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

}  // namespace tindral::plugin::castway
