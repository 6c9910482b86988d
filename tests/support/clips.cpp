#include "support/clips.hpp"

#include "sdk/text.hpp"
#include "support/programs.hpp"

namespace tindral::test {

std::filesystem::path make_clip(const std::filesystem::path& path, const Clip& clip) {
    std::string inputs;
    std::string encoding;
    if (clip.video_seconds > 0) {
        inputs += sdk::format("-f lavfi -i color=white:s=%s:r=30:d=%g,fade=in:d=%g ",
                              clip.size.c_str(), clip.video_seconds, clip.video_seconds);
        encoding = "-pix_fmt yuv420p -preset veryfast ";
    }
    if (clip.audio_seconds > 0) {
        inputs += sdk::format("-f lavfi -i sine=440:r=48000:d=%g ", clip.audio_seconds);
    }
    return run_ffmpeg(path, inputs + encoding + clip.options);
}

std::filesystem::path run_ffmpeg(const std::filesystem::path& path, const std::string& arguments) {
    run_tool(path.parent_path(),
             "ffmpeg -v error -y " + arguments + " \"./" + path.filename().string() + "\"");
    return path;
}

}  // namespace tindral::test
