#include "glaze/shader_folder.hpp"
#include "glaze_fixture.hpp"

namespace tindral::test {
namespace {

using testing::StartsWith;

constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kGreen{0, 255, 0};

TEST_F(Glaze, OnlyShaderFilesBecomeEffectsAndEachOnlyOnce) {
    for (const char* file : {"wave.glsl", "notes.txt", "WAVE.GLSL", ".glsl", "x.glsl/in.glsl"}) {
        save(file, painter("vec4(1)"));
    }
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Loaded external shader 'wave' => eid=18 layer=composite"));
    check_folder();
    EXPECT_EQ(notice(), "") << "an unchanged file is not reloaded";
    act("prev");
    EXPECT_EQ(notice(), "[info] Glaze: [18/18] wave");
}

TEST_F(Glaze, ASavedFileReloadsWithinASecondAndABrokenSaveLeavesTheWorkingEffect) {
    remove(folder.path());
    ASSERT_TRUE(launch());
    save("tint.glsl", painter("vec4(1, 0, 0, 1)", "// @layer cursor"));
    check_folder();
    choose("tint");
    act("toggle");
    EXPECT_EQ(color_of(TINDRAL_LAYER_CURSOR), kRed);

    save("tint.glsl", painter("vec4(0, 1, 0, 1)", "// @layer content"));
    host.run_frames(3, 0.125);
    EXPECT_EQ(color_of(TINDRAL_LAYER_CURSOR), kRed) << "the folder is left alone in between";
    host.run_frames(1, 0.125);
    EXPECT_EQ(notice(), "[info] Glaze: Reloaded: tint");
    EXPECT_EQ(color_of(TINDRAL_LAYER_CONTENT), kGreen);
    EXPECT_FALSE(effects->any_attached(TINDRAL_LAYER_CURSOR));

    save("tint.glsl", painter("nonsense", "// @layer scrollbar"));
    check_folder();
    EXPECT_THAT(notice(), StartsWith("[error] Glaze: Reload failed: tint\nFailed to compile"));
    check_folder();
    save("tint.glsl", "");
    check_folder();
    remove_all(folder.path());
    check_folder();
    EXPECT_EQ(notice(), "") << "told once, and not of an emptied or deleted file";
    EXPECT_EQ(color_of(TINDRAL_LAYER_CONTENT), kGreen);
}

TEST_F(Glaze, ANewFileThatFailsIsTriedAgainUntilItWorks) {
    save("late.glsl", "");
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Failed to read shader: " + (folder / "late.glsl").string()));

    save("late.glsl", std::string("\xFF\xFE\0 %s%n @layer", 15));
    check_folder();
    EXPECT_TRUE(host.log.contains("Compile error in 'late': Failed to compile"));

    save("late.glsl", painter("vec4(1)"));
    check_folder();
    choose("late");
}

TEST_F(Glaze, AHugeFileIsReadUpToItsFirstMebibyte) {
    save("huge.glsl", std::string(3 << 20, ' '));
    EXPECT_EQ(glaze::read_file(host.client("reader"), folder / "huge.glsl").size(), 1U << 20);
}

}  // namespace
}  // namespace tindral::test
