/*
 * Searches YouTube by running yt-dlp as a child process and reading the JSON lines it prints.
 * run_search builds the command, waits for the process and gives its output to parse_ytdlp_search,
 * which turns lines into distinct rows. A failed run becomes an error made from yt-dlp's own error
 * text. Cancellation is checked before the run, after it and after parsing, since each stage can
 * end early because of it.
 */
#include "castway/search/youtube_ytdlp_search_provider.hpp"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "base/json.hpp"
#include "castway/resolve/yt_dlp_command.hpp"
#include "castway/search/youtube_search_provider.hpp"
#include "castway/workers/process_runner.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr const char* kLabel = "YouTube (yt-dlp)";
constexpr std::size_t kMaxStderrExcerpt = 200;  ///< bytes, which may end inside a character
constexpr std::size_t kOutputBytes = std::size_t{1} << 20;
constexpr std::size_t kLongestReason = 120;  ///< bytes

/// yt-dlp's own words for what went wrong, from its last error line, cut to fit a panel.
std::string last_error_line(const std::string& errors) {
    constexpr std::string_view kSign = "ERROR: ";
    const std::size_t at = errors.rfind(kSign);
    if (at == std::string::npos) {
        return "";
    }
    // Takes one byte more than the limit, so that a longer line can be told from one that fits. A
    // line of 120 bytes stays whole; one of 121 or more is cut and gets the ellipsis.
    std::string line = errors.substr(at + kSign.size(), kLongestReason + 1);
    // With no line break, find_first_of returns npos, the largest value, and min keeps the full
    // size.
    line.resize(std::min(line.find_first_of("\r\n"), line.size()));
    if (line.size() > kLongestReason) {
        line = std::string(sdk::cut_utf8(line, kLongestReason)) + "…";
    }
    return line;
}

SearchError describe_failure(const ProcessResult& run) {
    // Comes first because a timeout has a clearer message than whatever stderr held when the
    // process was stopped.
    if (run.timed_out) {
        return {kLabel, "Search timed out",
                "yt-dlp subprocess timed out after " + std::to_string(kYtDlpTimeout.count()) + "s",
                true};
    }
    const std::string reason = last_error_line(run.stderr_text);
    return {kLabel, reason.empty() ? "Search failed" : "Search failed: " + reason,
            join_present(run.error, " | stderr: ", run.stderr_text.substr(0, kMaxStderrExcerpt)),
            true};
}

// An empty value counts as missing, so the fallback key is tried for it as well.
std::string first_text(const Json& hit, std::string_view key, std::string_view fallback_key) {
    const std::string text = member_or(hit, key, "");
    return text.empty() ? member_or(hit, fallback_key, "") : text;
}

// Builds a row even when the hit has no id; parse_ytdlp_search drops such rows.
SearchResultItem read_row(const Endpoints& endpoints, const Json& hit) {
    SearchResultItem row = make_youtube_row(endpoints, first_text(hit, "id", "url"));
    row.title = member_or(hit, "title", "");
    row.subtitle = first_text(hit, "channel", "uploader");
    row.description = member_or(hit, "description", "");
    if (member_or(hit, "live_status", "") == "is_live") {
        row.is_live = true;
        row.badge = "LIVE";
    }
    return row;
}

}  // namespace

SearchPage parse_ytdlp_search(const Endpoints& endpoints, const std::string& output,
                              const CancelFlag* cancel) {
    SearchPage page;
    std::unordered_set<std::string> seen;
    std::istringstream lines(output);
    // The line is read last in the condition, so nothing is read once the page is full or the
    // search is cancelled. A line that is not JSON, such as one cut off by the output limit, gives
    // a row without an id and is skipped. Ids a, a, b give the rows a and b.
    for (std::string line; std::ssize(page.items) < kSearchPageSize && !is_cancelled(cancel) &&
                           std::getline(lines, line);) {
        SearchResultItem row = read_row(endpoints, parse_json(line).value_or(Json()));
        if (!row.id.empty() && seen.insert(row.id).second) {
            page.items.push_back(std::move(row));
        }
    }
    return page;
}

YouTubeYtDlpSearchProvider::YouTubeYtDlpSearchProvider(Endpoints endpoints, std::string ytdlp_path,
                                                       bool use_browser_cookies,
                                                       std::string browser_cookie_source)
    : endpoints_(std::move(endpoints)),
      ytdlp_path_(std::move(ytdlp_path)),
      use_browser_cookies_(use_browser_cookies),
      browser_cookie_source_(std::move(browser_cookie_source)) {}

bool YouTubeYtDlpSearchProvider::search(const SearchQuery& query, const std::string& page_token,
                                        const CancelFlag* cancel, SearchPage* page,
                                        SearchError* error) const {
    // There is no second page: a non-empty token succeeds at once, without starting yt-dlp or
    // writing to page or error.
    return !page_token.empty() || hand_over(run_search(query.text, cancel), page, error);
}

Expected<SearchPage, SearchError> YouTubeYtDlpSearchProvider::run_search(
    const std::string& text, const CancelFlag* cancel) const {
    if (is_cancelled(cancel)) {
        return unexpected(search_cancelled(kLabel));
    }
    std::vector<std::string> command =
        begin_ytdlp_command(ytdlp_path_, {"--dump-json", "--flat-playlist"}, use_browser_cookies_,
                            browser_cookie_source_);
    // yt-dlp reads "ytsearchN:text" as a search for N hits; a page size of 20 would give
    // "ytsearch20:text". The prefix also keeps a query that begins with a dash from being taken
    // for an option.
    command.push_back("ytsearch" + std::to_string(kSearchPageSize) + ":" + text);
    // A page's hits take a few kilobytes each; a program that prints more is stopped, and what it
    // printed first is shown.
    const ProcessResult run = run_process(
        command, {.timeout = kYtDlpTimeout, .cancel = cancel, .max_output_bytes = kOutputBytes});
    if (is_cancelled(cancel)) {
        return unexpected(search_cancelled(kLabel));
    }
    // A run stopped for printing too much is not ok either, but its output is still used.
    if (!run.ok && !run.output_too_large) {
        return unexpected(describe_failure(run));
    }
    SearchPage page = parse_ytdlp_search(endpoints_, run.stdout_text, cancel);
    // Parsing stops early when cancelled, and its partial page must not pass for a full result.
    if (is_cancelled(cancel)) {
        return unexpected(search_cancelled(kLabel));
    }
    return page;
}

}  // namespace tindral::plugin::castway
