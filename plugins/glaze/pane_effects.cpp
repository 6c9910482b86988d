/*
 * Mirrors in panes_ which effect the host has on each pane and the layer it was attached to.
 * Attaching and detaching change the host and the map together; forget changes the map alone.
 */
#include "glaze/pane_effects.hpp"

namespace glaze {

std::uint32_t PaneEffects::effect_on(int pane) const {
    const auto found = panes_.find(pane);
    return found != panes_.end() ? found->second.effect_id : 0;
}

void PaneEffects::attach(int pane, const EffectEntry& effect) {
    // Makes an entry with id 0 for a pane without one, so a first attach detaches nothing.
    PaneEffect& shown = panes_[pane];
    if (shown.effect_id != 0) {
        host_.fx_detach_effect(shown.effect_id, pane, static_cast<int>(shown.layer));
    }
    host_.fx_attach_effect(effect.effect_id, pane, static_cast<int>(effect.layer), /*order=*/0);
    shown = {effect.effect_id, effect.layer};
}

bool PaneEffects::detach(int pane) {
    const auto entry = panes_.extract(pane);
    if (entry) {
        const PaneEffect& shown = entry.mapped();
        host_.fx_detach_effect(shown.effect_id, pane, static_cast<int>(shown.layer));
    }
    return !entry.empty();
}

void PaneEffects::detach_all() {
    while (!panes_.empty()) {
        detach(panes_.begin()->first);
    }
}

void PaneEffects::detach_effect(std::uint32_t effect_id) {
    for (auto shown = panes_.begin(); shown != panes_.end();) {
        // Copies the pair and moves the iterator on first, because detach removes this node; a
        // map's other iterators stay valid.
        const auto [pane, effect] = *shown++;
        if (effect.effect_id == effect_id) {
            detach(pane);
        }
    }
}

void PaneEffects::forget(std::uint32_t effect_id) {
    std::erase_if(panes_, [&](const auto& entry) { return entry.second.effect_id == effect_id; });
}

void PaneEffects::follow_layer(const EffectEntry& effect) {
    for (const auto& [pane, shown] : panes_) {
        if (shown.effect_id == effect.effect_id && shown.layer != effect.layer) {
            // The pane is already a key, so attach overwrites its entry and inserts nothing into
            // the map being walked.
            attach(pane, effect);
        }
    }
}

}  // namespace glaze
