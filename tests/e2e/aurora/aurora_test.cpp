#include <gtest/gtest.h>

#include "base/files.hpp"
#include "support/gl_context.hpp"
#include "support/host_process.hpp"

namespace tindral {
namespace {

/// Where the green pixels lie on average, from 0 at the window's left edge to 1 at its right; -1
/// when there are too few for a bar.
double place_of_green(const Image& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const test::Rgba color = test::pixel(image, x, y);
            if (color.g > 150 && color.r < 30 && color.b < 30) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 500 ? sum / count / image.width : -1;
}

TEST(AuroraInTheWindow, ShowsWhatIsPlayingAndComesBackAsItWasLeft) {
    const std::filesystem::path plugins = *user_config_dir() / "plugins";
    test::write_file(plugins / "tone/config.json", R"({"hertz":6800,"amplitude":0.01})");
    test::write_file(plugins / "aurora/config.json", R"({"solid_color":"#0f0"})");
    {
        test::HostProcess host({.plugins = {"aurora"}});
        ASSERT_TRUE(host.run({"select", "solid"}));
        ASSERT_TRUE(host.run({"click", "Settings"}));
        ASSERT_TRUE(host.run({"select", "16"}));
    }
    test::HostProcess host({.plugins = {"aurora", "tone"}});
    EXPECT_TRUE(host.shows("16 bars"));
    // 6.8 kHz falls into the ninth of 16 bars.
    EXPECT_TRUE(test::wait_until(
        [&] { return std::abs(place_of_green(host.screenshot()) - 8.45 / 16) < 0.01; }));
}

}  // namespace
}  // namespace tindral
