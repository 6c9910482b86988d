#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "host/core/host_core.hpp"
#include "host/script/scripted_user.hpp"
#include "sdk/host.hpp"
#include "support/environment.hpp"

namespace tindral::test {

/// The real host core, with the test in place of the window and the sound device.
///
/// To take an operation away or make it fail, change its entry in `api`. To restart the host, make
/// a second TestHost with the first one's `services`: the files stay in the sandbox's HOME.
class TestHost : public host::HostCore {
public:
    static constexpr double kFrameTime = 1.0 / 60;

    using HostCore::HostCore;

    /// For testing a part of a plugin by itself: the host as the plugin `id` would see it.
    sdk::Host client(const char* id);

    /// Starts a plugin that is linked in, or loads and starts lib<id>.so. Null on failure.
    host::Plugin* launch(const TindralPluginExports& exports);
    host::Plugin* launch(const std::string& id);

    /// Plays `seconds` of sound and returns it, interleaved.
    std::vector<float> play(double seconds);

    /// Runs frames, each after playing its share of sound.
    void run_frames(int count = 1, double dt = kFrameTime);
    /// Runs frames, a millisecond of real time apart, until `condition` holds.
    [[nodiscard]] bool run_until(const std::function<bool()>& condition, double dt = kFrameTime);

    /// Presses a combination such as "Ctrl+K"; false when nothing used it.
    bool press(std::string_view keys);

    host::ScriptedUser user{*this};
};

/// Interleaved stereo at the host's rate.
std::vector<float> tone(double hertz, double seconds, float amplitude = 0.5F);

}  // namespace tindral::test
