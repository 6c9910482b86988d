/*
 * Keeps commands and event subscriptions in two vectors that are searched from the front, with an
 * owner in each entry so that everything of one owner can be dropped at once. The code they run
 * may change these vectors, so invoke and raise work on copies.
 */
#include "host/core/actions.hpp"

#include <algorithm>

namespace tindral::host {

void Actions::add(Action action) {
    const auto known = std::ranges::find(actions_, action.id, &Action::id);
    // A known id is replaced whole and in place: it keeps its position, but takes the shortcut of
    // the new entry.
    if (known != actions_.end()) {
        *known = std::move(action);
    } else {
        actions_.push_back(std::move(action));
    }
}

bool Actions::bind(std::string_view id, const std::string& shortcut) {
    const auto action = std::ranges::find(actions_, id, &Action::id);
    // Keys that do not parse leave the earlier shortcut as it was.
    if (action == actions_.end() || !parse_keys(shortcut)) {
        return false;
    }
    action->shortcut = shortcut;
    return true;
}

void Actions::remove_owned_by(Owner owner) {
    std::erase_if(actions_, [&](const Action& action) { return action.owner == owner; });
}

bool Actions::invoke(std::string_view id) const {
    const auto action = std::ranges::find(actions_, id, &Action::id);
    if (action == actions_.end()) {
        return false;
    }
    // A copy, because the action may register others.
    const std::function<void()> run = action->run;
    run();
    return true;
}

bool Actions::invoke_shortcut(const KeyEvent& event) const {
    const auto action = std::ranges::find_if(actions_, [&](const Action& candidate) {
        // Shortcuts are parsed again for each key event. If two actions share the keys, the one
        // registered first runs.
        const std::optional<KeyEvent> bound = parse_keys(candidate.shortcut);
        return bound && bound->key == event.key && bound->mods == event.held_mods();
    });
    return action != actions_.end() && invoke(action->id);
}

void Events::subscribe(Subscription subscription) {
    subscriptions_.push_back(std::move(subscription));
}

void Events::unsubscribe(Owner owner, std::string_view event, const void* user) {
    std::erase_if(subscriptions_, [&](const Subscription& subscription) {
        // The callback is not compared, so one call ends every subscription with this owner, event
        // and user pointer.
        return subscription.host == owner && subscription.event == event &&
               subscription.user == user;
    });
}

void Events::remove_owned_by(Owner owner) {
    std::erase_if(subscriptions_,
                  [&](const Subscription& subscription) { return subscription.host == owner; });
}

void Events::raise(const std::string& event, const std::string& payload) const {
    // A callback may end subscriptions, its own or later ones.
    for (const Subscription& subscription : std::vector(subscriptions_)) {
        // The copy keeps the loop valid, and the look into the live list skips subscriptions ended
        // during this event. Those added meanwhile wait for the next one.
        if (subscription.event == event && std::ranges::count(subscriptions_, subscription) > 0) {
            subscription.callback(subscription.host, event.c_str(), payload.c_str(),
                                  subscription.user);
        }
    }
}

}  // namespace tindral::host
