/*
 * Supplies the SoundCloud parts of a web search: the request, the reading of one track, the link
 * to the next page and the text of a refusal. The page token is the service's own "next_href"
 * link, which build_request later reduces to a path and sends to the configured endpoint.
 */
#include "castway/search/soundcloud_search_provider.hpp"

#include "base/json.hpp"

namespace tindral::plugin::castway {
namespace {

/// The link's host is dropped, so that an answer cannot send the client id anywhere else.
std::string extract_path_from_href(const std::string& href) {
    constexpr std::string_view kSchemeEnd = "://";
    const std::size_t scheme_end = href.find(kSchemeEnd);
    // Without a scheme the text is taken to be a path already and is returned unchanged.
    if (scheme_end == std::string::npos) {
        return href;
    }
    const std::size_t path_start = href.find('/', scheme_end + kSchemeEnd.size());
    return path_start == std::string::npos ? "/" : href.substr(path_start);
}

/// 0 unless it is a whole number.
std::int64_t read_track_id(const Json& element) {
    const Json* id = find_member(element, "id");
    // An id in quotes or with a fraction counts as missing, as does one that json_as cannot
    // convert. The resulting 0 makes read_row drop the row.
    return id != nullptr && id->is_number_integer() ? json_as<std::int64_t>(*id).value_or(0) : 0;
}

}  // namespace

SoundCloudSearchProvider::SoundCloudSearchProvider(Endpoints endpoints, std::string client_id)
    : WebSearchProvider(
          {.kind = SearchProviderKind::SoundCloud,
           .operation = "search/tracks",
           .rows_key = "collection",
           .unauthorized_message =
               "SoundCloud authentication failed. Check client ID configuration.",
           .forbidden_message = "SoundCloud access denied. Client ID may be invalid or revoked."},
          std::move(endpoints)),
      client_id_(std::move(client_id)) {}

HttpRequest SoundCloudSearchProvider::build_request(const SearchQuery& query,
                                                    const std::string& page_token) const {
    // The link brings its own query string, so neither the text nor the other parameters are added
    // again; `query` is not used for further pages.
    if (!page_token.empty()) {
        return {endpoints().soundcloud_api, extract_path_from_href(page_token)};
    }
    // The text and the client id are escaped because a character such as "&" in them would
    // otherwise start a new parameter.
    std::string path = "/search/tracks?q=" + url_encode(query.text);
    path += "&client_id=" + url_encode(client_id_);
    path += "&limit=" + std::to_string(kSearchPageSize);
    path += "&access=playable&linked_partitioning=true";
    return {endpoints().soundcloud_api, path};
}

std::string SoundCloudSearchProvider::read_next_page_token(const Json& answer) const {
    // Empty when the answer has no such link, which by the rule for page tokens means the last
    // page.
    return member_or(answer, "next_href", "");
}

std::optional<SearchResultItem> SoundCloudSearchProvider::read_row(const Json& element) const {
    const std::int64_t id = read_track_id(element);
    const std::string url = member_or(element, "permalink_url", "");
    // A row needs both a positive id and a page URL, since the URL is what gets played. Other
    // members may be absent: a missing title becomes "Untitled", the rest stay empty.
    if (id <= 0 || url.empty()) {
        return std::nullopt;
    }
    const std::string title = member_or(element, "title", "");
    return SearchResultItem{.provider = SearchProviderKind::SoundCloud,
                            .kind = SearchResultKind::Track,
                            .id = std::to_string(id),
                            .url = url,
                            .title = title.empty() ? "Untitled" : title,
                            .subtitle = member_or(object_member(element, "user"), "username", ""),
                            .description = member_or(element, "genre", ""),
                            .thumbnail_url = member_or(element, "artwork_url", ""),
                            .badge = "TRACK"};
}

WebSearchProvider::Refusal SoundCloudSearchProvider::read_refusal(const Json& answer) const {
    const Json& errors = array_member(answer, "errors");
    // The first entry of "errors" is preferred; only if that list is empty is the plain "error"
    // text used. Testing for empty first also keeps front() from being called on an empty list.
    return {errors.empty() ? member_or(answer, "error", "")
                           : member_or(errors.front(), "error_message", "")};
}

}  // namespace tindral::plugin::castway
