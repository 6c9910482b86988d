/*
 * Runs a playback queue through its public calls and mostly compares the result as one string.
 * queue_of() fills a queue with one-letter uris, and picture() joins its history, current item and
 * upcoming items, so one comparison catches an item lost, doubled or out of place. Every test
 * builds its own queue, then works as one sequence in which later checks depend on the moves
 * before them.
 */
#include "castway/playback/media_queue.hpp"

#include <gmock/gmock.h>

namespace tindral::plugin::castway {
namespace {

/// One item for each letter.
MediaQueue queue_of(std::string_view letters) {
    MediaQueue queue;
    for (const char letter : letters) {
        queue.enqueue({.uri = {letter}});
    }
    return queue;
}

template <class Items>
std::string letters(const Items& items) {
    std::string text;
    for (const QueueItem& item : items) {
        text += item.uri;
    }
    return text;
}

/// "played[current]upcoming", in the order of playing.
std::string picture(const MediaQueue& queue) {
    const std::string played = letters(queue.history());
    // history() gives the latest item first, so it is turned round. This reverses characters, not
    // items, and so holds only for uris of one letter.
    return std::string(played.rbegin(), played.rend()) + "[" +
           (queue.has_current() ? queue.current()->uri : "") + "]" + letters(queue.upcoming());
}

TEST(MediaQueue, MovesForwardAndBack) {
    MediaQueue queue = queue_of("abcd");
    EXPECT_FALSE(queue.go_back());
    EXPECT_TRUE(queue.advance());
    // Positions count from 0 in the upcoming items: with bcd left, 3 and -1 are both outside and
    // change nothing.
    queue.skip_to(3);
    queue.skip_to(-1);
    EXPECT_EQ(picture(queue), "[a]bcd");
    queue.skip_to(2);
    EXPECT_EQ(picture(queue), "abc[d]");
    // Moving past the end returns false, yet still puts d into the history.
    EXPECT_FALSE(queue.advance());
    EXPECT_EQ(picture(queue), "abcd[]");
    EXPECT_TRUE(queue.go_back() && queue.go_back());
    EXPECT_EQ(picture(queue), "ab[c]d");

    // insert() clamps its position, giving xdy; remove(1) takes d, and remove(2) finds nothing
    // there.
    queue.insert(-5, {.uri = "x"});
    queue.insert(99, {.uri = "y"});
    queue.remove(1);
    queue.remove(2);
    EXPECT_EQ(picture(queue), "ab[c]xy");
}

TEST(MediaQueue, RepeatsAllOrOne) {
    MediaQueue queue = queue_of("abc");
    queue.skip_to(2);
    queue.cycle_repeat_mode();
    EXPECT_TRUE(queue.advance());
    EXPECT_EQ(picture(queue), "[a]bc");

    queue.cycle_repeat_mode();
    // 3 is no mode and is ignored, so a still repeats and the next cycle reaches Off.
    queue.set_repeat_mode(3);
    EXPECT_TRUE(queue.advance());
    EXPECT_EQ(picture(queue), "[a]bc");
    queue.cycle_repeat_mode();
    EXPECT_EQ(queue.repeat_mode(), RepeatMode::Off);
}

TEST(MediaQueue, UnshufflingOrdersWhatIsLeftAndKeepsWhatWasAdded) {
    std::string left = "abcdefghijklmnopqrstuvwxyz";
    MediaQueue queue = queue_of(left);
    queue.set_shuffle_enabled(true);
    EXPECT_NE(letters(queue.upcoming()), left);

    queue.advance();
    const std::string played = queue.current()->uri;
    std::erase(left, played[0]);
    std::erase(left, queue.upcoming()[3].uri[0]);
    queue.remove(3);
    // This has the uri of an item already played, and must still stay at the end.
    queue.enqueue(*queue.current());
    queue.insert(0, {.uri = "1"});

    queue.set_shuffle_enabled(false);
    EXPECT_EQ(picture(queue), "[" + played + "]1" + left + played);
}

TEST(MediaQueue, ReadsADurationFromABadge) {
    // Fields may exceed 59 (1:75 is 60 + 75) or be empty after the first; a lone number is no
    // duration.
    const std::pair<const char*, int> cases[] = {
        {"3:07", 187}, {"1:02:03", 3723}, {"1:75", 135}, {"1::5", 3605},
        {"5:", 300},   {":5", 0},         {"45", 0},     {"1:2:3:4", 0},
        {"", 0},       {"1:30 min", 0},   {"LIVE", 0},   {"99999999999999999999:00", 0},
    };
    for (const auto& [badge, seconds] : cases) {
        EXPECT_EQ(MediaQueue::from_search_result({.badge = badge}).duration_ms, seconds * 1000)
            << badge;
    }
}

TEST(MediaQueue, RemainingTimeLeavesOutWhatIsLive) {
    MediaQueue queue;
    queue.enqueue({.duration_ms = 1});
    queue.enqueue({.duration_ms = 20, .is_live = true});
    queue.enqueue({.duration_ms = 300});
    queue.advance();
    EXPECT_EQ(queue.total_remaining_ms(), 301);
}

}  // namespace
}  // namespace tindral::plugin::castway
