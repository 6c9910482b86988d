/*
 * Searches videos through the YouTube Data API and reads its JSON into rows. build_request puts
 * the query, the key and an optional page token into the URL, and the base class sends it and
 * calls the readers on the answer. On failure, read_refusal looks for a reason in the body,
 * because one status can stand for several causes. make_youtube_row is also used by the yt-dlp
 * provider, so both give a video the same addresses.
 */
#include "castway/search/youtube_search_provider.hpp"

#include "base/json.hpp"

namespace tindral::plugin::castway {
namespace {

// Limits the answer to the members that the readers below use. A member read in read_row or
// read_next_page_token has to be named here as well, or it will be missing from the answer.
constexpr const char* kFields =
    "nextPageToken,items(id/videoId,snippet(title,channelTitle,description,liveBroadcastContent,"
    "thumbnails/medium/url))";

constexpr const char* kCheckKey = "YouTube API request failed. Check API key or quota.";

// Null means the reason is not known here, and the base then goes by the status. The results are
// string literals, so they outlive the JSON that the reason was read from.
const char* message_for_reason(std::string_view reason) {
    if (reason == "quotaExceeded" || reason == "dailyLimitExceeded") {
        return "YouTube API quota exceeded — try again later";
    }
    if (reason == "keyInvalid" || reason == "forbidden") {
        return "YouTube API key is invalid or restricted";
    }
    return nullptr;
}

}  // namespace

// The id goes into both addresses as it is: "abc" gives "/watch?v=abc" and
// "/vi/abc/mqdefault.jpg".
SearchResultItem make_youtube_row(const Endpoints& endpoints, const std::string& id) {
    return {.provider = SearchProviderKind::YouTube,
            .kind = SearchResultKind::Video,
            .id = id,
            .url = endpoints.youtube_web + "/watch?v=" + id,
            .thumbnail_url = endpoints.youtube_images + "/vi/" + id + "/mqdefault.jpg",
            .badge = "VIDEO"};
}

YouTubeSearchProvider::YouTubeSearchProvider(Endpoints endpoints, std::string api_key)
    : WebSearchProvider({.kind = SearchProviderKind::YouTube,
                         .operation = "search.list",
                         .rows_key = "items",
                         .unauthorized_message = kCheckKey,
                         .forbidden_message = kCheckKey},
                        std::move(endpoints)),
      api_key_(std::move(api_key)) {}

HttpRequest YouTubeSearchProvider::build_request(const SearchQuery& query,
                                                 const std::string& page_token) const {
    std::string path = "/youtube/v3/search?part=snippet&type=video";
    path += "&maxResults=" + std::to_string(kSearchPageSize);
    path += "&q=" + url_encode(query.text);
    path += "&key=" + url_encode(api_key_);
    path += "&fields=" + url_encode(kFields);
    if (query.live_only) {
        path += "&eventType=live";
    }
    if (!page_token.empty()) {
        path += "&pageToken=" + url_encode(page_token);
    }
    return {endpoints().youtube_api, path};
}

std::string YouTubeSearchProvider::read_next_page_token(const Json& answer) const {
    return member_or(answer, "nextPageToken", "");
}

std::optional<SearchResultItem> YouTubeSearchProvider::read_row(const Json& element) const {
    // The id is itself an object in this API, with the video's id one level down.
    const std::string id = member_or(object_member(element, "id"), "videoId", "");
    if (id.empty()) {
        return std::nullopt;
    }
    SearchResultItem row = make_youtube_row(endpoints(), id);
    const Json* snippet = find_member(element, "snippet");
    if (snippet == nullptr || !snippet->is_object()) {
        return SearchResultItem{.id = id, .url = row.url};
    }
    row.title = member_or(*snippet, "title", "");
    row.subtitle = member_or(*snippet, "channelTitle", "");
    row.description = member_or(*snippet, "description", "");
    // Any value other than these two, or none, leaves the row as the ordinary video that
    // make_youtube_row built. An upcoming broadcast is listed but cannot be played yet.
    const std::string broadcast = member_or(*snippet, "liveBroadcastContent", "");
    if (broadcast == "live") {
        row.is_live = true;
        row.badge = "LIVE";
    } else if (broadcast == "upcoming") {
        row.playable = false;
        row.badge = "UPCOMING";
    }
    return row;
}

// Only the first entry of errors is consulted. A 403 with the reason "quotaExceeded" thus gives
// the quota message, while a 403 with an unlisted reason gives kCheckKey.
WebSearchProvider::Refusal YouTubeSearchProvider::read_refusal(const Json& answer) const {
    const Json& error = object_member(answer, "error");
    const Json& errors = array_member(error, "errors");
    return {member_or(error, "message", ""),
            errors.empty() ? nullptr : message_for_reason(member_or(errors.front(), "reason", ""))};
}

}  // namespace tindral::plugin::castway
