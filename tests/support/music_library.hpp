#pragma once

#include <filesystem>
#include <string>

#include "support/environment.hpp"

namespace tindral::test {

/// An empty folder that is the library of every stand-in bridge made while it lives.
class MusicLibrary {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

    /// Writes a WAV file whose samples run evenly from `first_level` to `last_level`, so that a
    /// sample tells which track it is from, and from where. Returns the track's URI.
    std::string add_track(const std::string& file, double seconds, float first_level = 0.5F,
                          float last_level = 0.5F) const;

private:
    TempDir folder_;
    ScopedEnv variable_{"SONDER_LIBRARY", folder_.path()};
};

/// Does what a browser does with the address of the bridge's login page. Returns the page; empty
/// when there is none.
std::string visit_login_page(const std::string& url);

}  // namespace tindral::test
