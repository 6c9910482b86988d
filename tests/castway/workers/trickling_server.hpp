#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "support/web_server.hpp"

namespace tindral::test {

/// Answers every request with a byte a second for a quarter of a minute: each read that waits for
/// one is short, but the answer takes long. Anything below `/moved` is sent on to `/` first.
class TricklingServer {
public:
    explicit TricklingServer(const CertificateAuthority* authority = nullptr)
        : server_(authority != nullptr ? WebServer(*authority, handler()) : WebServer(handler())) {}
    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;
    ~TricklingServer() { over_ = true; }

    const std::string& origin() const { return server_.origin(); }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::size_t request_count() const { return server_.requests().size(); }

    static constexpr int kBytes = 15;

private:
    WebServer::Handler handler() {
        return [this](const httplib::Request& request, httplib::Response& answer) {
            if (request.path.starts_with("/moved")) {
                answer.set_redirect("/");
                return;
            }
            answer.set_content_provider(kBytes, "image/png", [this](auto offset, auto, auto& sink) {
                std::ignore = wait_until([this] { return over_.load(); }, std::chrono::seconds(1));
                return !over_ && offset < kBytes && sink.write(" ", 1);
            });
        };
    }

    std::atomic<bool> over_ = false;
    WebServer server_;
};

}  // namespace tindral::test
