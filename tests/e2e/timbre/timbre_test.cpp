/*
 * Runs a tone through the effect chain in a real host and reads the meter: sliding the gain to -12
 * takes it from -6 to -18 dB, and Bypass brings -6 back.
 */
#include <gtest/gtest.h>

#include "support/host_process.hpp"

namespace tindral {
namespace {

TEST(TimbreInTheWindow, AnEditIsHeardOnTheMeter) {
    test::HostProcess host({.plugins = {"timbre", "tone"}});
    ASSERT_TRUE(host.wait_for("L:-6.0 R:-6.0 dB"));
    ASSERT_TRUE(host.run({"select", "Gain"}));
    ASSERT_TRUE(host.run({"slide", 0, -12}));
    EXPECT_TRUE(host.wait_for("L:-18.0 R:-18.0 dB"));
    ASSERT_TRUE(host.run({"click", "Bypass"}));
    EXPECT_TRUE(host.wait_for("L:-6.0 R:-6.0 dB"));
}

}  // namespace
}  // namespace tindral
