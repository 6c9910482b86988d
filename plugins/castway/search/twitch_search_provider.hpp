/*
 * Declares the Twitch side of a web search: the request, the reading of the answer and the two
 * credentials that both depend on.
 */
#pragma once

#include <string>

#include "castway/search/web_search_provider.hpp"

namespace tindral::plugin::castway {

/// Finds channels through the Twitch Helix API. One that is offline cannot be played.
class TwitchSearchProvider final : public WebSearchProvider {
public:
    TwitchSearchProvider(Endpoints endpoints, std::string client_id, std::string app_access_token);

private:
    HttpRequest build_request(const SearchQuery& query,
                              const std::string& page_token) const override;
    std::string read_next_page_token(const Json& answer) const override;
    std::optional<SearchResultItem> read_row(const Json& element) const override;
    Refusal read_refusal(const Json& answer) const override;
    // The views point into the two members below, so they must not outlive the provider. A further
    // secret sent with requests belongs in this list too, or error details will not have it
    // redacted.
    std::vector<std::string_view> credentials() const override {
        return {client_id_, app_access_token_};
    }

    std::string client_id_;
    std::string app_access_token_;
};

}  // namespace tindral::plugin::castway
