/*
 * Runs an HTTP or HTTPS server inside the test process and records each request before a handler
 * answers it. Both public constructors hand a ready httplib server to the private one, which sets
 * the routes, binds a port, listens on its own thread and returns once the server runs. httplib's
 * threads append to the request list while tests read it, so a mutex guards it.
 */
#include "support/web_server.hpp"

#include <map>
#include <stdexcept>

#include "base/files.hpp"
#include "support/programs.hpp"

namespace tindral::test {
namespace {

// The lookup is case-sensitive: ".JPG" gets the fallback type, as does a path without an
// extension.
const char* content_type(const std::filesystem::path& file) {
    static const std::map<std::string, const char*> kTypes{
        {".jpg", "image/jpeg"},       {".m3u8", "application/vnd.apple.mpegurl"},
        {".m4a", "audio/mp4"},        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},        {".png", "image/png"},
        {".mkv", "video/x-matroska"}, {".ts", "video/mp2t"},
    };
    const auto type = kTypes.find(file.extension());
    return type != kTypes.end() ? type->second : "application/octet-stream";
}

}  // namespace

CertificateAuthority::CertificateAuthority() {
    const std::string issue =
        "openssl req -x509 -nodes -days 2 -newkey ec -pkeyopt ec_paramgen_curve:P-256 ";
    run_tool(folder_.path(), issue + "-subj /CN=authority -keyout ca.key -out ca.pem");
    run_tool(folder_.path(), issue +
                                 "-subj /CN=localhost -keyout server.key -out server.pem "
                                 "-CA ca.pem -CAkey ca.key -addext basicConstraints=CA:FALSE "
                                 "-addext subjectAltName=IP:127.0.0.1,DNS:localhost");
}

WebServer::WebServer(Handler handler)
    : WebServer(std::make_unique<httplib::Server>(), "http", std::move(handler)) {}

WebServer::WebServer(const CertificateAuthority& authority, Handler handler)
    : WebServer(std::make_unique<httplib::SSLServer>(authority.certificate_file().c_str(),
                                                     authority.key_file().c_str()),
                "https", std::move(handler)) {}

WebServer::WebServer(std::unique_ptr<httplib::Server> server, const std::string& scheme,
                     Handler handler)
    : server_(std::move(server)) {
    const auto record_and_handle = [this, handler = std::move(handler)](
                                       const httplib::Request& request, httplib::Response& answer) {
        {
            // Released before the handler runs, so that handlers can overlap and may call
            // requests() themselves.
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        handler(request, answer);
    };
    // Each route gets its own copy of the handler, so state captured by value is not shared
    // between GET and POST.
    server_->Get(".*", record_and_handle).Post(".*", record_and_handle);
    // An idle connection would hold up the destructor.
    server_->set_keep_alive_max_count(1);

    const int port = server_->bind_to_any_port("127.0.0.1");
    origin_ = scheme + "://127.0.0.1:" + std::to_string(port);
    thread_ = std::jthread([this] { server_->listen_after_bind(); });
    // A negative port means that binding failed. The wait matters because stop() does nothing
    // before the server runs, and the destructor would then join a thread that never ends.
    if (port < 0 || !wait_until([this] { return server_->is_running(); })) {
        throw std::runtime_error("the web server did not start");
    }
}

WebServer::~WebServer() {
    // Lets listen_after_bind() return. thread_ is declared last, so it is joined before the
    // members that it uses are destroyed.
    server_->stop();
}

std::vector<httplib::Request> WebServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

WebServer::Handler answer_with(int status, std::string body) {
    return [status, body = std::move(body)](const httplib::Request&, httplib::Response& answer) {
        answer.status = status;
        answer.set_content(body, "application/octet-stream");
    };
}

WebServer::Handler serve_folder(std::filesystem::path folder) {
    return
        [folder = std::move(folder)](const httplib::Request& request, httplib::Response& answer) {
            // With its leading slash the path would count as absolute, and operator/ would drop
            // the folder.
            if (const auto content = read_file(folder / request.path.substr(1))) {
                answer.set_header("Accept-Ranges", "bytes");
                answer.set_content(*content, content_type(request.path));
            } else {
                answer.status = 404;
            }
        };
}

}  // namespace tindral::test
