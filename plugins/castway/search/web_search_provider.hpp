#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "castway/search/provider_support.hpp"
#include "castway/search/search_provider.hpp"
#include "castway/workers/endpoints.hpp"
#include "castway/workers/http_client.hpp"

namespace tindral::plugin::castway {

/// What the providers that ask a web service share: one request for a page, and its answer turned
/// into rows or an error. A service adds its request and the reading of its JSON.
class WebSearchProvider : public ISearchProvider {
public:
    SearchProviderKind kind() const final { return service_.kind; }
    const char* display_name() const final { return search_provider_display_name(service_.kind); }
    bool search(const SearchQuery& query, const std::string& page_token, const CancelFlag* cancel,
                SearchPage* page, SearchError* error) const final;

    /// The half of `search` that needs no network.
    Expected<SearchPage, SearchError> parse_response(const HttpResponse& response) const;

protected:
    using Json = nlohmann::json;

    struct Service {
        SearchProviderKind kind;
        const char* operation;  ///< names the request in an error's detail
        const char* rows_key;   ///< the answer's array of results
        const char* unauthorized_message;
        const char* forbidden_message;  ///< null: as for any other status
    };

    struct Refusal {
        std::string explanation;        ///< in the service's own words
        const char* message = nullptr;  ///< when the body tells more than the status does
    };

    WebSearchProvider(const Service& service, Endpoints endpoints)
        : service_(service), endpoints_(std::move(endpoints)) {}

    const Endpoints& endpoints() const { return endpoints_; }

private:
    /// The origin, the path and the service's headers.
    virtual HttpRequest build_request(const SearchQuery& query,
                                      const std::string& page_token) const = 0;
    // These take JSON of any shape.
    virtual std::string read_next_page_token(const Json& answer) const = 0;
    virtual std::optional<SearchResultItem> read_row(const Json& element) const = 0;
    virtual Refusal read_refusal(const Json& answer) const = 0;
    /// What is kept out of every error.
    virtual std::vector<std::string_view> credentials() const = 0;

    Expected<SearchPage, SearchError> fetch_page(HttpRequest request,
                                                 const CancelFlag* cancel) const;
    SearchError classify_api_error(int status, const Json& answer) const;
    std::string describe_status(int status) const;
    std::string without_credentials(std::string text) const;

    Service service_;
    Endpoints endpoints_;
};

}  // namespace tindral::plugin::castway
