/*
 * Checks which yt-dlp is picked and what a failed probe reports, with small shell scripts in place
 * of the program. The fixture puts HOME, PATH and the plugin's folder inside a temporary one, and
 * each discover() searches and probes afresh. Files are added from the lowest rank to the highest,
 * so each new one has to win over those already there.
 */
#include <gmock/gmock.h>

#include "castway/resolve/yt_dlp_discovery.hpp"
#include "support/test_host.hpp"

namespace tindral::plugin::castway {
namespace {

using enum YtDlpDiscoverySource;
using testing::EndsWith;

class Discovery : public testing::Test {
protected:
    void configure(const std::string& path) {
        // The path goes into the JSON unescaped, so it must hold no quote or backslash.
        host.settings.set_config("castway", R"({"yt_dlp_path": ")" + path + "\"}");
    }

    YtDlpDiscoveryResult discover() { return discover_and_probe_ytdlp(client, dir / "lib"); }

    test::TempDir dir;
    test::ScopedEnv home{"HOME", dir.path()};
    test::TestHost host;
    sdk::Host client = host.client("castway");
    // Empty entries stand before and between the folders, and "b" must still be reached. No system
    // folder is listed, which is why the scripts below call /bin/sleep and /usr/bin/head by full
    // path.
    test::ScopedEnv search_path{"PATH", ":" + (dir / "a").string() + "::" + (dir / "b").string()};
};

TEST_F(Discovery, PrefersTheSettingThenTheBundledFileThenThePath) {
    // A relative setting is taken from the plugin's folder and tidied, so the error names
    // lib/own/tool.
    configure("own/../own/tool");
    const std::string lib = dir / "lib";
    EXPECT_THAT(discover().error,
                testing::StartsWith("yt-dlp not found. Checked: config path (" + lib +
                                    "/own/tool -- not found), compile-time path (not configured), "
                                    "bundled (" +
                                    lib + "/yt-dlp -- not found), PATH (not found). Install "));

    const auto found = [&] {
        const auto result = discover();
        return std::tuple(result.found, result.source, result.version);
    };
    // Without the execute bit this one is passed over for "b", whose output shows that the version
    // is trimmed and includes standard error.
    test::write_file(dir / "a/yt-dlp", "not executable");
    test::write_script(dir / "b/yt-dlp", "echo \" $1\"; echo warning >&2");
    EXPECT_EQ(found(), std::tuple(true, Path, "--version\nwarning"));

    // Also written without the execute bit, but the bundled file is made executable instead of
    // being skipped.
    test::write_file(dir / "lib/yt-dlp", "#!/bin/sh\necho made executable");
    EXPECT_EQ(found(), std::tuple(true, Bundled, "made executable"));

    test::write_script(dir / "lib/own/tool", "echo mine");
    EXPECT_EQ(found(), std::tuple(true, Config, "mine"));
}

TEST_F(Discovery, AFailedProbeSaysWhyAndTriesNothingElse) {
    // This one would work, so falling back to it would show up as a success.
    test::write_script(dir / "b/yt-dlp", "echo fine");
    configure(test::write_file(dir / "tool", "not executable"));
    EXPECT_THAT(discover().error, EndsWith("probe failed: yt-dlp --version exited with code 127"));

    test::write_script(dir / "tool", "kill -9 $$");
    EXPECT_THAT(discover().error, EndsWith("terminated abnormally"));

    // Ignores TERM and closes its outputs, so neither a polite request nor the end of the output
    // finishes it; only the time limit does.
    test::write_script(dir / "tool", "trap '' TERM; exec >&- 2>&-; /bin/sleep 600");
    const auto hung = discover();
    EXPECT_FALSE(hung.found);
    EXPECT_THAT(hung.error, EndsWith("timed out after 3 seconds"));

    // Offers 300 MB against a limit of 64 KiB. Ending within two seconds shows that the limit
    // stopped it and not the three-second timeout.
    configure(test::write_script(dir / "loud", "/usr/bin/head -c 300000000 /dev/zero"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(discover().error, EndsWith("probe failed: Process wrote more than 64 KiB"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ModuleDirectory, IsThatOfTheFileThatHoldsTheCode) {
    // The code is linked into the test program here, so its folder is expected. equivalent
    // compares the folders themselves, not how their paths are spelled.
    EXPECT_TRUE(equivalent(test::build_dir() / "tests", get_plugin_module_directory()));
}

}  // namespace
}  // namespace tindral::plugin::castway
