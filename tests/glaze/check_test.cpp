/*
 * Runs ShaderChecks with small shell commands as the checker, so that the way a child ends decides
 * the verdict. Each test submits a path, a text and a modification time, then blocks in
 * wait_for_verdicts and looks at what comes back. The text reaches the child on its standard
 * input, and an empty refusal means that it passed.
 */
#include <gmock/gmock.h>

#include "base/files.hpp"
#include "glaze/shader_check.hpp"
#include "support/environment.hpp"

namespace glaze {
namespace {

using namespace std::chrono_literals;
using Verdicts = std::vector<ShaderChecks::Verdict>;

// The 0.2 s sleep in the order test must stay below this time, and `sleep 10` far above it; two at
// once lets the slow and the fast child overlap there.
constexpr ShaderChecks::Limits kQuick{.time = 300ms, .at_once = 2};

// Programs that stand in for the checker, each ending as the real one may.
TEST(ShaderChecks, AChildThatCrashesStallsOrCannotRunRefusesTheText) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"sh", "-c", "cat >/dev/null"}, ""},
        {{"sh", "-c", "kill -SEGV $$"},
         "the graphics driver's compiler crashed on it (Segmentation fault)"},
        {{"sleep", "10"}, "it takes longer than 0.3 s to compile"},
        {{"sh", "-c", "exit 3"}, "it cannot be checked: the checker found no OpenGL"},
        {{"sh", "-c", "exit 1"}, "it cannot be checked: the checker ended with status 1"},
        {{"/nowhere/glaze-shader-check"}, "it cannot be checked: No such file or directory"},
    };
    for (const auto& [checker, refusal] : cases) {
        ShaderChecks checks(checker, kQuick);
        // Only the `cat` child reads its input, so the others end or stall with the largest
        // permitted text unread, and a verdict must still come.
        checks.submit("/shaders/a.glsl", std::string(kMostShaderBytes, 'x'), 7);
        const Verdicts verdicts = checks.wait_for_verdicts();
        ASSERT_EQ(verdicts.size(), 1U) << checker.back();
        EXPECT_EQ(verdicts[0].refusal, refusal) << checker.back();
        EXPECT_EQ(verdicts[0].mtime, 7);
        EXPECT_EQ(verdicts[0].text.size(), kMostShaderBytes);
    }
}

TEST(ShaderChecks, OnlyTheLatestVersionOfAFileIsCheckedAndATextThatPassedPassesAgain) {
    tindral::test::TempDir folder;
    const std::string runs = (folder / "runs").string();
    // Each run appends its input and a newline, so the file records which texts a child was really
    // given.
    ShaderChecks checks({"sh", "-c", "cat >> " + runs + "; echo >> " + runs}, kQuick);
    checks.submit("/shaders/a.glsl", "old", 1);
    checks.submit("/shaders/a.glsl", "new", 2);
    checks.submit("/shaders/gone.glsl", "gone", 1);
    EXPECT_TRUE(checks.checking("/shaders/a.glsl", "new"));
    EXPECT_FALSE(checks.checking("/shaders/a.glsl", "old"));
    // Without this, gone.glsl would bring a second verdict.
    checks.keep_only({"/shaders/a.glsl"});
    Verdicts verdicts = checks.wait_for_verdicts();
    ASSERT_EQ(verdicts.size(), 1U);
    EXPECT_EQ(verdicts[0].text, "new");
    EXPECT_EQ(verdicts[0].refusal, "");

    // Another path and time but the same text, so the verdict must come from the earlier pass.
    checks.submit("/shaders/b.glsl", "new", 3);
    verdicts = checks.wait_for_verdicts();
    ASSERT_EQ(verdicts.size(), 1U);
    EXPECT_EQ(verdicts[0].path, "/shaders/b.glsl");
    EXPECT_EQ(verdicts[0].refusal, "");
    const std::string checked = tindral::read_file(runs, 1024).value_or("");
    // Equal first and last positions mean one "new" or none at all; the check on the ending rules
    // out none.
    EXPECT_EQ(checked.find("new"), checked.rfind("new"))
        << "a text that passed is not checked again";
    EXPECT_THAT(checked, testing::EndsWith("new\n"));
}

TEST(ShaderChecks, VerdictsComeInTheOrderOfTheFilesWhicheverChildEndsFirst) {
    // Without `exit 0`, the failed comparison for "fast" would end the shell with status 1, which
    // counts as a failed check.
    ShaderChecks checks({"sh", "-c", "read text; [ \"$text\" = slow ] && sleep 0.2; exit 0"},
                        kQuick);
    checks.submit("/shaders/a.glsl", "slow\n", 1);
    checks.submit("/shaders/b.glsl", "fast\n", 1);
    const Verdicts verdicts = checks.wait_for_verdicts();
    ASSERT_EQ(verdicts.size(), 2U);
    EXPECT_EQ(verdicts[0].path, "/shaders/a.glsl");
    EXPECT_EQ(verdicts[1].path, "/shaders/b.glsl");
}

}  // namespace
}  // namespace glaze
