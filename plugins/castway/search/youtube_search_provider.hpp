#pragma once

#include <string>

#include "castway/search/web_search_provider.hpp"

namespace tindral::plugin::castway {

/// The row of a video that is not live, with the addresses that follow from its id.
SearchResultItem make_youtube_row(const Endpoints& endpoints, const std::string& id);

/// Finds videos through the YouTube Data API.
class YouTubeSearchProvider final : public WebSearchProvider {
public:
    YouTubeSearchProvider(Endpoints endpoints, std::string api_key);

private:
    HttpRequest build_request(const SearchQuery& query,
                              const std::string& page_token) const override;
    std::string read_next_page_token(const Json& answer) const override;
    std::optional<SearchResultItem> read_row(const Json& element) const override;
    Refusal read_refusal(const Json& answer) const override;
    std::vector<std::string_view> credentials() const override { return {api_key_}; }

    std::string api_key_;
};

}  // namespace tindral::plugin::castway
