/*
 * Keeps a play queue as a current item, the items to come and a history with the newest first.
 * Moving forward puts the current item at the front of the history and takes the first upcoming
 * one; going back reverses that. Shuffling numbers the upcoming items before mixing them, so that
 * their order can be restored, and the number 0 marks an item that has no place in that order.
 */
#include "castway/playback/media_queue.hpp"

#include <algorithm>
#include <limits>
#include <random>
#include <utility>

namespace tindral::plugin::castway {
namespace {

constexpr std::int64_t kMaxMs = std::numeric_limits<std::int32_t>::max();
constexpr int kRepeatModes = 3;

/// "M:SS" or "H:MM:SS"; 0 for any other text and for one too long to count.
std::int32_t badge_duration_ms(std::string_view badge) {
    const auto colons = std::ranges::count(badge, ':');
    // The colon count is tested first, which also keeps `front` away from an empty text.
    if (colons < 1 || colons > 2 || badge.front() == ':' ||
        badge.find_first_not_of("0123456789:") != std::string_view::npos) {
        return 0;
    }
    std::int64_t closed = 0;
    std::int64_t field = 0;
    for (const char c : badge) {
        if (c == ':') {
            // Each colon turns what came before into the next smaller unit. "1:02:03" gives 60,
            // then (60 + 2) * 60 = 3720, and with the last field 3723 seconds.
            closed = (closed + std::exchange(field, 0)) * 60;
        } else {
            // Holding the field down at each digit keeps a long run of digits from overflowing;
            // the check at the end then turns such a text into 0.
            field = std::min(field * 10 + (c - '0'), kMaxMs);
        }
    }
    const std::int64_t ms = (closed + field) * 1000;
    return ms <= kMaxMs ? static_cast<std::int32_t>(ms) : 0;
}

}  // namespace

QueueItem MediaQueue::from_search_result(const SearchResultItem& result) {
    return {.provider = result.provider,
            .uri = result.url,
            .title = result.title,
            .subtitle = result.subtitle,
            .artwork_url = result.thumbnail_url,
            .duration_ms = badge_duration_ms(result.badge),
            .is_live = result.is_live};
}

std::int32_t MediaQueue::total_remaining_ms() const {
    const auto length = [](const QueueItem& item) { return item.is_live ? 0 : item.duration_ms; };
    // The sum is kept in 64 bits and cut only at the end, so a long queue cannot wrap around.
    std::int64_t total = current_ ? length(*current_) : 0;
    for (const QueueItem& item : upcoming_) {
        total += length(item);
    }
    return static_cast<std::int32_t>(std::min(total, kMaxMs));
}

void MediaQueue::enqueue(const QueueItem& item) {
    insert(static_cast<int>(upcoming_.size()), item);
}

void MediaQueue::insert(int index, const QueueItem& item) {
    const int place = std::clamp(index, 0, static_cast<int>(upcoming_.size()));
    // Clearing the place makes `unshuffle` leave the new item where it was inserted, even if it
    // carried a number from an earlier shuffle.
    upcoming_.insert(upcoming_.begin() + place, item)->unshuffled_place = 0;
}

void MediaQueue::remove(int index) {
    if (is_upcoming(index)) {
        upcoming_.erase(upcoming_.begin() + index);
    }
}

bool MediaQueue::advance() {
    if (current_ && repeat_mode_ == RepeatMode::One) {
        return true;
    }
    retire_current();
    if (upcoming_.empty() && repeat_mode_ == RepeatMode::All) {
        // The history is newest first, so it is copied backwards: after A, B and C it holds C, B,
        // A, and A plays next. The item just retired is among them.
        upcoming_.assign(history_.rbegin(), history_.rend());
        history_.clear();
    }
    if (!upcoming_.empty()) {
        take_next();
    }
    return has_current();
}

bool MediaQueue::go_back() {
    if (history_.empty()) {
        return false;
    }
    if (current_) {
        // The current item becomes the next one, so `advance` returns to it.
        upcoming_.insert(upcoming_.begin(), *std::move(current_));
    }
    current_ = std::move(history_.front());
    history_.pop_front();
    return true;
}

void MediaQueue::go_back_to(const QueueItem& item) {
    history_.push_front(item);
    go_back();
}

void MediaQueue::skip_to(int index) {
    if (!is_upcoming(index)) {
        return;
    }
    // Skipped items pass through the history as if played. Skipping to index 2 retires the current
    // item and the first two upcoming ones, and `go_back` can reach them all.
    for (int step = 0; step <= index; ++step) {
        retire_current();
        take_next();
    }
}

void MediaQueue::set_repeat_mode(int mode) {
    if (mode >= 0 && mode < kRepeatModes) {
        repeat_mode_ = static_cast<RepeatMode>(mode);
    }
}

void MediaQueue::cycle_repeat_mode() {
    set_repeat_mode((static_cast<int>(repeat_mode_) + 1) % kRepeatModes);
}

void MediaQueue::set_shuffle_enabled(bool enabled) {
    shuffle_enabled_ = enabled;
    if (enabled) {
        shuffle();
    } else {
        unshuffle();
    }
}

void MediaQueue::shuffle() {
    if (upcoming_.size() < 2) {
        return;
    }
    // Numbers from an earlier shuffle must go first, or a played item that comes up again would
    // clash with the new ones.
    forget_unshuffled_order();
    for (std::uint64_t place = 0; QueueItem & item : upcoming_) {
        item.unshuffled_place = ++place;
    }
    thread_local std::mt19937 generator{std::random_device{}()};
    std::ranges::shuffle(upcoming_, generator);
}

bool MediaQueue::is_upcoming(int index) const {
    return index >= 0 && index < std::ssize(upcoming_);
}

void MediaQueue::retire_current() {
    if (current_) {
        // Moving out of an optional would leave it engaged, so the exchange is what makes
        // `current_` empty.
        history_.push_front(*std::exchange(current_, std::nullopt));
    }
}

// The caller must make sure that something is upcoming.
void MediaQueue::take_next() {
    current_ = std::move(upcoming_.front());
    upcoming_.erase(upcoming_.begin());
}

void MediaQueue::unshuffle() {
    std::vector<QueueItem> in_order;
    std::ranges::copy_if(upcoming_, std::back_inserter(in_order),
                         [](const QueueItem& item) { return item.unshuffled_place != 0; });
    std::ranges::sort(in_order, {}, &QueueItem::unshuffled_place);
    auto next = in_order.begin();
    // The numbered items are sorted into the slots that numbered items already hold, and the
    // others stay put. Places 3, 0, 1 become 1, 0, 3.
    for (QueueItem& item : upcoming_) {
        if (item.unshuffled_place != 0) {
            item = std::move(*next++);
        }
    }
    forget_unshuffled_order();
}

/// The current and the played items can come up again, by going back or by repeating.
void MediaQueue::forget_unshuffled_order() {
    const auto forget = [](QueueItem& item) { item.unshuffled_place = 0; };
    std::ranges::for_each(upcoming_, forget);
    std::ranges::for_each(history_, forget);
    if (current_) {
        forget(*current_);
    }
}

}  // namespace tindral::plugin::castway
