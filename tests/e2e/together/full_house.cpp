/*
 * Prepares the clip, the settings and two running hosts that the tests of all plugins share. The
 * order matters: clip and settings are written first, then both hosts start, and only then does
 * each trust the other. Steps are checked with EXPECT, so a failed one is recorded while the setup
 * goes on.
 */
#include "e2e/together/full_house.hpp"

#include "base/files.hpp"
#include "sdk/text.hpp"
#include "support/clips.hpp"

namespace tindral::test {
namespace {

constexpr const char* kMagentaBackground = R"(#version 330 core
// @layer background
out vec4 color;
void main() { color = vec4(1, 0, 1, 1); })";

void trust(HostProcess& host, const std::string& peer) {
    EXPECT_TRUE(host.run({"action", "parley.compose"}));
    EXPECT_TRUE(host.comes_to_show(peer));
    EXPECT_TRUE(host.run({"select", peer}));
    EXPECT_TRUE(host.comes_to_show("Both sides must trust each other first"));
    EXPECT_TRUE(host.run({"click", "Peer"}));
    EXPECT_TRUE(host.run({"click", "Trust"}));
    EXPECT_TRUE(host.run({"close", "Peer"}));
}

}  // namespace

FullHouse::FullHouse(double clip_seconds) {
    // Both tones have the same amplitude, and 6800 Hz lies well below 12000 Hz, half the sample
    // rate, so the clip can carry it.
    run_ffmpeg(site_ / "clip.mp4",
               sdk::format("-f lavfi -i color=red:s=160x90:r=10 -f lavfi "
                           "-i 'aevalsrc=0.01*(sin(2*PI*200*t)+sin(2*PI*6800*t)):s=24000' "
                           "-t %g -preset ultrafast",
                           clip_seconds));
    const std::filesystem::path plugins = user_config_dir().value() / "plugins";
    write_file(plugins / "aurora/config.json", R"({"color_mode":"solid","solid_color":"#0f0"})");
    write_file(plugins / "glaze/shaders/magenta.glsl", kMagentaBackground);

    // Ann is given no HOME of her own, unlike Bob, so the settings written above are hers alone.
    ann_.emplace(HostProcess::Options{{}, {"HOSTNAME=Ann"}});
    bob_.emplace(
        HostProcess::Options{{"parley"}, {"HOSTNAME=Bob", "HOME=" + bobs_home_.path().string()}});
    // Both hosts must be running by now, as `trust` waits for the peer to appear.
    trust(ann(), "Bob");
    trust(bob(), "Ann");
}

void FullHouse::play_clip() {
    EXPECT_TRUE(ann().run({"clipboard", server_.url("/clip.mp4")}));
    EXPECT_TRUE(ann().run({"action", "castway.open_url_clipboard"}));
    EXPECT_TRUE(ann().comes_to_show("Playing"));
}

void FullHouse::send_file(const std::string& name, const std::string& content) {
    EXPECT_TRUE(bob().run({"drop", "Parley", write_file(bobs_home_ / name, content)}));
}

}  // namespace tindral::test
