/*
 * Asks the Twitch Helix API for channels that match a query and turns its answer into search rows.
 * WebSearchProvider drives the work: it sends what build_request returns, then passes a 200 answer
 * to read_next_page_token and each result to read_row. An answer with another status goes to
 * read_refusal instead. Both credentials travel in headers, so the URL holds only the search
 * itself.
 */
#include "castway/search/twitch_search_provider.hpp"

#include "base/json.hpp"

namespace tindral::plugin::castway {

// The base keeps these texts as bare pointers, so they have to outlive the provider, as string
// literals do. With a null forbidden_message, a 403 gets the general text with its status number.
TwitchSearchProvider::TwitchSearchProvider(Endpoints endpoints, std::string client_id,
                                           std::string app_access_token)
    : WebSearchProvider({.kind = SearchProviderKind::Twitch,
                         .operation = "search/channels",
                         .rows_key = "data",
                         .unauthorized_message =
                             "Twitch authentication failed. Check client ID and access token.",
                         .forbidden_message = nullptr},
                        std::move(endpoints)),
      client_id_(std::move(client_id)),
      app_access_token_(std::move(app_access_token)) {}

HttpRequest TwitchSearchProvider::build_request(const SearchQuery& query,
                                                const std::string& page_token) const {
    // Without encoding, a query such as "a&first=1" would add a parameter of its own.
    std::string path = "/helix/search/channels?query=" + url_encode(query.text);
    path += "&first=" + std::to_string(kSearchPageSize);
    if (query.live_only) {
        path += "&live_only=true";
    }
    if (!page_token.empty()) {
        path += "&after=" + url_encode(page_token);
    }
    return {endpoints().twitch_api,
            path,
            {{"Authorization", "Bearer " + app_access_token_}, {"Client-Id", client_id_}}};
}

std::string TwitchSearchProvider::read_next_page_token(const Json& answer) const {
    return member_or(object_member(answer, "pagination"), "cursor", "");
}

std::optional<SearchResultItem> TwitchSearchProvider::read_row(const Json& element) const {
    const std::string id = member_or(element, "id", "");
    const std::string login = member_or(element, "broadcaster_login", "");
    // The row needs both: id identifies it and login completes its web address. The base skips an
    // element that yields nullopt.
    if (id.empty() || login.empty()) {
        return std::nullopt;
    }
    const std::string name = member_or(element, "display_name", "");
    // An absent is_live counts as offline, which also makes the row unplayable.
    const bool live = member_or(element, "is_live", false);
    return SearchResultItem{.provider = SearchProviderKind::Twitch,
                            .kind = SearchResultKind::Channel,
                            .id = id,
                            .url = endpoints().twitch_web + "/" + login,
                            .title = name.empty() ? login : name,
                            .subtitle = join_present(member_or(element, "title", ""), " - ",
                                                     member_or(element, "game_name", "")),
                            .thumbnail_url = member_or(element, "thumbnail_url", ""),
                            .badge = live ? "LIVE" : "OFFLINE",
                            .is_live = live,
                            .playable = live};
}

// Leaves Refusal::message null, so the status alone picks the text shown and Twitch's words go
// into the detail.
WebSearchProvider::Refusal TwitchSearchProvider::read_refusal(const Json& answer) const {
    return {member_or(answer, "message", "")};
}

}  // namespace tindral::plugin::castway
