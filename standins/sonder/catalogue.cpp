/*
 * Presents a folder of audio files as a music library: its direct subfolders are playlists, and
 * the files directly in it are the liked songs. URIs are a prefix plus the path relative to root_,
 * made by uri_of and turned back into paths by locate. Listings run from children through
 * tracks_in to probe, which keeps what open_track found so that unchanged files are not opened
 * again. Both directions go through holds, which keeps paths below root_.
 */
#include "sonder/catalogue.hpp"

#include <sonder.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <sstream>

namespace sonder {
namespace {

namespace fs = std::filesystem;
using tindral::Expected;
using tindral::unexpected;

constexpr std::string_view kTrackPrefix = "spotify:track:";
constexpr std::string_view kPlaylistPrefix = "spotify:playlist:";

constexpr std::array<std::string_view, 10> kAudioExtensions = {
    ".aac", ".aiff", ".flac", ".m4a", ".mka", ".mp3", ".oga", ".ogg", ".opus", ".wav"};

std::string lower_case(std::string text) {
    // The parameter is unsigned because tolower is undefined for negative values, which the bytes
    // of non-ASCII names can be where char is signed.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_folder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

bool is_audio_file(const fs::path& path) {
    std::error_code ignored;
    // The extension keeps its dot, as the table does, and is lowered first, so "Song.MP3" counts.
    // The cheap name test spares other files the look at the disk.
    return std::ranges::count(kAudioExtensions, lower_case(path.extension())) != 0 &&
           fs::is_regular_file(path, ignored);
}

std::string unknown(std::string_view uri) {
    return "Not in the library: " + std::string(uri);
}

bool matches(const Entry& entry, std::string_view query) {
    // The line breaks keep a word from matching across two fields, since words split at white
    // space never contain one.
    const std::string texts = lower_case(entry.name + '\n' + entry.artist + '\n' + entry.album);
    std::istringstream words(lower_case(std::string(query)));
    // Each word must occur somewhere, in any field and any order. An empty query has no words and
    // therefore matches every entry.
    return std::all_of(std::istream_iterator<std::string>(words), {}, [&](const std::string& word) {
        return texts.find(word) != std::string::npos;
    });
}

}  // namespace

Catalogue::Catalogue(const fs::path& folder) {
    std::error_code ignored;
    // If the folder cannot be resolved, root_ is left empty; locate then refuses every URI and the
    // listings are empty.
    root_ = fs::canonical(folder, ignored);
}

std::vector<Entry> Catalogue::playlists() {
    std::vector<Entry> entries;
    for (const fs::path& path : children(root_)) {
        if (is_folder(path)) {
            entries.push_back({.kind = kPlaylistKind,
                               .uri = uri_of(kPlaylistPrefix, path),
                               .name = path.filename(),
                               .track_count = static_cast<int>(tracks_in(path).size())});
        }
    }
    return entries;
}

Collection Catalogue::liked_songs() {
    return {"Liked Songs", tracks_in(root_)};
}

Expected<Collection, std::string> Catalogue::playlist(std::string_view uri) {
    const auto folder = locate(kPlaylistPrefix, uri);
    if (!folder || !is_folder(*folder)) {
        // An error from locate is passed on as it is; a path that was accepted but is no folder is
        // reported as unknown.
        return unexpected(folder ? unknown(uri) : folder.error());
    }
    return Collection{folder->filename(), tracks_in(*folder)};
}

Expected<OpenTrack, std::string> Catalogue::open_track(std::string_view uri) const {
    const auto file = locate(kTrackPrefix, uri);
    if (!file || !is_audio_file(*file)) {
        return unexpected(file ? unknown(uri) : file.error());
    }
    auto opened = Decoder::open(*file);
    if (!opened) {
        return unexpected("Cannot play " + file->filename().string() + ": " + opened.error());
    }
    const Decoder& decoder = **opened;
    const std::string title = decoder.tag("title");
    // The members are initialized in the order written, so the tags and duration are read before
    // the decoder is moved out. A file without a title tag goes by its name without the extension.
    return OpenTrack{{.kind = kTrackKind,
                      .uri = std::string(uri),
                      .name = title.empty() ? file->stem().string() : title,
                      .artist = decoder.tag("artist"),
                      .album = decoder.tag("album"),
                      .duration_ms = decoder.duration_ms()},
                     std::move(*opened)};
}

std::vector<Entry> Catalogue::search(std::string_view query) {
    std::vector<Entry> entries = playlists();
    std::ranges::move(tracks_in(root_), std::back_inserter(entries));
    // Goes one level down and no further. Files among the children give nothing here, because
    // listing a file as a folder fails and yields no paths.
    for (const fs::path& path : children(root_)) {
        std::ranges::move(tracks_in(path), std::back_inserter(entries));
    }
    std::erase_if(entries, [&](const Entry& entry) { return !matches(entry, query); });
    return entries;
}

/// Whether the path, with its dots and links followed, ends up below the root.
bool Catalogue::holds(const fs::path& path) const {
    std::error_code error;
    const fs::path below = fs::weakly_canonical(path, error).lexically_relative(root_);
    // With a root of /m, the path /m/a/../../x resolves to /x, whose relative form ../x starts
    // with ".." and is refused. The root itself gives "." and is refused too. The empty test has
    // to come before begin() is read.
    return !error && !below.empty() && below != "." && *below.begin() != "..";
}

std::string Catalogue::uri_of(std::string_view prefix, const fs::path& path) const {
    // With a root of /m, /m/Mix/a.mp3 becomes the prefix followed by Mix/a.mp3. The path must
    // already start with root_, as those from children do, because the comparison is purely
    // textual.
    return std::string(prefix) + path.lexically_relative(root_).string();
}

Expected<fs::path, std::string> Catalogue::locate(std::string_view prefix,
                                                  std::string_view uri) const {
    // A snapshot could not name a track with a longer URI.
    if (root_.empty() || !uri.starts_with(prefix) || uri.size() >= SP_URI_SIZE) {
        return unexpected(unknown(uri));
    }
    // A remainder that starts with a slash replaces root_ in this join instead of extending it, so
    // the result is tested and not the URI.
    const fs::path path = root_ / uri.substr(prefix.size());
    if (!holds(path)) {
        return unexpected("Outside the library: " + std::string(uri));
    }
    return path;
}

std::vector<fs::path> Catalogue::children(const fs::path& folder) const {
    std::vector<fs::path> paths;
    std::error_code error;
    // An error ends the loop as the end of the folder would, and the paths found so far are kept.
    for (fs::directory_iterator next(folder, error), end; next != end; next.increment(error)) {
        if (!next->path().filename().string().starts_with('.') && holds(next->path())) {
            paths.push_back(next->path());
        }
    }
    // A folder is read in no particular order, so sorting gives the listings a stable one.
    std::ranges::sort(paths);
    return paths;
}

std::vector<Entry> Catalogue::tracks_in(const fs::path& folder) {
    std::vector<Entry> tracks;
    for (const fs::path& path : children(folder)) {
        if (std::optional<Entry> track = probe(path)) {
            tracks.push_back(std::move(*track));
        }
    }
    return tracks;
}

/// Opening a file is slow, so what it held is kept until it changes.
std::optional<Entry> Catalogue::probe(const fs::path& file) {
    std::error_code ignored;
    // The time is read before the file is opened. If the file changes in between, the older time
    // is stored and the next probe opens it again.
    const fs::file_time_type written = fs::last_write_time(file, ignored);

    const std::scoped_lock lock(probed_mutex_);
    const auto [place, is_new] = probed_.try_emplace(file);
    // is_new is tested as well because a fresh entry holds a default time, which says nothing
    // about the file.
    if (is_new || place->second.written != written) {
        const auto track = open_track(uri_of(kTrackPrefix, file));
        // Failures are kept too, as an entry without a track, so a folder or unplayable file is
        // not tried again until its time changes.
        place->second = {written, track ? std::optional(track->entry) : std::nullopt};
    }
    return place->second.track;
}

}  // namespace sonder
