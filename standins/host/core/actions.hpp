#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/keys.hpp"
#include "host/core/owner.hpp"

namespace tindral::host {

struct Action {
    Owner owner = nullptr;
    std::string id;
    std::string label;
    std::function<void()> run;
    std::string shortcut{};  ///< as the plugin wrote it; empty when none is bound
};

/// The commands that plugins offer, in the order of their registration.
class Actions {
public:
    void add(Action action);
    bool bind(std::string_view id, const std::string& shortcut);
    void remove_owned_by(Owner owner);

    /// False when there is no such action.
    bool invoke(std::string_view id) const;
    /// Runs the action bound to the key; false when there is none.
    bool invoke_shortcut(const KeyEvent& event) const;

    const std::vector<Action>& all() const { return actions_; }

private:
    std::vector<Action> actions_;
};

/// Who wants to hear of which named event.
class Events {
public:
    struct Subscription {
        TindralHost* host = nullptr;
        std::string event;
        TindralEventFn callback = nullptr;
        void* user = nullptr;

        bool operator==(const Subscription&) const = default;
    };

    void subscribe(Subscription subscription);
    void unsubscribe(Owner owner, std::string_view event, const void* user);
    void remove_owned_by(Owner owner);

    void raise(const std::string& event, const std::string& payload) const;

private:
    std::vector<Subscription> subscriptions_;
};

}  // namespace tindral::host
