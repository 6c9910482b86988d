#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/environment.hpp"

namespace tindral::test {

/// A fresh authority, and a certificate from it for 127.0.0.1 and localhost.
class CertificateAuthority {
public:
    CertificateAuthority();

    /// What a client must trust.
    std::string ca_file() const { return folder_ / "ca.pem"; }
    std::string certificate_file() const { return folder_ / "server.pem"; }
    std::string key_file() const { return folder_ / "server.key"; }

private:
    TempDir folder_;
};

/// A server on a free loopback port. The handler gets every GET, HEAD and POST, on several threads;
/// the status is 200 unless it sets another. Destruction waits for the handlers that are running.
class WebServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit WebServer(Handler handler);
    /// Speaks TLS.
    WebServer(const CertificateAuthority& authority, Handler handler);
    ~WebServer();

    /// "http://127.0.0.1:PORT", or "https://..."
    const std::string& origin() const { return origin_; }
    std::string url(const std::string& path) const { return origin_ + path; }

    /// All that have arrived so far, oldest first.
    std::vector<httplib::Request> requests() const;

private:
    WebServer(std::unique_ptr<httplib::Server> server, const std::string& scheme, Handler handler);

    mutable std::mutex mutex_;
    std::vector<httplib::Request> requests_;
    std::string origin_;
    std::unique_ptr<httplib::Server> server_;
    std::jthread thread_;
};

/// Gives the same answer to every request.
WebServer::Handler answer_with(int status, std::string body);

/// Serves the files below `folder`, honouring range requests.
WebServer::Handler serve_folder(std::filesystem::path folder);

}  // namespace tindral::test
