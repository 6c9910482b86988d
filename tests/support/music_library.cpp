/*
 * Writes WAV files byte by byte into the library folder, and fetches a login page over HTTP.
 * Numbers are copied as they lie in memory, which matches the format's byte order on little-endian
 * machines.
 */
#include "support/music_library.hpp"

#include <httplib.h>

#include <cmath>
#include <cstdint>

namespace tindral::test {
namespace {

constexpr int kRate = 8000;
constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * sizeof(std::int16_t);

template <class Number>
std::string bytes_of(Number number) {
    return {reinterpret_cast<const char*>(&number), sizeof number};
}

std::string chunk(const char* name, const std::string& content) {
    // The size counts the content alone, without the name or the size field itself.
    return name + bytes_of<std::uint32_t>(content.size()) + content;
}

}  // namespace

std::string MusicLibrary::add_track(const std::string& file, double seconds, float first_level,
                                    float last_level) const {
    const int frames = static_cast<int>(seconds * kRate);
    std::string samples;
    for (int frame = 0; frame < frames; ++frame) {
        // The last level is approached but not reached: from 0 to 1 over 4 frames gives 0, 0.25,
        // 0.5 and 0.75. Levels must stay within -1 and 1 to fit 16 bits.
        const double level = std::lerp(first_level, last_level, 1.0 * frame / frames);
        const std::string sample = bytes_of(static_cast<std::int16_t>(level * INT16_MAX));
        samples += sample + sample;
    }
    // The type given to each `bytes_of` sets the width of its field; the two rates are ints and so
    // take four bytes.
    const std::string pcm = bytes_of<std::uint16_t>(1) + bytes_of<std::uint16_t>(kChannels) +
                            bytes_of(kRate) + bytes_of(kRate * kFrameBytes) +
                            bytes_of<std::uint16_t>(kFrameBytes) + bytes_of<std::uint16_t>(16);
    write_file(path() / file, chunk("RIFF", "WAVE" + chunk("fmt ", pcm) + chunk("data", samples)));
    return "spotify:track:" + file;
}

std::string visit_login_page(const std::string& url) {
    // The last slash has to be the one that begins the path, so neither a deeper path nor a slash
    // in the query will do.
    const std::size_t path_start = url.rfind('/');
    const httplib::Result page =
        httplib::Client(url.substr(0, path_start)).Get(url.substr(path_start));
    return page && page->status == 200 ? page->body : "";
}

}  // namespace tindral::test
