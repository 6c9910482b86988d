#pragma once

#include <string>

#include "castway/browse/browse_models.hpp"
#include "castway/workers/cancel_flag.hpp"

namespace tindral::plugin::castway {

class IBrowseProvider {
public:
    virtual ~IBrowseProvider() = default;

    virtual SearchProviderKind kind() const = 0;
    virtual const char* display_name() const = 0;
    /// Whether browsing can work just now.
    virtual bool supports_browse() const = 0;

    // Each fills `page` and returns true, or fills `error` and returns false; both come in empty.
    // `cancel` may be null. They run on worker threads, several at a time.

    virtual bool get_root(const CancelFlag* cancel, BrowsePage* page, BrowseError* error) const = 0;
    /// `page_token` is empty, or the `next_page_token` of an earlier page of the same node.
    virtual bool get_children(const std::string& node_id, const std::string& page_token,
                              const CancelFlag* cancel, BrowsePage* page,
                              BrowseError* error) const = 0;
};

}  // namespace tindral::plugin::castway
