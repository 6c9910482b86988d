/*
 * Names the two tracks of an input, and keeps one value for each that is picked by its track.
 */
#pragma once

#include <array>

namespace tindral::plugin {

enum class Track { Video, Audio };

inline constexpr std::array kTracks{Track::Video, Track::Audio};

template <class T>
struct PerTrack {
    T video{};
    T audio{};

    T& operator[](Track track) { return track == Track::Video ? video : audio; }
    const T& operator[](Track track) const { return track == Track::Video ? video : audio; }
};

}  // namespace tindral::plugin
