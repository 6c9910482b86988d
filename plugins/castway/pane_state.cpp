#include "castway/pane_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/json.hpp"
#include "sdk/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

namespace json = sdk::json;

std::string json_string(std::string_view text) {
    return dump_json(Json(text));
}

std::string write_item(const QueueItem& item) {
    json::Builder members;
    members.add("provider", static_cast<int>(item.provider));
    members.add_raw("uri", json_string(item.uri));
    members.add_raw("title", json_string(item.title));
    members.add_raw("subtitle", json_string(item.subtitle));
    members.add("duration_ms", item.duration_ms);
    members.add("is_live", item.is_live);
    return members.document();
}

/// The current item, then the upcoming ones.
std::vector<QueueItem> saved_items(const MediaQueue& queue) {
    std::vector<QueueItem> items = queue.upcoming();
    if (queue.has_current()) {
        items.insert(items.begin(), *queue.current());
    }
    return items;
}

/// As many as fit into `most` bytes, from the current one on.
std::string write_items(const MediaQueue& queue, std::size_t most) {
    std::string elements;
    for (const QueueItem& item : saved_items(queue)) {
        const std::string element = write_item(item);
        if (elements.size() + element.size() + 3 > most) {
            break;
        }
        elements += (elements.empty() ? "" : ",") + element;
    }
    return "[" + elements + "]";
}

/// Takes the string that `text` begins with off it, and gives it as strict JSON. Earlier versions
/// wrote control characters and bytes that are not UTF-8 as they were.
std::string take_string(std::string_view& text) {
    std::string strict = "\"";
    text.remove_prefix(1);
    while (!text.empty()) {
        const std::size_t run = std::min(text.find_first_of("\"\\"), text.size());
        const std::string escaped = json_string(text.substr(0, run));
        strict.append(escaped, 1, escaped.size() - 2);
        text.remove_prefix(run);

        const std::string_view mark = text.substr(0, text.starts_with('\\') ? 2 : 1);
        strict += mark;
        text.remove_prefix(mark.size());
        if (mark == "\"") {
            break;
        }
    }
    return strict;
}

/// The string or array that `text` begins with, whatever follows it; null when it is broken.
Json read_leading_value(std::string_view text) {
    std::string strict;
    int depth = 0;
    while (!text.empty() && (strict.empty() || depth > 0)) {
        if (text.front() == '"') {
            strict += take_string(text);
        } else {
            depth += (text.front() == '[' ? 1 : 0) - (text.front() == ']' ? 1 : 0);
            strict += text.front();
            text.remove_prefix(1);
        }
    }
    return parse_json(strict).value_or(Json());
}

std::string read_url(const char* text) {
    return json_as<std::string>(read_leading_value(sdk::or_empty(json::find_value(text, "url"))))
        .value_or(json::get_string(text, "url", ""));
}

float read_volume(const char* text) {
    const float volume = json::get_number(text, "volume").value_or(1);
    return std::isnan(volume) ? 1 : std::clamp(volume, 0.0F, 1.0F);
}

QueueItem read_item(const Json& element) {
    const int provider =
        member_or(element, "provider", member_or(element, "provider", false) ? 1 : 0);
    return {.provider = static_cast<SearchProviderKind>(provider),
            .uri = member_or(element, "uri", ""),
            .title = member_or(element, "title", ""),
            .subtitle = member_or(element, "subtitle", ""),
            .duration_ms = member_or<std::int32_t>(element, "duration_ms", 0),
            .is_live = member_or(element, "is_live", false)};
}

std::vector<QueueItem> read_items(std::string_view text) {
    const std::size_t key = text.find(R"("queue":[)");
    if (key == std::string_view::npos) {
        return {};
    }
    std::vector<QueueItem> items;
    for (const Json& element : read_leading_value(text.substr(text.find('[', key)))) {
        if (element.is_object()) {
            items.push_back(read_item(element));
        }
    }
    return items;
}

/// In any order, since the queue may have been shuffled.
bool holds_just(const MediaQueue& queue, const std::vector<QueueItem>& items) {
    const auto uris = [](const std::vector<QueueItem>& list) {
        std::multiset<std::string_view> all;
        for (const QueueItem& item : list) {
            all.insert(item.uri);
        }
        return all;
    };
    return uris(saved_items(queue)) == uris(items);
}

void restore_items(const std::vector<QueueItem>& items, MediaQueue& queue) {
    // Every panel saves the one queue that they share.
    if (holds_just(queue, items)) {
        return;
    }
    for (bool first = true; const QueueItem& item : items) {
        queue.enqueue(item);
        if (std::exchange(first, false)) {
            queue.advance();
        }
    }
}

}  // namespace

bool is_playing_for_user(SessionState state) {
    switch (state) {
        case SessionState::Resolving:
        case SessionState::Ready:
        case SessionState::Opening:
        case SessionState::Playing:
        case SessionState::Refreshing: return true;
        default: return false;
    }
}

std::string save_pane_state(const StreamSession& session, float volume, const SearchSession& search,
                            const MediaQueue& queue, std::size_t queue_bytes) {
    json::Builder members;
    members.add_raw("url",
                    json_string(session.url().size() <= kSavedUrlBytes ? session.url() : ""));
    members.add("playing", is_playing_for_user(session.state()));
    members.add("volume", volume);
    members.add("quality", quality_policy_name(session.quality_policy()));
    members.add("search_provider", search_provider_display_name(search.provider()));
    members.add("repeat_mode", static_cast<int>(queue.repeat_mode()));
    members.add("shuffle", queue.shuffle_enabled());
    members.add_raw("queue", write_items(queue, queue_bytes));
    return members.document();
}

void restore_pane_state(const char* text, StreamSession& session, SearchSession& search,
                        MediaQueue& queue) {
    session.set_volume(read_volume(text));
    session.set_quality_policy(quality_policy_from_string(json::get_string(text, "quality", "")));
    if (const auto kind =
            search_provider_from_display_name(json::get_string(text, "search_provider", ""))) {
        search.set_provider(*kind);
    }
    // One that was stopped, paused, had ended or made way for Spotify stays quiet, and so does one
    // of a text that does not say; the queue still shows its item.
    if (const std::string url = read_url(text);
        !url.empty() && json::get_bool(text, "playing", false)) {
        session.set_url(url);
    }
    queue.set_repeat_mode(static_cast<int>(
        std::strtol(sdk::or_empty(json::find_value(text, "repeat_mode")), nullptr, 10)));
    restore_items(read_items(text), queue);
    if (json::get_bool(text, "shuffle", false)) {
        queue.set_shuffle_enabled(true);
    }
}

}  // namespace tindral::plugin::castway
