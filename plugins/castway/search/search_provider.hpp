#pragma once

#include <string>

#include "castway/search/search_models.hpp"
#include "castway/workers/cancel_flag.hpp"

namespace tindral::plugin::castway {

class ISearchProvider {
public:
    virtual ~ISearchProvider() = default;

    virtual SearchProviderKind kind() const = 0;
    virtual const char* display_name() const = 0;

    /// Fills `page` and returns true, or fills `error` and returns false; both come in empty.
    /// `page_token` is empty, or the `next_page_token` of an earlier page of the same query.
    /// `cancel` may be null. Runs on worker threads, several at a time.
    virtual bool search(const SearchQuery& query, const std::string& page_token,
                        const CancelFlag* cancel, SearchPage* page, SearchError* error) const = 0;
};

}  // namespace tindral::plugin::castway
