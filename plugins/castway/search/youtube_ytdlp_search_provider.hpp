#pragma once

#include <string>

#include "castway/search/provider_support.hpp"
#include "castway/search/search_provider.hpp"
#include "castway/workers/endpoints.hpp"

namespace tindral::plugin::castway {

/// Reads what yt-dlp prints for a search: one JSON object a line.
/// The first page's worth of distinct hits, one JSON object a line. Stops early when cancelled.
SearchPage parse_ytdlp_search(const Endpoints& endpoints, const std::string& output,
                              const CancelFlag* cancel = nullptr);

/// Finds videos through yt-dlp, for users without an API key. It offers one page.
class YouTubeYtDlpSearchProvider final : public ISearchProvider {
public:
    YouTubeYtDlpSearchProvider(Endpoints endpoints, std::string ytdlp_path,
                               bool use_browser_cookies, std::string browser_cookie_source);

    SearchProviderKind kind() const override { return SearchProviderKind::YouTube; }
    const char* display_name() const override { return search_provider_display_name(kind()); }
    bool search(const SearchQuery& query, const std::string& page_token, const CancelFlag* cancel,
                SearchPage* page, SearchError* error) const override;

private:
    Expected<SearchPage, SearchError> run_search(const std::string& text,
                                                 const CancelFlag* cancel) const;

    Endpoints endpoints_;
    std::string ytdlp_path_;
    bool use_browser_cookies_;
    std::string browser_cookie_source_;
};

}  // namespace tindral::plugin::castway
