// What the search and browse providers have in common.
#pragma once

#include <string>
#include <utility>

#include "castway/search/search_models.hpp"
#include "render/expected.hpp"

namespace tindral::plugin::castway {

/// The rows that a search asks its service for.
inline constexpr int kSearchPageSize = 20;

inline SearchError search_cancelled(const char* provider) {
    return {provider, "Search cancelled"};
}

/// Both texts with the separator between them, or the one that is not empty.
inline std::string join_present(const std::string& first, const char* separator,
                                const std::string& second) {
    return first + (first.empty() || second.empty() ? "" : separator) + second;
}

/// Gives an outcome to the caller of a provider.
template <class Page, class Error>
bool hand_over(Expected<Page, Error> outcome, Page* page, Error* error) {
    if (!outcome) {
        *error = outcome.error();
        return false;
    }
    *page = *std::move(outcome);
    return true;
}

}  // namespace tindral::plugin::castway
