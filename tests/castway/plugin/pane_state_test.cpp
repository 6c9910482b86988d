/*
 * Turns text into a panel's session, search and queue, turns them back into text, and compares.
 * Each case builds a Pane from a JSON string, then looks either at the restored objects or at what
 * saving them again gives. The cases cover exact round trips, restoring the same queue twice, size
 * limits, raw bytes and damaged input.
 */
#include "castway/pane_state.hpp"

#include <gmock/gmock.h>

namespace tindral::plugin::castway {
namespace {

// The members are built in the order declared, so manager exists before search takes it, and the
// constructor's body restores into finished objects.
struct Pane {
    explicit Pane(const std::string& text) {
        restore_pane_state(text.c_str(), session, search, queue);
    }
    std::string saved() const { return save_pane_state(session, session.volume(), search, queue); }

    SearchManager manager{nullptr};
    StreamSession session{{}, nullptr, 1};
    SearchSession search{manager, 1};
    MediaQueue queue;
};

TEST(PaneState, ComesBackAsItWasSaved) {
    const auto text = [](const char* playing) {
        // Keys stand in the order that saving writes them, since the whole text is compared below.
        // The title holds brackets, so the queue's end cannot be found by looking for the first
        // one.
        return R"({"url":"a\t\"b\\","playing":)" + std::string(playing) +
               R"(,"volume":0.35,"quality":"720p","search_provider":"Twitch",)"
               R"("repeat_mode":2,"shuffle":true,"queue":[)"
               R"({"provider":3,"uri":"u","title":"[é\n\u0001]]","subtitle":"s","duration_ms":5,"is_live":true},)"
               R"({"provider":0,"uri":"v","title":"","subtitle":"","duration_ms":0,"is_live":false}]})";
    };
    const Pane pane(text("true"));
    EXPECT_EQ(pane.session.url(), "a\t\"b\\");
    EXPECT_EQ(pane.queue.current()->title, "[é\n\x01]]");
    EXPECT_EQ(pane.saved(), text("false")) << "a session without yt-dlp fails at once";
}

TEST(PaneState, OnlyAStreamThatWasPlayingStartsAgain) {
    using enum SessionState;
    // States on the way to playback count as playing, as Playing itself does.
    const std::pair<SessionState, bool> cases[] = {
        {Idle, false},   {Resolving, true},  {Ready, true},    {Opening, true}, {Playing, true},
        {Paused, false}, {Refreshing, true}, {Stopped, false}, {Error, false},
    };
    for (const auto& [state, playing] : cases) {
        EXPECT_EQ(is_playing_for_user(state), playing) << static_cast<int>(state);
    }
    // A missing "playing" reads as false: the address alone leaves the session Idle.
    for (const char* text : {R"({"url":"u"})", R"({"url":"u","playing":false})"}) {
        EXPECT_EQ(Pane(text).session.state(), Idle) << text;
    }
}

TEST(PaneState, TheQueueThatEveryPanelSavedComesBackOnce) {
    // One current item and four upcoming make five, so the repeated "b" is kept although the
    // second restore of the same text adds nothing.
    const std::string text =
        R"({"shuffle":true,"queue":[{"uri":"a"},{"uri":"d"},{"uri":"c"},{"uri":"b"},{"uri":"b"}]})";
    Pane pane(text);
    restore_pane_state(text.c_str(), pane.session, pane.search, pane.queue);
    EXPECT_EQ(pane.queue.current()->uri, "a");
    EXPECT_EQ(pane.queue.upcoming().size(), 4U);

    // Sharing "b" with the queue already there does not make this the same queue.
    restore_pane_state(R"({"queue":[{"uri":"b"},{"uri":"e"}]})", pane.session, pane.search,
                       pane.queue);
    EXPECT_EQ(pane.queue.upcoming().back().uri, "e") << "another queue is added";
}

TEST(PaneState, KeepsTheQueueAndTheAddressWithinWhatTheHostCanReadBack) {
    Pane pane("{}");
    const std::string title(250, 't');
    // The titles alone come to 4000 * 250 = 1,000,000 bytes, so saving has to leave items out.
    for (int i = 0; i < 4000; ++i) {
        pane.queue.enqueue(
            {.uri = "https://example.invalid/watch?v=" + std::to_string(i), .title = title});
    }
    pane.queue.advance();
    const std::string saved = pane.saved();
    EXPECT_LE(saved.size(), kSavedQueueBytes + 1024);
    Pane restored(saved);
    ASSERT_TRUE(restored.queue.has_current());
    EXPECT_EQ(restored.queue.current()->uri, "https://example.invalid/watch?v=0")
        << "the current item and those next are kept";
    EXPECT_GT(restored.queue.upcoming().size(), 1000U);

    // The last argument caps the queue's bytes. At half the usual cap, two panels together must
    // fit in 524,288 bytes.
    const std::string two_panels =
        save_pane_state(pane.session, 1, pane.search, pane.queue, kSavedQueueBytes / 2);
    EXPECT_LE(2 * two_panels.size(), std::size_t{1} << 19);

    // One byte too many drops the whole address, as a shortened one would lead elsewhere.
    pane.session.set_url(std::string(kSavedUrlBytes + 1, 'u'));
    EXPECT_THAT(pane.saved(), testing::StartsWith(R"({"url":"")"));
}

TEST(PaneState, ReadsTheRawBytesThatEarlierVersionsWrote) {
    // Strict JSON allows no bare tab in a string, and 0xC3 begins a two-byte UTF-8 character whose
    // second byte is absent. Both are still read, the latter as U+FFFD.
    const Pane pane(
        "{\"playing\":true,\"url\":\"a\tb\",\"queue\":[{\"title\":\"tab\t\\\"]\"},{\"title\":"
        "\"cut\xC3\"}]}");
    EXPECT_EQ(pane.session.url(), "a\tb");
    ASSERT_TRUE(pane.queue.has_current());
    EXPECT_EQ(pane.queue.current()->title, "tab\t\"]");
    EXPECT_EQ(pane.queue.upcoming().at(0).title, "cut\uFFFD");
}

TEST(PaneState, TakesWhatItCanFromADamagedText) {
    // Each text is paired with a part of what saving it again must give. Volume is held to 0..1,
    // so 7 gives 1 and -1 gives 0, while an unreadable one gives the default 1. A queue that is
    // never closed is dropped whole. In a closed one the bare 4 is skipped, and an object whose
    // uri is a number stays with an empty uri.
    const std::pair<const char*, const char*> cases[] = {
        {"",
         R"({"url":"","playing":false,"volume":1,"quality":"auto","search_provider":"YouTube","repeat_mode":0,"shuffle":false,"queue":[]})"},
        {R"("volume":7)", R"("volume":1,)"},
        {R"("volume":-1)", R"("volume":0,)"},
        {R"("volume":nan)", R"("volume":1,)"},
        {R"("volume":"0.5")", R"("volume":1,)"},
        {R"("repeat_mode":7,"search_provider":"twitch")", R"("YouTube","repeat_mode":0)"},
        {R"("playing":true,"url":"cut\)", R"("url":"cut\\")"},
        {R"("queue":[{"uri":"u"},)", R"("queue":[])"},
        {R"("queue":[4,{"provider":true,"uri":5,"duration_ms":"1","is_live":"yes"}] junk)",
         R"("queue":[{"provider":1,"uri":"","title":"","subtitle":"","duration_ms":0,"is_live":false}])"},
    };
    for (const auto& [text, part] : cases) {
        EXPECT_THAT(Pane(text).saved(), testing::HasSubstr(part)) << text;
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
