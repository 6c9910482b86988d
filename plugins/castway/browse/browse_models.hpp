// A service's library as a tree: a root list, and the children of each container in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "castway/search/search_models.hpp"

namespace tindral::plugin::castway {

struct BrowseItem {
    SearchProviderKind provider = SearchProviderKind::YouTube;
    std::string id;  ///< a container's node id, or what is played
    std::string title;
    std::string subtitle;
    std::string artwork_url;
    bool is_container = false;  ///< it is opened, not played
    bool is_live = false;
    std::int32_t duration_ms = 0;  ///< 0 when unknown

    bool operator==(const BrowseItem&) const = default;
};

struct BrowsePage {
    std::vector<BrowseItem> items;
    std::string node_id;  ///< empty for a root page
    std::string title;
    bool has_more = false;
    std::string next_page_token;  ///< private to the provider; empty on the last page
};

struct BrowseError {
    std::string provider;
    std::string message;       ///< for the user
    bool no_provider = false;  ///< the service has no library here, which is no fault
};

struct BrowseCompletion {
    std::uint64_t session_id = 0;
    std::uint64_t generation = 0;
    bool failed = false;
    BrowsePage page;
    BrowseError error;
};

}  // namespace tindral::plugin::castway
