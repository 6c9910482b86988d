#pragma once

#include <string>

namespace sonder {

inline constexpr const char* kTrackKind = "track";
inline constexpr const char* kPlaylistKind = "playlist";

/// A track or a playlist of the catalogue.
struct Entry {
    std::string kind;
    std::string uri;
    std::string name;
    std::string artist;
    std::string album;
    int duration_ms = 0;
    int track_count = 0;
};

}  // namespace sonder
