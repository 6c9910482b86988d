#pragma once

#include <string>

#include "castway/search/web_search_provider.hpp"

namespace tindral::plugin::castway {

/// Finds tracks on SoundCloud. A page token is the service's link to that page.
class SoundCloudSearchProvider final : public WebSearchProvider {
public:
    SoundCloudSearchProvider(Endpoints endpoints, std::string client_id);

private:
    HttpRequest build_request(const SearchQuery& query,
                              const std::string& page_token) const override;
    std::string read_next_page_token(const Json& answer) const override;
    std::optional<SearchResultItem> read_row(const Json& element) const override;
    Refusal read_refusal(const Json& answer) const override;
    std::vector<std::string_view> credentials() const override { return {client_id_}; }

    std::string client_id_;
};

}  // namespace tindral::plugin::castway
