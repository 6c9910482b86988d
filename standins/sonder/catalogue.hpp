#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/expected.hpp"
#include "sonder/decoder.hpp"
#include "sonder/entry.hpp"

namespace sonder {

struct Collection {
    std::string name;
    std::vector<Entry> tracks;
};

struct OpenTrack {
    Entry entry;
    std::shared_ptr<Decoder> decoder;
};

/// A folder of audio files as a music library: its sub-folders are the playlists and the files at
/// its top the liked songs, each in the order of their names. A URI holds the path below the
/// folder. Every call looks at the folder anew, and any thread may make it.
class Catalogue {
public:
    /// A folder that does not exist is an empty library.
    explicit Catalogue(const std::filesystem::path& folder);

    std::vector<Entry> playlists();
    Collection liked_songs();
    tindral::Expected<Collection, std::string> playlist(std::string_view uri);
    tindral::Expected<OpenTrack, std::string> open_track(std::string_view uri) const;

    /// The playlists, then the tracks, whose texts hold every word of the query in either case.
    std::vector<Entry> search(std::string_view query);

private:
    struct Probed {
        std::filesystem::file_time_type written;
        std::optional<Entry> track;  ///< none for a file that cannot be played
    };

    bool holds(const std::filesystem::path& path) const;
    std::string uri_of(std::string_view prefix, const std::filesystem::path& path) const;
    tindral::Expected<std::filesystem::path, std::string> locate(std::string_view prefix,
                                                                 std::string_view uri) const;
    std::vector<std::filesystem::path> children(const std::filesystem::path& folder) const;
    std::vector<Entry> tracks_in(const std::filesystem::path& folder);
    std::optional<Entry> probe(const std::filesystem::path& file);

    std::filesystem::path root_;  ///< canonical; empty for no library
    std::mutex probed_mutex_;
    std::map<std::filesystem::path, Probed> probed_;
};

}  // namespace sonder
