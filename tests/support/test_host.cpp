/*
 * Steps the host core by hand: sound is pulled from the mixer and frames are run with a time step
 * that the caller chooses, so the host's time does not depend on the real clock. `launch` adds or
 * loads a plugin and starts it, while `client` only adds an empty one to act through.
 */
#include "support/test_host.hpp"

#include <cmath>
#include <numbers>

namespace tindral::test {
namespace {

std::vector<float> silence(double seconds) {
    // Rounds to whole frames before multiplying by the channels, so no frame is cut in half. At
    // 48000 frames a second, 1/60 second is 800 frames, or 1600 stereo samples.
    return std::vector<float>(std::lround(seconds * host::kSampleRate) * host::kChannels);
}

}  // namespace

sdk::Host TestHost::client(const char* id) {
    const TindralPluginExports nothing{.plugin_get_info = [] {
        return TindralPluginInfo{TINDRAL_API_VERSION, "client"};
    }};
    host::Plugin* plugin = add(nothing);
    plugin->id = id;
    return {plugin, id};
}

host::Plugin* TestHost::launch(const TindralPluginExports& exports) {
    host::Plugin* plugin = add(exports);
    return plugin != nullptr && start(*plugin) ? plugin : nullptr;
}

host::Plugin* TestHost::launch(const std::string& id) {
    host::Plugin* plugin = load(build_dir() / "lib" / ("lib" + id + ".so"));
    return plugin != nullptr && start(*plugin) ? plugin : nullptr;
}

std::vector<float> TestHost::play(double seconds) {
    std::vector<float> samples = silence(seconds);
    mixer.pull(samples);
    return samples;
}

void TestHost::run_frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        play(dt);
        frame(dt);
    }
}

bool TestHost::run_until(const std::function<bool()>& condition, double dt) {
    return wait_until([&] {
        // The frame comes before the check, so one runs even if the condition already holds.
        run_frames(1, dt);
        return condition();
    });
}

bool TestHost::press(std::string_view keys) {
    return input.key(host::parse_keys(keys).value());
}

std::vector<float> tone(double hertz, double seconds, float amplitude) {
    std::vector<float> samples = silence(seconds);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples of one frame share a time, so in stereo samples 6 and 7 both belong to frame 3.
        const std::size_t frame = i / host::kChannels;
        const double time = static_cast<double>(frame) / host::kSampleRate;
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * time));
    }
    return samples;
}

}  // namespace tindral::test
