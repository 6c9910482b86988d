#pragma once

#include <string>
#include <vector>

#include "castway/search/search_provider.hpp"

namespace tindral::plugin::castway {

/// One call of a provider, in a form that a failing test prints legibly.
struct SearchOutcome {
    SearchOutcome(const ISearchProvider& provider, const SearchQuery& query,
                  const std::string& page_token = "", const CancelFlag* cancel = nullptr)
        : ok(provider.search(query, page_token, cancel, &page, &error)) {}

    /// "id|url|title|subtitle|description|thumbnail|badge", and the flags that are not as usual.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        texts.reserve(page.items.size());
        for (const SearchResultItem& row : page.items) {
            texts.push_back(row.id + "|" + row.url + "|" + row.title + "|" + row.subtitle + "|" +
                            row.description + "|" + row.thumbnail_url + "|" + row.badge +
                            (row.is_live ? "|live" : "") + (row.playable ? "" : "|unplayable"));
        }
        return texts;
    }

    /// "provider|message|detail", and "|retryable" if it is.
    std::string failure() const {
        return ok ? "none"
                  : error.provider + "|" + error.message + "|" + error.detail +
                        (error.retryable ? "|retryable" : "");
    }

    SearchPage page;
    SearchError error;
    bool ok;
};

}  // namespace tindral::plugin::castway
