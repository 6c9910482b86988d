// The files in which the host keeps its plugins' settings, on a real disk that may be full.
#include "host/core/settings.hpp"

#include <gmock/gmock.h>

#include "base/files.hpp"
#include "base/json.hpp"
#include "support/environment.hpp"

namespace tindral::host {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

struct SettingsFiles : testing::Test {
    Settings instance() {
        return Settings(dir.path(),
                        [this](const std::string& problem) { reports.push_back(problem); });
    }

    fs::path file(const char* name) const { return dir / "plugins" / "chat" / name; }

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
    first.config("chat");
    second.config("chat");

    first.set_config("chat", R"({"volume":0.7,"theme":"dark"})");
    first.flush();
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
    for (int retry = 0; retry < 3; ++retry) {
        settings.flush();
    }
    EXPECT_TRUE(settings.pending());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_THAT(reports[0], testing::HasSubstr("No space left on device"));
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

TEST_F(SettingsFiles, WhatAnInterruptedWriteLeftIsRemovedAndAHugeFileSetAside) {
    test::write_file(file("config.json.Ab3xYz"), "half");
    test::write_file(file("panels.json.000000"), "half");
    test::write_file(file("config.json.keep"), "not a draft");
    test::write_file(file("config.json"), R"({"padding":")" + std::string(1 << 20, ' ') + R"("})");

    Settings settings = instance();
    EXPECT_EQ(settings.config("chat"), nullptr);
    EXPECT_FALSE(settings.load_panels("chat"));
    EXPECT_FALSE(fs::exists(file("config.json.Ab3xYz")));
    EXPECT_FALSE(fs::exists(file("panels.json.000000")));
    EXPECT_TRUE(fs::exists(file("config.json.keep")));
    EXPECT_TRUE(fs::exists(file("config.json.damaged")));
    EXPECT_THAT(reports, ElementsAre(file("config.json").string() +
                                     " is larger than 1 MiB and was set aside as " +
                                     file("config.json.damaged").string()));
}

}  // namespace
}  // namespace tindral::host
