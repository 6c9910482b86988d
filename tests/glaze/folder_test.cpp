/*
 * Saves, breaks and deletes shader files while the plugin runs, and judges it by log lines,
 * notices and the colours its layers paint. Files saved before launch() are met at the start;
 * later ones are met when check_folder() has let half a second of frame time pass. Each save
 * carries a later modification time, so saving the same text again still makes a new version.
 * Reading a notice uses it up, so an expected empty notice covers everything since the previous
 * read.
 */
#include <atomic>
#include <thread>

#include "glaze/shader_folder.hpp"
#include "glaze_fixture.hpp"

namespace tindral::test {
namespace {

using testing::StartsWith;

constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kGreen{0, 255, 0};

TEST_F(Glaze, OnlyShaderFilesBecomeEffectsAndEachOnlyOnce) {
    // Only the first of the five adds an effect, 17 + 1 = 18: another extension, a name in
    // capitals, a bare extension and a folder named like a shader add none.
    for (const char* file : {"wave.glsl", "notes.txt", "WAVE.GLSL", ".glsl", "x.glsl/in.glsl"}) {
        save(file, painter("vec4(1)"));
    }
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Loaded external shader 'wave' => eid=18 layer=composite"));
    EXPECT_TRUE(host.log.contains("Loaded 18 effects (17 builtin)"));
    check_folder();
    EXPECT_EQ(notice(), "") << "an unchanged file is not reloaded";
    // The first effect is current after the start, so one step back wraps round to the last, 18.
    act("prev");
    EXPECT_EQ(notice(), "[info] Glaze: [18/18] wave");
}

TEST_F(Glaze, ASavedFileReloadsWithinASecondAndABrokenSaveLeavesTheWorkingEffect) {
    // The folder is missing at the launch and comes back with the first save, so the plugin must
    // also notice a folder that appears later.
    remove(folder.path());
    ASSERT_TRUE(launch());
    save("tint.glsl", painter("vec4(1, 0, 0, 1)", "// @layer cursor"));
    check_folder();
    choose("tint");
    act("toggle");
    EXPECT_EQ(color_of(TINDRAL_LAYER_CURSOR), kRed);

    save("tint.glsl", painter("vec4(0, 1, 0, 1)", "// @layer content"));
    // Three frames make 0.375 s since the last look, too little for another; the fourth frame
    // below completes the 0.5 s.
    run_frames(3, 0.125);
    EXPECT_EQ(color_of(TINDRAL_LAYER_CURSOR), kRed) << "the folder is left alone in between";
    run_frames(1, 0.125);
    EXPECT_EQ(notice(), "[info] Glaze: Reloaded: tint");
    EXPECT_EQ(color_of(TINDRAL_LAYER_CONTENT), kGreen);
    // The new version names another layer, so the effect must leave the cursor layer as well as
    // join the content layer.
    EXPECT_FALSE(effects->any_attached(TINDRAL_LAYER_CURSOR));

    save("tint.glsl", painter("nonsense", "// @layer scrollbar"));
    check_folder();
    EXPECT_THAT(notice(), StartsWith("[error] Glaze: Reload failed: tint\nFailed to compile"));
    // Three looks pass before the next notice is read: at the same broken version, at an emptied
    // file and at a missing folder.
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

    // The explicit length of 15 keeps the zero byte and what follows it; without it the string
    // would end after two bytes. The `%s%n` would do harm if the text were ever used as a format
    // string.
    save("late.glsl", std::string("\xFF\xFE\0 %s%n @layer", 15));
    check_folder();
    EXPECT_TRUE(host.log.contains("Compile error in 'late': Failed to compile"));

    save("late.glsl", painter("vec4(1)"));
    check_folder();
    choose("late");
}

TEST_F(Glaze, AFileThatFailsIsToldOfOnceForEachVersion) {
    save("broken.glsl", "nonsense");
    save("empty.glsl", "");
    ASSERT_TRUE(launch());
    // Counts over the whole log since the launch, so the expected numbers add up from 1 to 2
    // across the versions.
    const auto lines = [&](const std::string& text) {
        return std::ranges::count_if(host.log.entries(), [&](const host::Entry& entry) {
            return entry.message.starts_with(text);
        });
    };
    const std::string unreadable = "Failed to read shader: " + (folder / "empty.glsl").string();
    // Four frames of 0.5 s give four looks at unchanged files, which must not repeat the message.
    run_frames(4, 0.5);
    EXPECT_EQ(lines("Compile error in 'broken'"), 1);
    EXPECT_EQ(lines(unreadable), 1);

    save("broken.glsl", "still nonsense");
    // Still empty, but its modification time is later, so it is a new version and is told of
    // again.
    save("empty.glsl", "");
    run_frames(4, 0.5);
    EXPECT_EQ(lines("Compile error in 'broken'"), 2);
    EXPECT_EQ(lines(unreadable), 2);

    save("broken.glsl", painter("vec4(1)"));
    check_folder();
    choose("broken");
}

TEST_F(Glaze, AFileWithTooManyParametersIsRefusedByName) {
    std::string params;
    for (int i = 0; i < 64; ++i) {
        params += "uniform float u_p" + std::to_string(i) + ";\n";
    }
    // u_time does not count as a parameter, so this file has 64 and loads. The other has 64 + 1 =
    // 65, the last one declared with two spaces and a tab, which must not hide it.
    save("full.glsl", painter("vec4(1)", "uniform float u_time;\n" + params));
    save("crowded.glsl", painter("vec4(1)", params + "uniform  float\tu_more;"));
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Loaded external shader 'full'"));
    EXPECT_TRUE(host.log.contains("Refused 'crowded': it declares 65 parameters, more than 64"));
    EXPECT_FALSE(host.log.contains("Loaded external shader 'crowded'"));

    // Exchanging the uncounted u_time for u_more takes the file from 64 parameters to 65.
    save("full.glsl", painter("vec4(1)", params + "uniform float u_more;"));
    check_folder();
    EXPECT_EQ(notice(), "[error] Glaze: Refused 'full': it declares 65 parameters, more than 64");
}

TEST_F(Glaze, TheFolderIsListedAwayFromTheFramesAndOnlyWhenItHasChanged) {
    struct Listings {
        std::thread::id frame_thread = std::this_thread::get_id();
        // The counters are atomic because listings may run on another thread while this one reads
        // them.
        std::atomic<int> on_frame_thread = 0;
        std::atomic<int> elsewhere = 0;
    } listings;
    static Listings* s_listings = &listings;
    static const auto list = host.api.fs_list_dir;
    host.api.fs_list_dir = [](TindralHost* caller, const char* path, TindralDirEntry* entries,
                              int capacity) {
        const bool on_frame_thread = std::this_thread::get_id() == s_listings->frame_thread;
        ++(on_frame_thread ? s_listings->on_frame_thread : s_listings->elsewhere);
        return list(caller, path, entries, capacity);
    };
    save("first.glsl", painter("vec4(1)"));
    ASSERT_TRUE(launch());
    EXPECT_EQ(listings.on_frame_thread, 1) << "the start waits for the first files";
    // These looks let the listings caused by the launch run out, so that the count taken next is a
    // steady base for the eight looks after it.
    run_frames(4, 0.5);
    const int settled = listings.elsewhere;
    run_frames(8, 0.5);
    EXPECT_EQ(listings.elsewhere, settled) << "a folder that has not changed is not listed again";

    save("second.glsl", painter("vec4(1)"));
    check_folder();
    check_folder();
    choose("second");
    EXPECT_EQ(listings.on_frame_thread, 1);
    EXPECT_GT(listings.elsewhere, settled);
}

TEST_F(Glaze, AnEffectWhoseFileIsGoneIsReleasedFromEveryPaneAndTheList) {
    // The default of 1 makes the layer red without a slider being moved.
    const std::string red = painter("vec4(u_red, 0, 0, 1)", "uniform float u_red; // default=1");
    save("gone.glsl", red);
    save("kept.glsl", painter("vec4(0, 1, 0, 1)"));
    std::vector<std::uint32_t> destroyed;
    // Set on every run: a program run whole may repeat the case.
    static std::vector<std::uint32_t>* s_destroyed = nullptr;
    static decltype(host.api.fx_destroy_effect) destroy = nullptr;
    s_destroyed = &destroyed;
    // Must be read before the entry is replaced; otherwise the replacement would forward to itself
    // without end.
    destroy = host.api.fx_destroy_effect;
    host.api.fx_destroy_effect = [](TindralHost* caller, std::uint32_t effect) {
        s_destroyed->push_back(effect);
        destroy(caller, effect);
    };
    ASSERT_TRUE(launch());
    choose("gone");
    act("toggle");
    act("params");
    ASSERT_NE(host.user.find_window("Shader Parameters"), nullptr);

    remove(folder / "gone.glsl");
    check_folder();
    EXPECT_EQ(color_of(TINDRAL_LAYER_COMPOSITE), kRed) << "an editor may be about to write it";
    // The file's return starts the count of misses afresh. After the second removal one look still
    // destroys nothing, and only the next one, the second miss in a row, releases the effect.
    save("gone.glsl", red);
    check_folder();
    remove(folder / "gone.glsl");
    check_folder();
    EXPECT_THAT(destroyed, testing::IsEmpty());
    check_folder();
    // The 17 built-in effects come first, so gone.glsl holds 18; the match also demands that it is
    // destroyed just once.
    EXPECT_THAT(destroyed, testing::ElementsAre(18));
    EXPECT_FALSE(effects->any_attached());
    EXPECT_EQ(host.user.find_window("Shader Parameters"), nullptr);

    act("toggle");
    EXPECT_EQ(notice(), "[info] Glaze: kept") << "the next effect has become the current one";
    // kept.glsl is now the last of 17 + 1 effects, so the next step wraps to the first.
    act("next");
    EXPECT_EQ(notice(), "[info] Glaze: [1/18] CRT");
    // The host belongs to the fixture and outlives `destroyed`, so the plugin stops here, while
    // the replaced function can still write to that vector.
    host.stop(*plugin);
}

/// About 400 bytes that expand to 65,536 terms, which are too many for the driver's compiler.
std::string macro_bomb() {
    std::string text = "#version 330 core\nout vec4 frag_color;\n#define T0 1.0\n";
    for (int i = 1; i <= 16; ++i) {
        // Each macro is twice the one before: T1 is two terms, T2 four, and T16 is 2^16 = 65,536.
        text += "#define T" + std::to_string(i) + " T" + std::to_string(i - 1) + "+T" +
                std::to_string(i - 1) + "\n";
    }
    return text + "void main() { frag_color = vec4(T16); }\n";
}

TEST_F(Glaze, AFileThatEndsTheCompilerIsRefusedByNameAndTheHostGoesOn) {
    save("bomb.glsl", macro_bomb());
    save("fine.glsl", painter("vec4(1, 0, 0, 1)"));
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains(
        "Refused 'bomb': the graphics driver's compiler crashed on it (Segmentation fault)"));
    EXPECT_TRUE(host.log.contains("Loaded 18 effects (17 builtin)"));
    choose("fine");
    act("toggle");

    // The file now holds a text that crashes the compiler, yet the red of its last working version
    // must stay on the layer.
    save("fine.glsl", macro_bomb());
    check_folder();
    EXPECT_THAT(notice(), StartsWith("[error] Glaze: Refused 'fine': the graphics driver's"));
    EXPECT_EQ(color_of(TINDRAL_LAYER_COMPOSITE), kRed);
    check_folder();
    EXPECT_EQ(notice(), "") << "a version is checked once";
}

TEST_F(Glaze, AFileLargerThanAShaderMayBeIsRefusedByName) {
    const std::string most = painter("vec4(1)");
    // Spaces after the last line leave the shader's meaning alone and bring the files to exactly
    // 65,536 and 65,537 bytes, one on each side of the limit.
    save("most.glsl", most + std::string(glaze::kMostShaderBytes - most.size(), ' '));
    save("more.glsl", most + std::string(glaze::kMostShaderBytes - most.size() + 1, ' '));
    ASSERT_TRUE(launch());
    EXPECT_TRUE(host.log.contains("Loaded external shader 'most'"));
    EXPECT_TRUE(host.log.contains(
        "Refused 'more': it holds 65537 bytes, more than the 65536 that a shader may hold"));

    // 3 << 20 is 3,145,728, the size the refusal must name. It cannot be the length of what
    // read_file returns, which stops at 1,048,576.
    save("most.glsl", std::string(3 << 20, ' '));
    check_folder();
    EXPECT_EQ(notice(),
              "[error] Glaze: Refused 'most': it holds 3145728 bytes, more than the "
              "65536 that a shader may hold");
}

TEST_F(Glaze, AHugeFileIsReadUpToItsFirstMebibyte) {
    save("huge.glsl", std::string(3 << 20, ' '));
    EXPECT_EQ(glaze::read_file(host.client("reader"), folder / "huge.glsl").size(), 1U << 20);
}

}  // namespace
}  // namespace tindral::test
