#include "host/desktop/sound_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/environment.hpp"

namespace tindral::host {
namespace {

using Clock = std::chrono::steady_clock;

// SDL's dummy driver stands for a sound card; "none" is no driver at all, which leaves the timer.
TEST(SoundOutput, PlaysTheMixAtItsOwnPaceWithOrWithoutADevice) {
    for (const std::string driver : {"dummy", "none"}) {
        const test::ScopedEnv chosen("SDL_AUDIODRIVER", driver);
        Mixer mixer;
        const Mixer::StreamId stream = mixer.open(nullptr);
        const std::vector<float> second(std::size_t{kSampleRate} * kChannels, 0.25F);
        mixer.write(stream, second);

        const SoundOutput output(mixer);
        EXPECT_EQ(output.has_device(), driver == "dummy");
        const Clock::time_point started = Clock::now();
        mixer.start(stream);
        ASSERT_TRUE(test::wait_until([&] { return mixer.position(stream) >= 0.3; })) << driver;

        // A device or timer takes a short block ahead; the rest must wait for its time.
        const std::chrono::duration<double> taken = Clock::now() - started;
        EXPECT_GT(taken.count(), 0.25) << driver;
    }
}

}  // namespace
}  // namespace tindral::host
