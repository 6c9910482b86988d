/*
 * Builds ffmpeg command lines for test media and runs them. Every command passes through
 * run_ffmpeg, which works in the output's folder and adds the output file at the end. Pictures
 * meant for comparison are written as raw bytes and read back.
 */
#include "support/clips.hpp"

#include <stdexcept>

#include "base/files.hpp"
#include "sdk/text.hpp"
#include "support/programs.hpp"

namespace tindral::test {

std::filesystem::path make_clip(const std::filesystem::path& path, const Clip& clip) {
    std::string inputs;
    std::string encoding;
    if (clip.video_seconds > 0) {
        // White that fades in over the whole length, so brightness tells the time.
        inputs += sdk::format("-f lavfi -i color=white:s=%s:r=30:d=%g,fade=in:d=%g ",
                              clip.size.c_str(), clip.video_seconds, clip.video_seconds);
        encoding = "-pix_fmt yuv420p -preset veryfast ";
    }
    if (clip.audio_seconds > 0) {
        inputs += sdk::format("-f lavfi -i sine=440:r=48000:d=%g ", clip.audio_seconds);
    }
    // Inputs must come before output options, and the clip's own options come last, where they can
    // override the encoding chosen above.
    return run_ffmpeg(path, inputs + encoding + clip.options);
}

std::filesystem::path run_ffmpeg(const std::filesystem::path& path, const std::string& arguments) {
    // The "./" keeps a name that starts with a dash from being read as an option.
    run_tool(path.parent_path(),
             "ffmpeg -v error -y " + arguments + " \"./" + path.filename().string() + "\"");
    return path;
}

Image ffmpeg_picture(const std::filesystem::path& clip, ImageSize size, const std::string& scaler) {
    const std::filesystem::path output = clip.string() + ".rgba";
    // The command runs in the clip's folder, so `clip` should be absolute or a bare file name.
    run_ffmpeg(output, sdk::format("-i \"%s\" -frames:v 1 -vf scale=flags=bilinear+accurate_rnd+"
                                   "full_chroma_int%s%s -pix_fmt rgba -f rawvideo",
                                   clip.c_str(), scaler.empty() ? "" : ":", scaler.c_str()));
    const auto bytes = read_file(output);
    // The size is only checked, not applied: 64x48 must give 12288 bytes.
    const std::size_t expected = static_cast<std::size_t>(size.width) * size.height * 4;
    if (!bytes || bytes->size() != expected) {
        throw std::runtime_error("ffmpeg gave no picture of that size for " + clip.string());
    }
    return {size.width, size.height, {bytes->begin(), bytes->end()}};
}

}  // namespace tindral::test
