#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/web_server.hpp"

namespace tindral::test {

/// All that the player contacts, on loopback: a server in place of the web services, and scripts at
/// the front of PATH in place of yt-dlp and the browser.
///
/// Any search finds all pages. yt-dlp hangs on the query "hang" and on the page of that name, and
/// the server on the picture of the page "stall" until `release_pictures`.
class StreamingSite {
public:
    static constexpr double kShort = 0.3;
    /// Outlasts a test.
    static constexpr double kLong = 120;

    StreamingSite();
    ~StreamingSite() { release_pictures(); }

    /// A page with a tone and an orange picture, titled as it is named. Returns its URL.
    std::string add_page(const std::string& name, double seconds = kLong);
    std::string page_url(const std::string& name) const { return server.url("/watch?v=" + name); }
    /// The tone of the pages that are this long.
    std::string sound_url(double seconds) const;
    void release_pictures() { released_ = true; }

    /// The runs of yt-dlp that have begun to hang.
    std::vector<pid_t> hanging_runs() const;
    /// What the browser was last asked to open.
    std::string opened_url() const;

    TempDir folder;

private:
    ScopedEnv path_;
    std::atomic<bool> released_ = false;

public:
    WebServer server;
};

}  // namespace tindral::test
