#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/unique_fd.hpp"
#include "render/expected.hpp"

namespace sonder {

/// Serves the page that stands for a service's login, on a thread of its own, until the page has
/// been visited or this object goes.
class LoginPage {
public:
    /// Listens on this port of the loopback address. The error is a short reason.
    static tindral::Expected<std::unique_ptr<LoginPage>, std::string> open(int port);

    explicit LoginPage(tindral::UniqueFd listener);
    ~LoginPage();

    static std::string url(int port);
    bool visited() const { return visited_; }

private:
    void serve();

    tindral::UniqueFd listener_;
    std::atomic<bool> visited_ = false;
    std::thread thread_;
};

}  // namespace sonder
