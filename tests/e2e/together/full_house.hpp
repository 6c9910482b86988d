#pragma once

#include <optional>

#include "support/host_process.hpp"
#include "support/web_server.hpp"

namespace tindral::test {

/// Ann's host with all five plugins, Bob's with the chat, and a web server with a clip of a low and
/// a high tone under a red picture. Ann's spectrum is green, and her last effect turns the log's
/// background magenta. The two trust each other.
class FullHouse {
public:
    explicit FullHouse(double clip_seconds);

    /// Has Ann's player open the clip, through the real yt-dlp.
    void play_clip();
    /// Has Bob drop a file on his chat.
    void send_file(const std::string& name, const std::string& content);

    HostProcess& ann() { return *ann_; }
    HostProcess& bob() { return *bob_; }

private:
    TempDir site_;
    TempDir bobs_home_;
    WebServer server_{serve_folder(site_.path())};
    std::optional<HostProcess> ann_;
    std::optional<HostProcess> bob_;
};

}  // namespace tindral::test
