#pragma once

#include <map>

#include "glaze/effect.hpp"
#include "sdk/host.hpp"

namespace glaze {

/// Keeps at most one effect attached to each pane.
class PaneEffects {
public:
    explicit PaneEffects(tindral::sdk::Host host) : host_(host) {}

    /// The id of the pane's effect; 0 when it has none.
    std::uint32_t effect_on(int pane) const;

    /// Takes the place of what the pane had.
    void attach(int pane, const EffectEntry& effect);
    /// False when the pane had no effect.
    bool detach(int pane);
    void detach_all();
    /// Takes the effect off every pane that shows it.
    void detach_effect(std::uint32_t effect_id);
    /// For an effect that the host has taken off by itself.
    void forget(std::uint32_t effect_id);

    /// Moves the effect to the layer that it now names, on every pane that shows it.
    void follow_layer(const EffectEntry& effect);

private:
    struct PaneEffect {
        std::uint32_t effect_id = 0;
        EffectLayer layer{};  ///< as it was attached, which is how it must be detached
    };

    tindral::sdk::Host host_;
    std::map<int, PaneEffect> panes_;
};

}  // namespace glaze
