/*
 * Runs one page request against a web search service and turns the outcome into a SearchPage or a
 * SearchError. A derived class builds the request; fetch_page sends it and parse_response sorts
 * the answer by status. A 200 answer becomes rows through the derived class's readers, while
 * another status goes through classify_api_error. Nothing is kept between calls, so the page token
 * is the sole link from one page to the next.
 */
#include "castway/search/web_search_provider.hpp"

#include "base/json.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;

enum HttpStatus {
    kOk = 200,
    kBadRequest = 400,
    kUnauthorized = 401,
    kForbidden = 403,
    kTooManyRequests = 429,
    kFirstServerError = 500,
};

// The search resumes after the inserted text, so a replacement that contains the part is not
// replaced again. An empty part is found at every position and would loop forever, hence the test
// for it.
void replace_all(std::string& text, std::string_view part, std::string_view replacement) {
    for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos;
         at = text.find(part, at + replacement.size())) {
        text.replace(at, part.size(), replacement);
    }
}

}  // namespace

bool WebSearchProvider::search(const SearchQuery& query, const std::string& page_token,
                               const CancelFlag* cancel, SearchPage* page,
                               SearchError* error) const {
    return hand_over(fetch_page(build_request(query, page_token), cancel), page, error);
}

Expected<SearchPage, SearchError> WebSearchProvider::fetch_page(HttpRequest request,
                                                                const CancelFlag* cancel) const {
    if (is_cancelled(cancel)) {
        return unexpected(search_cancelled(display_name()));
    }
    request.connect_timeout = 10s;
    request.read_timeout = 15s;
    request.write_timeout = 10s;
    request.cancel = cancel;
    request.ca_file = endpoints_.ca_file;
    const auto response = send_http_request(request);
    // Checked before the response, so that a request that failed because it was cancelled is
    // reported as cancelled and not as a network error.
    if (is_cancelled(cancel)) {
        return unexpected(search_cancelled(display_name()));
    }
    if (!response) {
        return unexpected(SearchError{display_name(), "Network error — check your connection",
                                      "httplib error: " + response.error(), true});
    }
    return parse_response(*response);
}

Expected<SearchPage, SearchError> WebSearchProvider::parse_response(
    const HttpResponse& response) const {
    // A body that is not JSON becomes a null value here. The status is judged first, so a 502 with
    // an HTML body is still reported as a server error and not as a parse failure.
    const Json answer = parse_json(response.body).value_or(Json());
    if (response.status != kOk) {
        return unexpected(classify_api_error(response.status, answer));
    }
    if (!answer.is_object()) {
        return unexpected(SearchError{display_name(),
                                      sdk::format("Failed to parse %s response", display_name()),
                                      "JSON parse error on response body"});
    }
    SearchPage page{.next_page_token = read_next_page_token(answer)};
    page.has_more = !page.next_page_token.empty();
    const Json& rows = array_member(answer, service_.rows_key);
    page.items.reserve(rows.size());
    // Elements that read_row turns down are dropped, so a page may hold fewer rows than the
    // service sent, or none, and still have a next page.
    for (const Json& element : rows) {
        if (std::optional<SearchResultItem> row = read_row(element)) {
            page.items.push_back(std::move(*row));
        }
    }
    return page;
}

// A message from the body wins over the status and clears the final flag, even for a 429 or 5xx.
// Otherwise 429 and 500 upwards set it, while 400, 401 and 403 do not. The detail reads like "HTTP
// 403 from search.list: explanation".
SearchError WebSearchProvider::classify_api_error(int status, const Json& answer) const {
    const Refusal refusal = read_refusal(answer);
    std::string detail = sdk::format("HTTP %d from %s", status, service_.operation);
    if (!refusal.explanation.empty()) {
        detail += ": " + without_credentials(refusal.explanation);
    }
    if (refusal.message != nullptr) {
        return {display_name(), refusal.message, detail, false};
    }
    return {display_name(), describe_status(status), detail,
            status == kTooManyRequests || status >= kFirstServerError};
}

std::string WebSearchProvider::describe_status(int status) const {
    if (status == kBadRequest) {
        return "Invalid search request";
    }
    if (status == kUnauthorized) {
        return service_.unauthorized_message;
    }
    // A service without its own text for 403 falls through to the general message at the end.
    if (status == kForbidden && service_.forbidden_message != nullptr) {
        return service_.forbidden_message;
    }
    if (status == kTooManyRequests) {
        return "Rate limited — try again later";
    }
    if (status >= kFirstServerError) {
        return sdk::format("%s service temporarily unavailable", display_name());
    }
    return sdk::format("%s API error (HTTP %d)", display_name(), status);
}

/// A service may quote the key that it turns down, and the detail goes to the log.
std::string WebSearchProvider::without_credentials(std::string text) const {
    for (const std::string_view credential : credentials()) {
        replace_all(text, credential, "[redacted]");
        // A service may echo the request's URL, where a key "a+b" stands as "a%2Bb" and the plain
        // pass would miss it.
        replace_all(text, url_encode(credential), "[redacted]");
    }
    return text;
}

}  // namespace tindral::plugin::castway
