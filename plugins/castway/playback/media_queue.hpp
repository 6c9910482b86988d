#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "castway/search/search_models.hpp"

namespace tindral::plugin::castway {

struct QueueItem {
    SearchProviderKind provider = SearchProviderKind::YouTube;
    std::string uri;
    std::string title;
    std::string subtitle;
    std::string artwork_url;
    std::int32_t duration_ms = 0;  ///< 0 when unknown
    bool is_live = false;
    /// The queue's own: the item's place before the last shuffle, from 1. 0 if it was not in that.
    std::uint64_t unshuffled_place = 0;
};

/// The numbers are stored in pane states.
enum class RepeatMode { Off = 0, All = 1, One = 2 };

/// What plays now, what plays next and what has played. It only orders items. An index counts
/// within `upcoming`.
class MediaQueue {
public:
    static QueueItem from_search_result(const SearchResultItem& result);

    /// Null when there is none.
    const QueueItem* current() const { return current_ ? &*current_ : nullptr; }
    bool has_current() const { return current_.has_value(); }
    const std::vector<QueueItem>& upcoming() const { return upcoming_; }
    /// The most recent first.
    const std::deque<QueueItem>& history() const { return history_; }
    /// Of the current and the upcoming items that are not live.
    std::int32_t total_remaining_ms() const;

    void enqueue(const QueueItem& item);
    /// An index out of range means the nearer end.
    void insert(int index, const QueueItem& item);
    void remove(int index);
    void clear_upcoming() { upcoming_.clear(); }

    /// Moves on as the repeat mode says. False, with nothing current, when nothing is left.
    bool advance();
    /// False when nothing has played before.
    bool go_back();
    /// Goes back to an item as if it had played before the current one.
    void go_back_to(const QueueItem& item);
    /// The items that are passed over count as played.
    void skip_to(int index);

    RepeatMode repeat_mode() const { return repeat_mode_; }
    /// Ignores a number that is no RepeatMode.
    void set_repeat_mode(int mode);
    void cycle_repeat_mode();

    bool shuffle_enabled() const { return shuffle_enabled_; }
    /// Turning it off puts the shuffled items that are still upcoming back in order. Those that
    /// were added meanwhile keep their places.
    void set_shuffle_enabled(bool enabled);
    void shuffle();

private:
    bool is_upcoming(int index) const;
    void retire_current();
    void take_next();
    void unshuffle();
    void forget_unshuffled_order();

    std::vector<QueueItem> upcoming_;
    std::optional<QueueItem> current_;
    std::deque<QueueItem> history_;
    RepeatMode repeat_mode_ = RepeatMode::Off;
    bool shuffle_enabled_ = false;
};

}  // namespace tindral::plugin::castway
