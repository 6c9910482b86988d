#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "castway/search/search_models.hpp"

namespace tindral::plugin::castway {

/// Owns a manager's providers. It belongs to the frame thread: a worker is handed its provider,
/// which keeps its address for as long as the list lives.
template <class Provider>
class ProviderList {
public:
    /// Ignores null.
    void add(std::unique_ptr<Provider> provider) {
        if (provider) {
            providers_.push_back(std::move(provider));
        }
    }

    /// The first one of this kind, or null.
    const Provider* find(SearchProviderKind kind) const {
        const auto found = std::ranges::find(providers_, kind, &Provider::kind);
        return found != providers_.end() ? found->get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<Provider>> providers_;
};

}  // namespace tindral::plugin::castway
