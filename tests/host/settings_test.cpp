// The files in which the host keeps its plugins' settings, on a real disk that may be full.
#include "host/core/settings.hpp"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/files.hpp"
#include "base/json.hpp"
#include "support/environment.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// Returns the id of a child that has exited. The wait also reaps it; until then the id would still
// belong to a zombie, and a check for a live process could succeed.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

struct SettingsFiles : testing::Test {
    // Each call stands for one more host on the same folder. The reports of every instance land in
    // one vector, through a pointer to the fixture.
    Settings instance() {
        return Settings(dir.path(),
                        [this](const std::string& problem) { reports.push_back(problem); });
    }

    fs::path file(const char* name) const { return dir / "plugins" / "chat" / name; }

    // Reads the file itself, past any Settings object, so it shows what has reached the disk and
    // not what an instance holds in memory.
    std::optional<Json> stored() const {
        return parse_json(read_file(file("config.json")).value_or(""));
    }

    test::TempDir dir;
    std::vector<std::string> reports;
};

TEST_F(SettingsFiles, TwoHostsOnOneFolderKeepEachOthersChanges) {
    test::write_file(file("config.json"), R"({"volume":0.3,"theme":"dark","gone":1})");
    Settings first = instance();
    Settings second = instance();
    // What each host reads here is the base its later changes are measured against, so both must
    // read before either writes.
    first.config("chat");
    second.config("chat");

    first.set_config("chat", R"({"volume":0.7,"theme":"dark"})");
    first.flush();
    // This document still has the old volume and "gone", but against the base only the theme
    // differs. The first host's 0.7 and its removal of "gone" therefore stay, and the theme
    // becomes light.
    second.set_config("chat", R"({"volume":0.3,"theme":"light","gone":1})");
    second.flush();
    EXPECT_EQ(stored(), Json::parse(R"({"volume":0.7,"theme":"light"})"));

    first.set_config("chat", R"({"volume":0.9,"theme":"dark"})");
    first.flush();
    EXPECT_EQ(stored(), Json::parse(R"({"volume":0.9,"theme":"light"})"));
    EXPECT_THAT(reports, testing::IsEmpty());
}

TEST_F(SettingsFiles, AWriteOnAFullDiskIsReportedOnceAndLandsWhenThereIsRoom) {
    test::SmallDisk disk(dir.path());
    test::write_file(file("config.json"), R"({"volume":0.3})");
    Settings settings = instance();
    settings.config("chat");
    disk.fill();

    settings.set_config("chat", R"({"volume":0.7})");
    settings.save_panels("chat", {std::string("a pane")});
    // Three flushes fail on the same full disk, with two files waiting, yet one report is
    // expected; the changes stay pending for a later flush.
    for (int retry = 0; retry < 3; ++retry) {
        settings.flush();
    }
    EXPECT_TRUE(settings.pending());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_THAT(reports[0], testing::HasSubstr("No space left on device"));
    // The failed writes must leave the previous file whole, not cut short or empty.
    EXPECT_EQ(stored(), Json::parse(R"({"volume":0.3})"));

    disk.free();
    settings.flush();
    EXPECT_FALSE(settings.pending());
    EXPECT_EQ(stored(), Json::parse(R"({"volume":0.7})"));
    EXPECT_THAT(settings.load_panels("chat").value(), ElementsAre("a pane"));

    disk.fill();
    settings.set_config("chat", R"({"volume":1})");
    settings.flush();
    EXPECT_EQ(reports.size(), 2);  // a new run of failures
}

TEST_F(SettingsFiles, OnlyDraftsOfHostsThatAreGoneAreRemovedAndAHugeFileSetAside) {
    const pid_t gone = ended_process();
    // A draft's name carries the id of the process that wrote it, which tells a leftover of a dead
    // host from a draft still in use.
    const std::string abandoned = ".tindral-draft-" + std::to_string(gone) + "-config.json.Ab3xYz";
    test::write_file(file(abandoned.c_str()), "half");
    // Names that an older host gave its drafts, and that a user may give a copy.
    const char* users[] = {"config.json.backup", "panels.json.my-old", "config.json.Ab3xYz",
                           "config.json.keep"};
    for (const char* name : users) {
        test::write_file(file(name), "the user's");
    }
    test::write_file(file("config.json"), R"({"padding":")" + std::string(1 << 20, ' ') + R"("})");

    Settings settings = instance();
    EXPECT_EQ(settings.config("chat"), nullptr);
    EXPECT_FALSE(settings.load_panels("chat"));
    EXPECT_FALSE(fs::exists(file(abandoned.c_str())));
    for (const char* name : users) {
        EXPECT_EQ(read_file(file(name)), "the user's") << name;
    }
    EXPECT_TRUE(fs::exists(file("config.json.damaged")));
    EXPECT_THAT(reports, ElementsAre(file("config.json").string() +
                                     " is larger than 1 MiB and was set aside as " +
                                     file("config.json.damaged").string()));
}

TEST_F(SettingsFiles, OnlyTheNewestCopiesOfAnUnusableFileAreKept) {
    // Each round is a new start that finds a damaged file and sets it aside under a new name. The
    // numbers go on rising as old copies are removed, so 4, 5 and 6 remain with their own
    // contents.
    for (int start = 1; start <= 6; ++start) {
        test::write_file(file("config.json"), "damaged " + std::to_string(start));
        EXPECT_EQ(instance().config("chat"), nullptr);
    }
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(file("config.json").parent_path())) {
        kept.push_back(entry.path().filename().string() + ": " +
                       read_file(entry.path()).value_or("?"));
    }
    EXPECT_THAT(kept, testing::UnorderedElementsAre("config.json.damaged-4: damaged 4",
                                                    "config.json.damaged-5: damaged 5",
                                                    "config.json.damaged-6: damaged 6"));
}

TEST_F(SettingsFiles, WhatCouldNotBeReadBackIsRefusedAtTheWrite) {
    Settings settings = instance();
    ASSERT_TRUE(settings.set_config("chat", R"({"volume":0.3})"));
    settings.flush();

    // The JSON around the text adds 12 bytes to the 1,100,000, which gives the 1100012 of the
    // first report.
    const std::string huge = R"({"queue":")" + std::string(1'100'000, 'q') + R"("})";
    for (const std::string& refused : {huge, std::string("[1,2]"), std::string("{")}) {
        EXPECT_FALSE(settings.set_config("chat", refused));
    }
    settings.flush();
    EXPECT_STREQ(settings.config("chat"), R"({"volume":0.3})");
    EXPECT_EQ(stored(), Json::parse(R"({"volume":0.3})"));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_THAT(reports[0], testing::HasSubstr("its 1100012 bytes are more than the 1048576"));
    EXPECT_THAT(reports[1], testing::HasSubstr("not a JSON object"));

    // Escaping makes a state larger in the file than in memory.
    const std::string state(100'000, '\x01');
    settings.save_panels("chat", {state, std::string("small"), state});
    EXPECT_THAT(instance().load_panels("chat").value(), ElementsAre(state, "small", std::nullopt));
    EXPECT_THAT(reports.back(), testing::HasSubstr("1 panel state(s) of chat were not kept"));
}

TEST_F(SettingsFiles, AHostThatFoundNoSettingsKeepsAnotherHostsChangesToItsDefaults) {
    Settings first = instance();
    Settings second = instance();
    EXPECT_EQ(first.config("chat"), nullptr);
    EXPECT_EQ(second.config("chat"), nullptr);

    second.set_config("chat", R"({"name":"Tindral","volume":1})");
    second.set_config("chat", R"({"name":"Bob","volume":1})");
    second.flush();
    // The first writes its defaults only as it quits.
    first.set_config("chat", R"({"name":"Tindral","volume":1})");
    first.flush();
    // The first host had read no file, so its first document counts as defaults. Its name differs
    // from the stored one but is no change by the user, and Bob stays.
    EXPECT_EQ(stored(), Json::parse(R"({"name":"Bob","volume":1})"));

    // Measured against this host's own last document only the volume has changed, so 0.5 is
    // written and Bob still stays.
    first.set_config("chat", R"({"name":"Tindral","volume":0.5})");
    first.flush();
    EXPECT_EQ(stored(), Json::parse(R"({"name":"Bob","volume":0.5})"));
}

TEST_F(SettingsFiles, ASettingsFileThatIsNoRegularFileIsSetAsideWithoutWaiting) {
    fs::create_directories(file("config.json").parent_path());
    // A plain open of a pipe for reading waits for a writer that does not come here, so a host
    // that did so would hang the test.
    ASSERT_EQ(::mkfifo(file("config.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(file("panels.json").c_str(), 0600), 0);

    Settings settings = instance();
    EXPECT_EQ(settings.config("chat"), nullptr);
    EXPECT_FALSE(settings.load_panels("chat"));
    EXPECT_THAT(reports, ElementsAre(testing::HasSubstr("config.json is not a regular file and "
                                                        "was set aside"),
                                     testing::HasSubstr("panels.json is not a regular file")));
    settings.set_config("chat", R"({"volume":1})");
    settings.flush();
    EXPECT_EQ(stored(), Json::parse(R"({"volume":1})"));
}

}  // namespace
}  // namespace tindral::host
