#include "castway/ui/panel_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tindral::plugin::castway {
namespace {

TEST(PanelTexts, RoundTimesAndVolumesAndMarkWhatIsLive) {
    const std::pair<std::string, const char*> cases[] = {
        {format_time_value(-1), "0:00"},
        {format_time_value(NAN), "0:00"},
        {format_time_value(59.5), "1:00"},
        {format_time_value(3725.4), "1:02:05"},
        {time_text(65.4, 0, false), "1:05"},
        {time_text(30, 120, false), "0:30 / 2:00"},
        {time_text(30, 120, true), "LIVE"},
        {row_badge(false, 200'000), "3:20"},
        {row_badge(true, 5000), "LIVE"},
        {row_badge(false, 0), ""},
        {volume_text(0.126F, false), "Vol 13%"},
        {session_status_text(SessionState::Playing, true), "Live playback"},
        {session_status_text(SessionState::Paused, true), "Paused"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
