// Media files, made on the spot by the ffmpeg program.
#pragma once

#include <filesystem>
#include <string>

#include "base/image.hpp"

namespace tindral::test {

/// A picture that grows brighter with time, at 30 frames a second, and a 440 Hz tone at 48 kHz.
struct Clip {
    double video_seconds = 1;  ///< 0: none
    double audio_seconds = 1;  ///< 0: none
    std::string size = "64x48";
    std::string options{};  ///< further output options, as a shell would read them
};

/// The file's extension chooses the format. Makes the folders that lead to it. Returns `path`.
std::filesystem::path make_clip(const std::filesystem::path& path, const Clip& clip = {});

/// The same for any `arguments` that may stand before the output file, run in its folder.
std::filesystem::path run_ffmpeg(const std::filesystem::path& path, const std::string& arguments);

/// ffmpeg's own conversion of the first picture of `clip`, of this size, to RGBA: exactly rounded,
/// with the chroma interpolated. `scaler` adds options of its scale filter, as
/// "in_color_matrix=bt709".
Image ffmpeg_picture(const std::filesystem::path& clip, ImageSize size,
                     const std::string& scaler = "");

}  // namespace tindral::test
